// AdBackend: what both ad back-ends share behind the facade: the interval between interstitials,
// the initialised flag, the main-thread queue drained every frame, and the `ad` trace records
// (`backend` `network` or `mediation`).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "game/services/action_queue.h"
#include "game/services/ads/ad_settings.h"

namespace tickle::kestrel {

class AdBackend : public Component {
 public:
  static constexpr const char* kNetworkName = "network";
  static constexpr const char* kMediationName = "mediation";

  /// The Android ad units of the back-end's settings asset.
  std::string appOpenAdUnitId, bannerAdUnitId, interstitialAdUnitId, rewardedAdUnitId;
  int adDuration = 30;
  float lastTimeShowAd = 0;
  std::atomic<bool> isInitialized{false};
  std::shared_ptr<ActionQueue> ExecuteOnMainThread = ActionQueue::Make("AdsManager.ExecuteOnMainThread");

  bool IsInitialized() const { return isInitialized; }
  virtual void LoadAds() = 0;
  virtual void ShowBannerAd() = 0;
  virtual void HideBannerAd() = 0;
  virtual bool IsInterstitialAdReady() const = 0;
  virtual void ShowInterstitialAd(bool ignoreAdDuration) = 0;
  virtual bool IsRewardedAdReady() const = 0;
  virtual void ShowRewardedAd(std::function<void()> completedAction) = 0;
  virtual void ShowAppOpenAd() = 0;

  void Update() override { ExecuteOnMainThread->DrainAll(); }
  void OnApplicationQuit() override { ExecuteOnMainThread->Close(); }

  /// The interval rule: true when at least `adDuration` s of game time have passed since
  /// `lastTimeShowAd`, or the caller ignores the interval.
  bool IntervalAllows(bool ignoreAdDuration) const;
  /// `request` record of a facade call, written before any check.
  void RecordRequest(const std::string& format) const { Record(format, "request", ""); }

 protected:
  explicit AdBackend(const char* backendName) : backendName_(backendName) {}
  /// An `ad` record of this back-end; `unit` is the format's ad unit. Any thread.
  void Record(const std::string& format, const char* action, const char* result) const;
  /// The creation step both share: the interval clock starts and the ad units are copied.
  void StartBackend(const AdUnits& settings);
  /// The ad unit of a format ("banner", "interstitial", "rewarded", "appopen").
  const std::string& UnitOf(const std::string& format) const;

 private:
  const char* backendName_;
};

}  // namespace tickle::kestrel
