// The simulated ad-mediation SDK: start-up and loads answer on its own thread after a latency,
// as the run's ad settings say; it holds one ready ad per ad unit; a shown ad is the full-screen
// page of ad_pages.h and a created banner its strip. Its object in the world
// ("MediationMainThread") carries out banner changes asked from any thread.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "engine/core/object.h"
#include "sdk/ad_mediation.h"
#include "sdk/ad_pages.h"
#include "sdk/ad_sim_settings.h"
#include "sdk/sim_environment.h"

namespace tickle::sdk::mediation {

class MediationSim : public Mediation {
 public:
  MediationSim(SimEnvironment& env, SdkWorker& worker, AdSimSettings& settings, uint32_t seed);
  ~MediationSim() override;

  void SetSdkKey(const std::string& key) override;
  void InitializeSdk(const std::vector<std::string>& adUnits = {}) override;
  bool IsInitialized() const override { return initialized_; }
  void LoadAd(FullScreenKind kind, const std::string& unit) override;
  bool IsAdReady(FullScreenKind kind, const std::string& unit) const override;
  void ShowAd(FullScreenKind kind, const std::string& unit, const std::string& placement = {},
              const std::string& customData = {}) override;
  void CreateBanner(const std::string& unit, BannerPosition position) override;
  void SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) override;
  void SetBannerBackgroundColor(const std::string& unit, BannerColor color) override;
  void ShowBanner(const std::string& unit) override;
  void HideBanner(const std::string& unit) override;
  void ShowMediationDebugger() override;

  /// Whether an SDK key has been set (its value is never written anywhere).
  bool hasSdkKey() const;
  std::string BannerExtraParameter(const std::string& unit, const std::string& key) const;
  BannerColor BannerBackground(const std::string& unit) const;
  int debuggerOpened() const { return debuggerOpened_; }

 private:
  struct BannerState {
    bool created = false, loaded = false, shown = false;
    std::map<std::string, std::string> extras;
    BannerColor background;
    Ref<AdBanner> strip;  // main thread
  };
  static AdFormat FormatOf(FullScreenKind kind);
  static const char* FormatName(FullScreenKind kind);
  FullScreenEvents& EventsOf(FullScreenKind kind);
  AdInfo InfoFor(FullScreenKind kind, const std::string& unit);  // SDK thread
  void EnsureHost();
  void SyncBanners();  // main thread

  SimEnvironment& env_;
  SdkWorker& worker_;
  AdSimSettings& settings_;
  MainThreadWork mainThread_;
  Ref<AdSdkHost> host_;
  mutable std::mutex mutex_;
  std::string sdkKey_;
  std::set<std::pair<int, std::string>> ready_;    // (kind, unit)
  std::set<std::pair<int, std::string>> loading_;  // a load under way
  std::set<std::pair<int, std::string>> showing_;
  std::map<std::string, BannerState> banners_;
  std::mt19937 random_;  // SDK thread
  std::atomic<bool> initialized_{false};
  std::atomic<int> advert_{0};
  std::atomic<int> debuggerOpened_{0};
};

}  // namespace tickle::sdk::mediation
