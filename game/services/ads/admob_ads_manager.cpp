/*
 * Drives one ad of each kind through load, show, close and reload. SDK callbacks enter through
 * With, which holds the guard's lock and does nothing once the back-end is gone. From there, work
 * for the main thread goes either to the back-end's own queue, whose actions take the lock
 * themselves, or through Post, whose function runs with the lock already held. Awake must come
 * before Start, because it sets the guard's pointer, the SDK and the ad units that later calls
 * use.
 */
#include "game/services/ads/admob_ads_manager.h"

#include <algorithm>
#include <charconv>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/services/ads/ads_manager.h"
#include "sdk/attribution.h"
#include "sdk/sdk_clock.h"
#include "sdk/sdk_registry.h"

namespace tickle::kestrel::admob {

using namespace sdk::network;

namespace {
// Asks the facade in the outer namespace, which shares its class name with this back-end. Without
// a facade the answer is false.
bool UsingAdmob() {
  kestrel::AdsManager* facade = kestrel::AdsManager::Instance();
  return facade && facade->isUseAdmobNetwork;
}
}  // namespace

// The cast to float already rounds counts above 16,777,216, so 16,777,217 millionths gives the
// same amount as 16,777,216.
double AdsManager::RevenueAmount(int64_t micros) { return double(float(micros) / 1000000.0f); }

std::string AdsManager::AmountText(double amount) {
  char buf[64];
  // The shortest form of a double needs at most 24 characters, so the buffer cannot run out and
  // the error code is not checked.
  auto r = std::to_chars(buf, buf + sizeof buf, amount);
  return std::string(buf, r.ptr);
}

int64_t AdsManager::NowMs() const {
  const sdk::SdkClock* clock = sdk::Installed().clock;
  // Without a clock the time stays at 0, so an app-open ad gets expiry 14,400,000 and does not go
  // stale.
  return clock ? clock->WallClockMs() : 0;
}

void AdsManager::Awake() {
  // On a false return the guard's pointer stays null, which is how OnDestroy recognises an
  // instance that never took over the service.
  if (!AwakeService()) return;
  guard_->self = this;
  sdk_ = sdk::Installed().network;
  const AdmobSettings& s = AdmobSettings::Settings();
  StartBackend(s);
  isShowAdInspector = s.showAdInspector;
  adInspectorTestDeviceId = s.adInspectorTestDeviceId;
}

void AdsManager::Start() {
  if (isInitialized) return;
  if (!sdk_) {
    Log::Info("[services] no ad network SDK is wired; its ads stay off");
    return;
  }
  sdk_->SetiOSAppPauseOnBackground(true);
  std::vector<std::string> testDeviceIds = {kSimulatorId};
  if (isShowAdInspector) testDeviceIds.push_back(adInspectorTestDeviceId);
  sdk_->SetRequestConfiguration(RequestConfiguration{TagForChildDirectedTreatment::Unspecified, testDeviceIds});
  // The callbacks hold the guard instead of `this`, so one that arrives after destruction finds a
  // null pointer and does nothing.
  auto g = guard_;
  sdk_->Initialize([g](const std::optional<InitializationStatus>& status) {
    With(g, [&](AdsManager& m) { m.HandleInitCompleteAction(status); });
  });
  appStateHandler_ = sdk_->AddAppStateChanged([g](AppState state) {
    With(g, [&](AdsManager& m) { m.OnAppStateChanged(state); });
  });
}

void AdsManager::OnDestroy() {
  {
    Lock lock(guard_->mutex);
    if (guard_->self != this) return;  // a duplicate leaves the service alone
    // Taking the lock waits for a callback running on another thread, and after this line no later
    // one gets through. It comes before the teardown below so that no callback meets a half-closed
    // back-end.
    guard_->self = nullptr;
  }
  if (sdk_ && appStateHandler_) sdk_->RemoveAppStateChanged(appStateHandler_);
  // Queued actions hold plain pointers to this object, so they must be dropped before it goes.
  ExecuteOnMainThread->Close();
  DestroyService();
}

void AdsManager::Post(std::function<void(AdsManager&)> fn) {
  if (!sdk_) return;
  auto g = guard_;
  // The guard is tested again when the function runs, since the back-end may be destroyed between
  // posting and execution.
  sdk_->PostToMainThread([g, fn = std::move(fn)] { With(g, fn); });
}

void AdsManager::HandleInitCompleteAction(const std::optional<InitializationStatus>& status) {
  if (!status) {
    Log::Error("Google Mobile Ads initialization failed.");
    return;
  }
  Log::Info("Initialization complete.");
  isInitialized = true;
  for (const auto& [className, adapter] : status->adapterStatusMap)
    Log::Info("Adapter " + className + " is " + AdapterStateName(adapter.initializationState));
}

void AdsManager::OnAppStateChanged(AppState state) {
  Log::Info(std::string("App State is ") + AppStateName(state));
  // The facade is asked inside the posted function, so the choice of network is read on the main
  // thread at that moment.
  Post([state](AdsManager& m) {
    if (state == AppState::Foreground && UsingAdmob()) m.ShowAppOpenAd();
  });
}

void AdsManager::LoadAds() {
  Post([](AdsManager& m) {
    m.LoadAppOpenAd();
    m.LoadBannerAd();
    m.LoadInterstitialAd();
    m.LoadRewardedAd();
    if (m.isShowAdInspector) m.OpenAdInspector();
  });
}

void AdsManager::LoadFailed(const char* format, const std::optional<LoadAdError>& error, const std::string& withError,
                            const std::string& without) {
  if (error) Log::Info(withError + error->GetMessage());
  else Log::Info(without);
  // An answer with neither an ad nor an error is recorded as "error".
  Record(format, "fail", error && error->code == kNoFill ? "no_fill" : "error");
}

template <class Ad>
void AdsManager::AttachFullScreen(const std::shared_ptr<Ad>& ad, const char* format, const char* revenuePrefix) {
  auto g = guard_;
  // The handlers are stored in the ad itself, so a strong pointer here would form a cycle and keep
  // the ad alive for good.
  std::weak_ptr<Ad> weak = ad;
  std::string kind = format;
  ad->OnAdFullScreenContentClosed.Add([g, kind] {
    With(g, [&](AdsManager& m) {
      // Reloading destroys the held ad, which is the one raising this event, so the work is posted
      // rather than done inside its callback.
      m.Post([kind](AdsManager& m) {
        if (kind == "rewarded") {
          bool earned;
          {
            Lock lock(m.guard_->mutex);
            // ShowRewardedAd clears this flag and the reward callback sets it, so false here means
            // the ad was closed without a reward.
            earned = m.rewardArrived_;
          }
          m.Record(kind, "close", earned ? "earned" : "abandoned");
        } else {
          m.Record(kind, "close", "");
        }
        // Returns before the interval clock is touched, so an app-open ad does not delay the next
        // interstitial.
        if (kind == "appopen") {
          m.LoadAppOpenAd();
          return;
        }
        // The interval runs from the close, so time spent watching does not count: closed at 100 s
        // with a 30 s interval, the next may show from 130 s.
        m.lastTimeShowAd = m.world().time();
        if (kind == "interstitial") m.LoadInterstitialAd();
        else m.LoadRewardedAd();
      });
    });
  });
  ad->OnAdFullScreenContentFailed.Add([g, kind](const AdError&) {
    With(g, [&](AdsManager& m) {
      m.Record(kind, "fail", "error");
      // A failed showing reloads the same kind but leaves the interval clock alone, since nothing
      // was seen.
      m.Post([kind](AdsManager& m) {
        if (kind == "appopen") m.LoadAppOpenAd();
        else if (kind == "interstitial") m.LoadInterstitialAd();
        else m.LoadRewardedAd();
      });
    });
  });
  ad->OnAdPaid.Add([g, weak, revenuePrefix, kind](const AdValue& value) {
    std::shared_ptr<Ad> paidFor = weak.lock();
    if (!paidFor) return;
    // Read while the ad is certainly alive; by the time the queued action runs, a reload may have
    // destroyed it.
    ResponseInfo response = paidFor->GetResponseInfo();
    With(g, [&](AdsManager& m) {
      m.ExecuteOnMainThread->Enqueue([&m, response, value, revenuePrefix, kind] {
        m.TrackRevenue(response, value, revenuePrefix, kind.c_str());
      });
    });
  });
}

void AdsManager::TrackRevenue(const ResponseInfo& response, const AdValue& value, const char* prefix, const char* format) {
  std::optional<AdapterResponseInfo> adapter = response.GetLoadedAdapterResponseInfo();
  sdk::AdRevenue record;
  record.source = "admob_sdk";
  record.revenue = RevenueAmount(value.value);
  record.currency = value.currencyCode;
  // Which network to name when the response has no loaded adapter is ours to choose.
  record.network = adapter ? adapter->adSourceName : "unknown";
  record.unit = UnitOf(format);
  // Attribution is optional, and the trace record and log line are written with or without it.
  if (sdk::Attribution* a = sdk::Installed().attribution) a->TrackAdRevenue(record);
  Record(format, "paid", "");
  Log::Info(prefix + AmountText(record.revenue) + " - " + record.network);
}

void AdsManager::LoadInterstitialAd() {
  if (!sdk_) return;
  uint64_t load;
  {
    Lock lock(guard_->mutex);
    // The old ad is dropped before the request, so the ready check answers false until the new one
    // arrives.
    if (interstitialAd) {
      interstitialAd->Destroy();
      interstitialAd = nullptr;
    }
    // Each request carries its own number. If load 4 is still pending when load 5 starts, the
    // answer to 4 no longer matches the counter and its ad is destroyed instead of replacing the
    // newer one.
    load = ++interstitialLoads_;
  }
  Log::Info("Loading the interstitial ad.");
  auto g = guard_;
  sdk_->LoadInterstitialAd(interstitialAdUnitId, CreateAdRequest(),
                           [g, load](std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError> error) {
    With(g, [&](AdsManager& m) {
      if (load != m.interstitialLoads_) {  // a newer load is under way: this answer is stale
        if (ad) ad->Destroy();
        return;
      }
      if (error || !ad) {
        m.LoadFailed("interstitial", error, "Interstitial ad failed to load with error: ", "Interstitial ad failed to load.");
        m.HandleInterstitialAdFailedToLoad();
        return;
      }
      Log::Info("Interstitial ad loaded.");
      m.interstitialAd = ad;
      // A success resets the retry delay, so the next failure waits 5 s again.
      m.timeReloadInterstitial_ = 0;
      m.Record("interstitial", "load", "");
      m.AttachFullScreen(ad, "interstitial", "Track Interstitial Ad Revenue: ");
    });
  });
}

void AdsManager::HandleInterstitialAdFailedToLoad() {
  // The failure arrives on the SDK's thread, so the routine is started from the queue on the main
  // thread.
  ExecuteOnMainThread->Enqueue([this] {
    float seconds;
    {
      Lock lock(guard_->mutex);
      // The delay grows before it is used: 0 becomes 5, and at 15 the sum of 20 is cut back to 15.
      timeReloadInterstitial_ = std::min(timeReloadInterstitial_ + 5.0f, 15.0f);
      seconds = timeReloadInterstitial_;
    }
    StartRoutine(IEReloadIntersitialAd(seconds));
  });
}

Routine AdsManager::IEReloadIntersitialAd(float seconds) {
  co_await WaitForSecondsRealtime(seconds);
  // Another load may have succeeded during the wait, and loading again would destroy that ready
  // ad.
  if (IsInterstitialAdReady()) co_return;
  Post([](AdsManager& m) { m.LoadInterstitialAd(); });
}

void AdsManager::LoadRewardedAd() {
  if (!sdk_) return;
  uint64_t load;
  {
    Lock lock(guard_->mutex);
    if (rewardedAd) {
      rewardedAd->Destroy();
      rewardedAd = nullptr;
    }
    load = ++rewardedLoads_;
  }
  Log::Info("Loading the rewarded ad.");
  auto g = guard_;
  sdk_->LoadRewardedAd(rewardedAdUnitId, CreateAdRequest(),
                       [g, load](std::shared_ptr<RewardedAd> ad, std::optional<LoadAdError> error) {
    With(g, [&](AdsManager& m) {
      if (load != m.rewardedLoads_) {
        if (ad) ad->Destroy();
        return;
      }
      if (error || !ad) {
        // Unlike the interstitial, this failure schedules no retry; the slot stays empty until
        // another load is requested.
        m.LoadFailed("rewarded", error, "Rewarded ad failed to load with error: ", "Rewarded ad failed to load.");
        return;
      }
      Log::Info("Rewarded ad loaded.");
      m.rewardedAd = ad;
      m.Record("rewarded", "load", "");
      m.AttachFullScreen(ad, "rewarded", "Track Rewarded Ad Revenue: ");
    });
  });
}

void AdsManager::LoadAppOpenAd() {
  if (!sdk_) return;
  uint64_t load;
  {
    Lock lock(guard_->mutex);
    if (appOpenAd) {
      appOpenAd->Destroy();
      appOpenAd = nullptr;
    }
    load = ++appOpenLoads_;
  }
  Log::Info("Loading the app open ad.");
  auto g = guard_;
  sdk_->LoadAppOpenAd(appOpenAdUnitId, ScreenOrientation::Portrait, CreateAdRequest(),
                      [g, load](std::shared_ptr<AppOpenAd> ad, std::optional<LoadAdError> error) {
    With(g, [&](AdsManager& m) {
      if (load != m.appOpenLoads_) {
        if (ad) ad->Destroy();
        return;
      }
      if (error || !ad) {
        m.LoadFailed("appopen", error, "App open ad failed to load with error: ", "App open ad failed to load.");
        return;
      }
      Log::Info("App Open ad loaded. Please background the app and return.");
      m.appOpenAd = ad;
      // A load at clock time 1,000,000 ms expires at 15,400,000 ms.
      m.appOpenExpireTime_ = m.NowMs() + APPOPEN_TIMEOUT;
      m.Record("appopen", "load", "");
      m.AttachFullScreen(ad, "appopen", "Track App Open Ad Revenue: ");
    });
  });
}

void AdsManager::LoadBannerAd() {
  if (!sdk_) return;
  std::shared_ptr<BannerView> view;
  {
    Lock lock(guard_->mutex);
    if (bannerView) {
      bannerView->Destroy();
      bannerView = nullptr;
    }
    bannerView = sdk_->CreateBannerView(bannerAdUnitId, AdSize::AnchoredAdaptive(AdSize::kFullWidth), AdPosition::Bottom);
    // The local copy keeps this view alive for the lines below even if the member is replaced
    // after the lock is released.
    view = bannerView;
  }
  auto g = guard_;
  std::weak_ptr<BannerView> weak = view;
  // Handlers are added before LoadAd so that an early answer is not missed. No load number is
  // needed, as each view reports its own events.
  view->OnBannerAdLoaded.Add([g] { With(g, [](AdsManager& m) { m.Record("banner", "load", ""); }); });
  view->OnBannerAdLoadFailed.Add([g](const LoadAdError& e) {
    With(g, [&](AdsManager& m) { m.Record("banner", "fail", e.code == kNoFill ? "no_fill" : "error"); });
  });
  view->OnAdPaid.Add([g, weak](const AdValue& value) {
    std::shared_ptr<BannerView> paidFor = weak.lock();
    if (!paidFor) return;
    ResponseInfo response = paidFor->GetResponseInfo();
    With(g, [&](AdsManager& m) {
      m.ExecuteOnMainThread->Enqueue([&m, response, value] {
        m.TrackRevenue(response, value, "Track Banner Ad Revenue: ", "banner");
      });
    });
  });
  Log::Info("Loading the banner ad.");
  view->LoadAd(CreateAdRequest());
}

void AdsManager::ShowBannerAd() {
  RecordRequest("banner");
  // The view is looked up when the action runs, so a banner created after this call but before the
  // drain is shown; with no view nothing happens.
  ExecuteOnMainThread->Enqueue([this] {
    Lock lock(guard_->mutex);
    if (bannerView) bannerView->Show();
  });
}

void AdsManager::HideBannerAd() {
  ExecuteOnMainThread->Enqueue([this] {
    Lock lock(guard_->mutex);
    if (bannerView) bannerView->Hide();
  });
}

bool AdsManager::HasBannerView() const {
  Lock lock(guard_->mutex);
  return bannerView != nullptr;
}

bool AdsManager::IsInterstitialAdReady() const {
  Lock lock(guard_->mutex);
  return interstitialAd && interstitialAd->CanShowAd();
}

float AdsManager::timeReloadInterstitial() const {
  Lock lock(guard_->mutex);
  return timeReloadInterstitial_;
}

int64_t AdsManager::appOpenExpireTime() const {
  Lock lock(guard_->mutex);
  return appOpenExpireTime_;
}

void AdsManager::ShowInterstitialAd(bool ignoreAdDuration) {
  RecordRequest("interstitial");
  // A refusal by the interval leaves the request record without a matching show or fail record.
  if (!IntervalAllows(ignoreAdDuration)) return;
  ExecuteOnMainThread->Enqueue([this] {
    std::shared_ptr<InterstitialAd> ad;
    {
      Lock lock(guard_->mutex);
      // Readiness is judged when the action runs, not when the caller asked. The copied pointer
      // keeps the ad alive once the lock is released for Show.
      if (interstitialAd && interstitialAd->CanShowAd()) ad = interstitialAd;
    }
    if (!ad) {
      Log::Error("Interstitial ad is not ready yet.");
      Record("interstitial", "fail", "not_ready");
      return;
    }
      Record("interstitial", "show", "");
    ad->Show();
  });
}

bool AdsManager::IsRewardedAdReady() const {
  Lock lock(guard_->mutex);
  return rewardedAd && rewardedAd->CanShowAd();
}

void AdsManager::ShowRewardedAd(std::function<void()> completedAction) {
  RecordRequest("rewarded");
  std::shared_ptr<RewardedAd> ad;
  {
    Lock lock(guard_->mutex);
    if (rewardedAd && rewardedAd->CanShowAd()) ad = rewardedAd;
    // Cleared before Show, so a reward from an earlier showing cannot count for this one.
    if (ad) rewardArrived_ = false;
  }
  if (!ad) {
    Log::Error("Rewarded ad is not ready yet.");
    Record("rewarded", "fail", "not_ready");
    return;
  }
  // Stored before Show so the reward callback finds it. When no ad was ready, the new action is
  // discarded and the stored one stays as it was.
  OnRewardEarned = std::move(completedAction);
  Record("rewarded", "show", "");
  auto g = guard_;
  ad->Show([g](const Reward&) {
    With(g, [](AdsManager& m) {
      // Set at once instead of in the queued action, so the close handler sees the reward even if
      // the queue has not been drained yet.
      m.rewardArrived_ = true;
      m.ExecuteOnMainThread->Enqueue([&m] {
        m.lastTimeShowAd = m.world().time();
        m.Record("rewarded", "reward", "earned");
        // Moved out and cleared before the call, because the action may show another rewarded ad
        // and store a new callback, which clearing afterwards would erase. A second reward from
        // the same showing then finds nothing to run.
        if (std::function<void()> done = std::move(m.OnRewardEarned)) {
          m.OnRewardEarned = nullptr;
          done();
        }
      });
    });
  });
}

bool AdsManager::IsAppOpenAdAvailable() const {
  Lock lock(guard_->mutex);
  // The expiry moment itself already counts as stale.
  return appOpenAd && appOpenAd->CanShowAd() && NowMs() < appOpenExpireTime_;
}

void AdsManager::ShowAppOpenAd() {
  // While the other back-end serves ads this returns without a record. No interval applies to
  // app-open ads here.
  if (!UsingAdmob()) return;
  std::shared_ptr<AppOpenAd> ad;
  if (IsAppOpenAdAvailable()) {
    Lock lock(guard_->mutex);
    ad = appOpenAd;
  }
  if (!ad) {
    Log::Error("AppOpen ad is not ready yet.");
    Record("appopen", "fail", "not_ready");
    return;
  }
  Record("appopen", "show", "");
  ad->Show();
}

void AdsManager::OpenAdInspector() {
  if (!sdk_) return;
  Log::Info("Opening Ad inspector.");
  // The callback captures nothing from the back-end, so it needs no guard.
  sdk_->OpenAdInspector([](const std::optional<AdError>& error) {
    if (error) Log::Info("Ad inspector failed to open with error: " + error->GetMessage());
    else Log::Info("Ad inspector opened successfully.");
  });
}

}  // namespace tickle::kestrel::admob
