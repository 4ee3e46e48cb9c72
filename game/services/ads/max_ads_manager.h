// KESTREL.MAX.AdsManager: the back-end on the ad-mediation SDK. It starts the SDK on its first
// frame; when the facade asks it sets up each kind whose ad unit is configured (an empty unit
// switches a kind off), reloads full-screen ads after they are hidden, retries failed
// interstitial and rewarded loads after 2, 4, 8 ... 64 s, shows an app-open ad on each resume
// while it serves ads, and logs each paid impression as the analytics event "ad_impression".
// The SDK's events come on its thread; everything they do past a log line is queued.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/services/ads/ad_backend.h"
#include "game/services/ads/ad_settings.h"
#include "game/services/singleton_services.h"
#include "sdk/ad_mediation.h"

namespace tickle::kestrel::max {

class AdsManager : public SingletonServices<AdsManager, AdBackend> {
 public:
  static constexpr const char* kFullName = "KESTREL.MAX.AdsManager";
  static constexpr const char* kObjectName = "AdsManager";

  AdsManager() : SingletonServices(AdBackend::kMediationName) {}

  int retryInterstitialAttempt = 0;
  int retryRewardedAttempt = 0;
  std::string maxSdkKey;
  bool isShowMediationDebugger = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  void LoadAds() override;
  void ShowBannerAd() override;
  void HideBannerAd() override;
  bool IsInterstitialAdReady() const override;
  void ShowInterstitialAd(bool ignoreAdDuration) override;
  bool IsRewardedAdReady() const override;
  void ShowRewardedAd(std::function<void()> OnCompleted) override;
  void ShowAppOpenAd() override;

  /// The wait before the next load after `attempts` failures in a row: 2^min(6, attempts) s.
  static float RetryDelay(int attempts);

 private:
  using Kind = sdk::mediation::FullScreenKind;
  void InitializeAppOpenAds();
  void InitializeBannerAds();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void CreateMaxBannerAd();
  void LoadInterstitialAd();
  void LoadRewardedAd();
  void LoadAppOpenAd();
  /// Handlers of one full-screen kind; `retry` points at its attempt count (none: no retries).
  void SubscribeFullScreen(Kind kind, sdk::mediation::FullScreenEvents& events, int* retry, void (AdsManager::*load)());
  void TrackRevenue(const std::string& adUnitId, const sdk::mediation::AdInfo& impressionData);
  Routine IELoadAfter(float seconds, void (AdsManager::*load)());
  /// Runs `fn` on the main thread through the queue.
  void Queue(std::function<void(AdsManager&)> fn);
  template <class Event, class Handler>
  void Subscribe(Event& event, Handler handler);

  /// Lets the start-up event set `isInitialized` only while this back-end exists.
  struct Alive {
    std::mutex mutex;
    AdsManager* self = nullptr;
  };
  std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
  sdk::mediation::Mediation* sdk_ = nullptr;
  std::vector<std::function<void()>> unsubscribe_;
  std::function<void()> OnRewardEarned;
  std::atomic<bool> rewardArrived_{false};
};

}  // namespace tickle::kestrel::max
