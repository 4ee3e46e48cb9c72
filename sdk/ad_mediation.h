// The ad-mediation SDK the game's mediation back-end talks to: the SDK key, start-up with its
// initialised event, and per ad kind load, readiness and show by ad unit with the kind's events;
// the banner by ad unit and position with its extra parameters and background colour; the
// mediation debugger. The SDK holds the ads; callers name them by ad unit only. Events come on
// the SDK's own thread.
#pragma once

#include <string>
#include <vector>

#include "sdk/sdk_event.h"

namespace tickle::sdk::mediation {

struct SdkConfiguration {
  bool isSuccessfullyInitialized = false;
  std::string countryCode;
};

struct AdInfo {
  std::string adUnitIdentifier;
  std::string adFormat;     // "INTER", "REWARDED", "BANNER", "APPOPEN"
  std::string networkName;  // the network that served the impression
  std::string networkPlacement;
  std::string placement;
  std::string creativeIdentifier;
  double revenue = 0;       // currency units ("USD"); -1 when unknown
  std::string revenuePrecision;  // "exact", "estimated", "publisher_defined", "undefined"
};

/// Error codes of a failed load or display.
enum ErrorCode { kNoFill = 204, kNoNetwork = -1009, kUnspecified = -1, kFullscreenAdAlreadyShowing = -23,
                 kFullscreenAdNotReady = -24, kSdkNotInitialized = -5 };
struct ErrorInfo {
  int code = kUnspecified;
  std::string message;
  int mediatedNetworkErrorCode = 0;
  std::string mediatedNetworkErrorMessage;
};

struct Reward {
  std::string label;
  int amount = 0;
};

/// The events of one full-screen kind; the string is the ad unit.
struct FullScreenEvents {
  SdkEvent<std::string, AdInfo> OnAdLoadedEvent;
  SdkEvent<std::string, ErrorInfo> OnAdLoadFailedEvent;
  SdkEvent<std::string, AdInfo> OnAdDisplayedEvent;
  SdkEvent<std::string, ErrorInfo, AdInfo> OnAdDisplayFailedEvent;
  SdkEvent<std::string, AdInfo> OnAdClickedEvent;
  SdkEvent<std::string, AdInfo> OnAdHiddenEvent;
  SdkEvent<std::string, AdInfo> OnAdRevenuePaidEvent;
};
struct RewardedEvents : FullScreenEvents {
  SdkEvent<std::string, Reward, AdInfo> OnAdReceivedRewardEvent;
};
struct BannerEvents {
  SdkEvent<std::string, AdInfo> OnAdLoadedEvent;
  SdkEvent<std::string, ErrorInfo> OnAdLoadFailedEvent;
  SdkEvent<std::string, AdInfo> OnAdClickedEvent;
  SdkEvent<std::string, AdInfo> OnAdExpandedEvent;
  SdkEvent<std::string, AdInfo> OnAdCollapsedEvent;
  SdkEvent<std::string, AdInfo> OnAdRevenuePaidEvent;
};

enum class BannerPosition { TopCenter, BottomCenter };
struct BannerColor {
  float r = 0, g = 0, b = 0, a = 0;
};

enum class FullScreenKind { Interstitial, Rewarded, AppOpen };

class Mediation {
 public:
  virtual ~Mediation() = default;
  virtual void SetSdkKey(const std::string& key) = 0;
  /// Starts the SDK; `adUnits` may name units to prepare (none: all). Main thread.
  virtual void InitializeSdk(const std::vector<std::string>& adUnits = {}) = 0;
  virtual bool IsInitialized() const = 0;
  SdkEvent<SdkConfiguration> OnSdkInitializedEvent;

  /// Any thread.
  virtual void LoadAd(FullScreenKind kind, const std::string& unit) = 0;
  virtual bool IsAdReady(FullScreenKind kind, const std::string& unit) const = 0;
  /// Main thread.
  virtual void ShowAd(FullScreenKind kind, const std::string& unit, const std::string& placement = {},
                      const std::string& customData = {}) = 0;

  /// Main thread. The banner loads by itself once created.
  virtual void CreateBanner(const std::string& unit, BannerPosition position) = 0;
  virtual void SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) = 0;
  virtual void SetBannerBackgroundColor(const std::string& unit, BannerColor color) = 0;
  virtual void ShowBanner(const std::string& unit) = 0;
  virtual void HideBanner(const std::string& unit) = 0;
  virtual void ShowMediationDebugger() = 0;

  FullScreenEvents Interstitial;
  RewardedEvents Rewarded;
  FullScreenEvents AppOpen;
  BannerEvents Banner;
};

}  // namespace tickle::sdk::mediation
