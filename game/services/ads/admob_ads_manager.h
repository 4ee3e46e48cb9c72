// KESTREL.Admob.AdsManager: the back-end on the direct ad network. It starts the SDK on its first
// frame, loads the four kinds when the facade asks, holds one ad of each kind (destroying the
// old one before each load), reloads full-screen ads after they close, retries failed
// interstitial loads after 5, 10, 15, 15... s of real time, shows an app-open ad on each return
// to the foreground while it serves ads, and reports paid impressions to the attribution SDK.
// SDK callbacks come on the SDK's thread: the fields they touch are guarded, and the work they
// hand on is queued (own queue) or posted (the SDK's main-thread executor).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "game/services/ads/ad_backend.h"
#include "game/services/ads/ad_settings.h"
#include "game/services/singleton_services.h"
#include "sdk/ad_network.h"

namespace tickle::kestrel::admob {

class AdsManager : public SingletonServices<AdsManager, AdBackend> {
 public:
  static constexpr const char* kFullName = "KESTREL.Admob.AdsManager";
  static constexpr const char* kObjectName = "AdsManager";
  /// Life of a loaded app-open ad, in milliseconds of the device clock (4 hours).
  static constexpr int64_t APPOPEN_TIMEOUT = int64_t(4) * 3600 * 1000;

  AdsManager() : SingletonServices(AdBackend::kNetworkName) {}

  bool isShowAdInspector = false;
  std::string adInspectorTestDeviceId;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void LoadAds() override;
  void LoadAppOpenAd();
  void LoadBannerAd();
  void LoadInterstitialAd();
  void LoadRewardedAd();
  void ShowBannerAd() override;
  void HideBannerAd() override;
  bool IsInterstitialAdReady() const override;
  void ShowInterstitialAd(bool ignoreAdDuration) override;
  bool IsRewardedAdReady() const override;
  void ShowRewardedAd(std::function<void()> completedAction) override;
  void ShowAppOpenAd() override;
  bool IsAppOpenAdAvailable() const;
  void OpenAdInspector();

  // ---- Held state (read on any thread through these) ----
  float timeReloadInterstitial() const;
  bool HasBannerView() const;
  /// The device clock, ms since 1970, when the held app-open ad goes stale.
  int64_t appOpenExpireTime() const;

  /// "Track Banner Ad Revenue: 0.0012339999666437507 - Source": the amount is a paid value in
  /// millionths divided in single precision, widened to double, written as the shortest text
  /// that reads back to the same double.
  static double RevenueAmount(int64_t micros);
  static std::string AmountText(double amount);

 private:
  /// Shared with the SDK's callbacks: they run only while `self` is set, under the lock.
  struct Guard {
    std::recursive_mutex mutex;
    AdsManager* self = nullptr;
  };
  using Lock = std::lock_guard<std::recursive_mutex>;
  /// Runs `fn` with the back-end if it still exists. Any thread.
  template <class Fn>
  static void With(const std::shared_ptr<Guard>& g, Fn&& fn) {
    Lock lock(g->mutex);
    if (g->self) fn(*g->self);
  }
  /// The executor's frame update runs `fn` on the main thread, if the back-end still exists.
  void Post(std::function<void(AdsManager&)> fn);

  void HandleInitCompleteAction(const std::optional<sdk::network::InitializationStatus>& status);
  void OnAppStateChanged(sdk::network::AppState state);
  void HandleInterstitialAdFailedToLoad();
  Routine IEReloadIntersitialAd(float seconds);
  template <class Ad>
  void AttachFullScreen(const std::shared_ptr<Ad>& ad, const char* format, const char* revenuePrefix);
  void TrackRevenue(const sdk::network::ResponseInfo& response, const sdk::network::AdValue& value,
                    const char* prefix, const char* format);
  void LoadFailed(const char* format, const std::optional<sdk::network::LoadAdError>& error,
                  const std::string& withError, const std::string& without);
  static sdk::network::AdRequest CreateAdRequest() { return {}; }
  int64_t NowMs() const;

  std::shared_ptr<Guard> guard_ = std::make_shared<Guard>();
  sdk::network::MobileAds* sdk_ = nullptr;
  int appStateHandler_ = 0;
  // Guarded by guard_->mutex.
  std::shared_ptr<sdk::network::AppOpenAd> appOpenAd;
  int64_t appOpenExpireTime_ = 0;
  std::shared_ptr<sdk::network::BannerView> bannerView;
  std::shared_ptr<sdk::network::InterstitialAd> interstitialAd;
  float timeReloadInterstitial_ = 0;
  std::shared_ptr<sdk::network::RewardedAd> rewardedAd;
  bool rewardArrived_ = false;
  // Load answers of an older load than the last one are dropped.
  uint64_t appOpenLoads_ = 0, interstitialLoads_ = 0, rewardedLoads_ = 0;
  // Main thread.
  std::function<void()> OnRewardEarned;
};

}  // namespace tickle::kestrel::admob
