/*
 * Turns ad formats and precisions into fixed lower-case names, and turns a format name back into
 * its format by comparing it with those same names.
 */
#include "sdk/ad_sim_settings.h"

namespace tickle::sdk {

const char* AdFormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::AppOpen:
      return "appopen";
  }
  return "";
}

// Matching is exact, so "banner" is found and "Banner" is not. A new format must join this list as
// well as the switch above.
std::optional<AdFormat> AdFormatFromName(const std::string& name) {
  for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen})
    if (name == AdFormatName(f)) return f;
  return std::nullopt;
}

const char* AdPrecisionName(AdPrecision p) {
  switch (p) {
    case AdPrecision::Unknown:
      return "undefined";
    case AdPrecision::Estimated:
      return "estimated";
    case AdPrecision::PublisherProvided:
      return "publisher_defined";
    case AdPrecision::Precise:
      return "exact";
  }
  return "undefined";
}

}  // namespace tickle::sdk
