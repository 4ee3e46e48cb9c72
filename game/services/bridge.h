// Bridge: the one door from the game to the services. This least version writes what it is
// asked to the trace (an "analytics" record for level starts, an "ad" request for interstitials);
// the services layer with its SDKs replaces it.
#pragma once

#include <string>

namespace tickle {

class Bridge {
 public:
  static Bridge& Instance();

  /// Analytics event "LevelLoaded_" + the level number in two digits.
  void SendEventLoadLevel(int level);
  void ShowInterstitialAd(bool force);
  /// Opens the privacy policy page in the platform's browser.
  void PrivacyPolicy();

  /// The privacy policy's address (a deployment setting).
  static constexpr const char* kPrivacyPolicyUrl = "https://tickle-the-ogre.example.com/privacy";

  /// "07" for 7, "12" for 12.
  static std::string TwoDigits(int n);
};

}  // namespace tickle
