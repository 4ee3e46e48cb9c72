// The direct ad-network SDK the game's network back-end talks to: start-up with the adapters'
// states, the request configuration, app-state notifications, full-screen ads (app-open,
// interstitial, rewarded) loaded by ad unit into handles that the SDK owns, the banner view, the
// paid value and response information of each ad, the ad inspector, and the main-thread
// executor. Completions and ad events come on the SDK's own thread unless said otherwise; work
// handed to PostToMainThread runs in the SDK's next frame update on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/sdk_event.h"

namespace tickle::sdk::network {

enum class AdapterState { NotReady, Ready };
const char* AdapterStateName(AdapterState s);
struct AdapterStatus {
  AdapterState initializationState = AdapterState::NotReady;
  std::string description;
  int latencyMillis = 0;
};
struct InitializationStatus {
  /// Adapter class name to its state.
  std::map<std::string, AdapterStatus> adapterStatusMap;
};

enum class TagForChildDirectedTreatment { Unspecified = -1, False = 0, True = 1 };
/// The test device identifier of the simulator itself.
inline constexpr const char* kSimulatorId = "SIMULATOR";
struct RequestConfiguration {
  TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
  std::vector<std::string> testDeviceIds;
};

enum class AppState { Background, Foreground };
const char* AppStateName(AppState s);

/// A request with no keywords or extras is a plain request.
struct AdRequest {
  std::vector<std::string> keywords;
  std::map<std::string, std::string> extras;
};

/// Error codes of a failed load.
enum LoadErrorCode { kInternalError = 0, kInvalidRequest = 1, kNetworkError = 2, kNoFill = 3 };
struct LoadAdError {
  int code = kInternalError;
  std::string domain = "network.sim";
  std::string message;
  const std::string& GetMessage() const { return message; }
};
struct AdError {
  int code = 0;
  std::string message;
  const std::string& GetMessage() const { return message; }
};

struct AdValue {
  enum class PrecisionType { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };
  PrecisionType precision = PrecisionType::Unknown;
  int64_t value = 0;  // millionths of the currency unit
  std::string currencyCode;
};

struct AdapterResponseInfo {
  std::string adapterClassName;
  std::string adSourceName;
  int64_t latencyMillis = 0;
};
struct ResponseInfo {
  std::string responseId;
  std::optional<AdapterResponseInfo> loadedAdapterResponseInfo;
  std::optional<AdapterResponseInfo> GetLoadedAdapterResponseInfo() const { return loadedAdapterResponseInfo; }
};

struct Reward {
  std::string type;
  double amount = 0;
};

enum class ScreenOrientation { Portrait, Landscape };
enum class AdPosition { Top, Bottom };
struct AdSize {
  static constexpr int kFullWidth = -1;
  int width = 320;
  int height = 50;
  bool adaptive = false;
  /// The anchored adaptive size for the current orientation at `width` (kFullWidth: the screen's).
  static AdSize AnchoredAdaptive(int width);
};

/// What every full-screen ad handle has. Show is called on the main thread.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  virtual bool CanShowAd() const = 0;
  virtual void Destroy() = 0;
  virtual ResponseInfo GetResponseInfo() const = 0;
  SdkEvent<> OnAdFullScreenContentOpened;
  SdkEvent<> OnAdFullScreenContentClosed;
  SdkEvent<> OnAdImpressionRecorded;
  SdkEvent<> OnAdClicked;
  SdkEvent<AdError> OnAdFullScreenContentFailed;
  SdkEvent<AdValue> OnAdPaid;
};

class InterstitialAd : public FullScreenAd {
 public:
  virtual void Show() = 0;
};
class AppOpenAd : public FullScreenAd {
 public:
  virtual void Show() = 0;
};
class RewardedAd : public FullScreenAd {
 public:
  /// `onReward` runs on the SDK's thread when the viewer has earned the reward.
  virtual void Show(std::function<void(Reward)> onReward) = 0;
};

/// The banner view: shown once loaded unless hidden. Events on the SDK's thread.
class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  virtual ResponseInfo GetResponseInfo() const = 0;
  SdkEvent<> OnBannerAdLoaded;
  SdkEvent<LoadAdError> OnBannerAdLoadFailed;
  SdkEvent<> OnAdFullScreenContentOpened;
  SdkEvent<> OnAdFullScreenContentClosed;
  SdkEvent<AdValue> OnAdPaid;
};

template <class Ad>
using LoadCallback = std::function<void(std::shared_ptr<Ad>, std::optional<LoadAdError>)>;

class MobileAds {
 public:
  virtual ~MobileAds() = default;
  /// iOS only: the app is paused while in the background.
  virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
  virtual void SetRequestConfiguration(const RequestConfiguration& config) = 0;
  virtual RequestConfiguration GetRequestConfiguration() const = 0;
  /// Main thread. `done` gets the status, or none when start-up failed.
  virtual void Initialize(std::function<void(std::optional<InitializationStatus>)> done) = 0;
  /// App-state notifications, on the main thread. Returns an id for the Remove call.
  virtual int AddAppStateChanged(std::function<void(AppState)> handler) = 0;
  virtual void RemoveAppStateChanged(int id) = 0;
  virtual void LoadAppOpenAd(const std::string& unit, ScreenOrientation orientation, const AdRequest& request,
                             LoadCallback<AppOpenAd> done) = 0;
  virtual void LoadInterstitialAd(const std::string& unit, const AdRequest& request, LoadCallback<InterstitialAd> done) = 0;
  virtual void LoadRewardedAd(const std::string& unit, const AdRequest& request, LoadCallback<RewardedAd> done) = 0;
  /// Main thread.
  virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& unit, AdSize size, AdPosition position) = 0;
  /// `done` gets an error, or none when the inspector opened.
  virtual void OpenAdInspector(std::function<void(std::optional<AdError>)> done) = 0;
  /// The main-thread executor: runs `action` in the SDK's next frame update. Any thread.
  virtual void PostToMainThread(std::function<void()> action) = 0;
};

}  // namespace tickle::sdk::network
