// The two ad settings assets, JSON files in the assets folder ("AdmobSettings.json",
// "MaxSettings.json"), loaded once per assets folder on first use. A missing or malformed file
// is one error line and empty settings. The mediation SDK key is a deployment setting: it is
// read from the asset and never written to the log or the trace.
#pragma once

#include <string>

namespace tickle::kestrel {

struct AdUnits {
  std::string androidBannerAdUnitID, androidInterstitialAdUnitID, androidRewardedAdUnitID, androidAppOpenAdUnitID;
  std::string iOSBannerAdUnitID, iOSInterstitialAdUnitID, iOSRewardedAdUnitID, iOSAppOpenAdUnitID;
  /// The Android unit of an ad format ("banner", "interstitial", "rewarded", "appopen").
  const std::string& AndroidUnit(const std::string& format) const;
};

struct AdmobSettings : AdUnits {
  bool showAdInspector = false;
  /// The maker's own test device (32 upper-case hexadecimal digits), listed only with the inspector on.
  std::string adInspectorTestDeviceId;
  bool loaded = false;  // the asset was read
  static const AdmobSettings& Settings();
};

struct MaxSettings : AdUnits {
  std::string version;
  std::string maxSdkKey;
  bool showMediationDebugger = false;
  bool loaded = false;
  static const MaxSettings& Settings();
};

}  // namespace tickle::kestrel
