/*
 * Supplies the interval check, the ad unit lookup and the trace writer that a concrete ad back-end
 * calls around its own SDK work; StartBackend must run first, or the units are still empty.
 */
#include "game/services/ads/ad_backend.h"

#include "engine/core/trace.h"
#include "engine/core/world.h"

namespace tickle::kestrel {

bool AdBackend::IntervalAllows(bool ignoreAdDuration) const {
  double elapsed = double(world().time()) - double(lastTimeShowAd);
  // With adDuration 30 and a last time of 100 s, 129.9 s is refused and 130 s passes.
  return ignoreAdDuration || !(elapsed < double(adDuration));
}

void AdBackend::StartBackend(const AdUnits& s) {
  // Counting from creation makes the first interstitial wait the full interval too.
  lastTimeShowAd = world().time();
  appOpenAdUnitId = s.androidAppOpenAdUnitID;
  bannerAdUnitId = s.androidBannerAdUnitID;
  interstitialAdUnitId = s.androidInterstitialAdUnitID;
  rewardedAdUnitId = s.androidRewardedAdUnitID;
}

const std::string& AdBackend::UnitOf(const std::string& format) const {
  if (format == "banner") return bannerAdUnitId;
  if (format == "interstitial") return interstitialAdUnitId;
  if (format == "rewarded") return rewardedAdUnitId;
  return appOpenAdUnitId;
}

void AdBackend::Record(const std::string& format, const char* action, const char* result) const {
  std::vector<TraceField> fields = {
      {"format", format}, {"backend", backendName_}, {"action", action}, {"unit", UnitOf(format)}};
  // A null or empty result leaves the field out of the record.
  if (result && *result) fields.emplace_back("result", result);
  Trace::Emit("ad", std::move(fields));
}

}  // namespace tickle::kestrel
