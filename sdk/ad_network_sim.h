// The simulated direct ad network: start-up, loads and ad events answer on its own thread after
// a latency, as the run's ad settings say; a shown ad is the full-screen page of ad_pages.h and a
// loaded banner view its strip. The main-thread executor runs in the frame update of the SDK's
// object in the world ("MobileAdsMainThread"), which also turns the app's pauses into app-state
// notifications.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>

#include "engine/core/object.h"
#include "sdk/ad_network.h"
#include "sdk/ad_pages.h"
#include "sdk/ad_sim_settings.h"
#include "sdk/sim_environment.h"

namespace tickle::sdk::network {

class AdNetworkSim : public MobileAds {
 public:
  AdNetworkSim(SimEnvironment& env, SdkWorker& worker, AdSimSettings& settings, uint32_t seed);
  ~AdNetworkSim() override;

  void SetiOSAppPauseOnBackground(bool pause) override { pauseOnBackground_ = pause; }
  void SetRequestConfiguration(const RequestConfiguration& config) override;
  RequestConfiguration GetRequestConfiguration() const override;
  void Initialize(std::function<void(std::optional<InitializationStatus>)> done) override;
  int AddAppStateChanged(std::function<void(AppState)> handler) override;
  void RemoveAppStateChanged(int id) override { appState_.Remove(id); }
  void LoadAppOpenAd(const std::string& unit, ScreenOrientation orientation, const AdRequest& request,
                     LoadCallback<AppOpenAd> done) override;
  void LoadInterstitialAd(const std::string& unit, const AdRequest& request, LoadCallback<InterstitialAd> done) override;
  void LoadRewardedAd(const std::string& unit, const AdRequest& request, LoadCallback<RewardedAd> done) override;
  std::shared_ptr<BannerView> CreateBannerView(const std::string& unit, AdSize size, AdPosition position) override;
  void OpenAdInspector(std::function<void(std::optional<AdError>)> done) override;
  void PostToMainThread(std::function<void()> action) override { executor_.Post(std::move(action)); }

  /// The next start-up ends without a status.
  void SetInitFails(bool fails) { initFails_ = fails; }
  bool pauseOnBackground() const { return pauseOnBackground_; }

  // ---- For the simulation's own handles ----
  SdkWorker& worker() { return worker_; }
  AdSimSettings& settings() { return settings_; }
  /// Main thread: the SDK's object in the current world, made on first use.
  void EnsureHost();
  /// The next made-up advert to show.
  int NextAdvert() { return advert_++; }
  MainThreadWork& executor() { return executor_; }

 private:
  template <class Ad>
  void Load(AdFormat format, const std::string& unit, LoadCallback<Ad> done);
  double LoadLatency(const AdBehaviour& b) const;
  std::optional<LoadAdError> LoadFault(const AdBehaviour& b, const std::string& unit) const;
  ResponseInfo NextResponse();  // SDK thread

  SimEnvironment& env_;
  SdkWorker& worker_;
  AdSimSettings& settings_;
  MainThreadWork executor_;
  SdkEvent<AppState> appState_;
  Ref<AdSdkHost> host_;  // main thread
  mutable std::mutex mutex_;
  RequestConfiguration config_;
  std::mt19937 random_;  // SDK thread
  uint64_t responses_ = 0;
  std::atomic<bool> initFails_{false};
  std::atomic<bool> initialized_{false};
  std::atomic<bool> pauseOnBackground_{false};
  std::atomic<int> advert_{0};
};

}  // namespace tickle::sdk::network
