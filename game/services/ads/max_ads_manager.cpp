/*
 * Drives the mediation SDK's ads and turns its events into trace records, reloads and rewards.
 * Awake takes the SDK pointer and settings, Start initializes the SDK, and LoadAds queues the
 * set-up that subscribes the handlers and requests the first ads. Handlers pass their work to
 * ExecuteOnMainThread, which the load and show calls also use; two flags, isInitialized and
 * rewardArrived_, are instead set directly under the Alive lock. OnDestroy clears the Alive
 * pointer, unsubscribes, then closes the queue.
 */
#include "game/services/ads/max_ads_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/services/ads/ads_manager.h"
#include "sdk/cloud_suite.h"
#include "sdk/sdk_registry.h"

namespace tickle::kestrel::max {

using namespace sdk::mediation;

namespace {
bool UsingAdmob() {
  kestrel::AdsManager* facade = kestrel::AdsManager::Instance();
  // A null facade counts as the direct network, which keeps this back-end's app-open ads off.
  return !facade || facade->isUseAdmobNetwork;
}
const char* FormatName(FullScreenKind kind) {
  switch (kind) {
    case FullScreenKind::Interstitial:
      return "interstitial";
    case FullScreenKind::Rewarded:
      return "rewarded";
    case FullScreenKind::AppOpen:
      return "appopen";
  }
  return "";
}
}  // namespace

// The clamp keeps the shift between 0 and 6: 3 attempts give 8 s, 6 or more give 64 s, and a
// negative count gives 1 s.
float AdsManager::RetryDelay(int attempts) { return float(1 << std::min(6, std::max(0, attempts))); }

void AdsManager::Awake() {
  // On this early return alive_->self stays null, which later tells OnDestroy to skip the
  // teardown.
  if (!AwakeService()) return;
  alive_->self = this;
  sdk_ = sdk::Installed().mediation;
  const MaxSettings& s = MaxSettings::Settings();
  StartBackend(s);
  maxSdkKey = s.maxSdkKey;
  isShowMediationDebugger = s.showMediationDebugger;
}

void AdsManager::Start() {
  if (isInitialized) return;
  if (!sdk_) {
    Log::Info("[services] no mediation SDK is wired; its ads stay off");
    return;
  }
  // The handler captures the shared Alive block rather than this, so a late event still finds a
  // valid mutex, and a null self after OnDestroy.
  auto alive = alive_;
  Subscribe(sdk_->OnSdkInitializedEvent, [alive](const SdkConfiguration&) {
    Log::Info("MAX SDK Initialized");
    std::lock_guard lock(alive->mutex);
    if (alive->self) alive->self->isInitialized = true;
  });
  // The handler above must be in place before InitializeSdk, or a quick start-up event would be
  // missed.
  sdk_->SetSdkKey(maxSdkKey);
  sdk_->InitializeSdk();
}

void AdsManager::OnDestroy() {
  {
    std::lock_guard lock(alive_->mutex);
    if (alive_->self != this) return;
    // Cleared under the lock before anything else is torn down, so the start-up event either
    // finishes its write first or sees null.
    alive_->self = nullptr;
  }
  for (auto& off : unsubscribe_) off();
  unsubscribe_.clear();
  ExecuteOnMainThread->Close();
  DestroyService();
}

template <class Event, class Handler>
void AdsManager::Subscribe(Event& event, Handler handler) {
  int id = event.Add(std::move(handler));
  // Holds the event by reference, so the event must still exist when OnDestroy runs these.
  unsubscribe_.push_back([&event, id] { event.Remove(id); });
}

void AdsManager::Queue(std::function<void(AdsManager&)> fn) {
  ExecuteOnMainThread->Enqueue([this, fn = std::move(fn)] { fn(*this); });
}

void AdsManager::OnApplicationPause(bool paused) {
  if (!paused && !UsingAdmob()) ShowAppOpenAd();
}

void AdsManager::LoadAds() {
  // Call LoadAds once per instance: the Initialize methods add handlers without looking for
  // earlier ones, so a second run would handle each event twice.
  Queue([](AdsManager& m) {
    m.InitializeAppOpenAds();
    m.InitializeBannerAds();
    m.InitializeInterstitialAds();
    m.InitializeRewardedAds();
    if (m.isShowMediationDebugger && m.sdk_) m.sdk_->ShowMediationDebugger();
  });
}

Routine AdsManager::IELoadAfter(float seconds, void (AdsManager::*load)()) {
  co_await WaitForSeconds(seconds);
  (this->*load)();
}

void AdsManager::SubscribeFullScreen(Kind kind, FullScreenEvents& events, int* retry, void (AdsManager::*load)()) {
  auto q = ExecuteOnMainThread;
  std::string format = FormatName(kind);
  // Our SDK delivers these on its own thread, so even the ones that would run directly on the
  // main thread go through the queue: they read the game clock and start timers.
  Subscribe(events.OnAdLoadedEvent, [this, q, retry, format](const std::string&, const AdInfo&) {
    q->Enqueue([this, retry, format] {
      if (retry) *retry = 0;
      Record(format, "load", "");
    });
  });
  Subscribe(events.OnAdLoadFailedEvent, [this, q, retry, load, format](const std::string&, const ErrorInfo& e) {
    // Only the code is copied, because e refers to the event's own data and this function runs
    // later.
    q->Enqueue([this, retry, load, format, code = e.code] {
      Record(format, "fail", code == kNoFill ? "no_fill" : "error");
      if (!retry) return;
      *retry += 1;
      // The count already includes this failure: the first waits 2 s, the second 4 s, the sixth
      // and later ones 64 s. A successful load sets it back to 0.
      StartRoutine(IELoadAfter(RetryDelay(*retry), load));
    });
  });
  Subscribe(events.OnAdHiddenEvent, [this, q, kind, load, format](const std::string&, const AdInfo&) {
    q->Enqueue([this, kind, load, format] {
      if (kind == Kind::Rewarded) {
        Record(format, "close", rewardArrived_ ? "earned" : "abandoned");
      } else {
        Record(format, "close", "");
      }
      // Hiding an interstitial or rewarded ad moves lastTimeShowAd, while an app-open ad would
      // leave it alone. The next ad is requested right after, since the shown one is used up.
      if (kind != Kind::AppOpen) lastTimeShowAd = world().time();
      (this->*load)();
    });
  });
  if (kind != Kind::AppOpen)
    Subscribe(events.OnAdDisplayFailedEvent, [this, q, load, format](const std::string&, const ErrorInfo&, const AdInfo&) {
      // A failed display reloads at once, without waiting or touching the retry count.
      q->Enqueue([this, load, format] {
        Record(format, "fail", "error");
        (this->*load)();
      });
    });
  Subscribe(events.OnAdRevenuePaidEvent, [this, q](const std::string& unit, const AdInfo& info) {
    q->Enqueue([this, unit, info] { TrackRevenue(unit, info); });
  });
}

void AdsManager::InitializeInterstitialAds() {
  if (interstitialAdUnitId.empty() || !sdk_) return;
  // Subscribing comes before the load, so the result of the first load reaches the handlers.
  SubscribeFullScreen(Kind::Interstitial, sdk_->Interstitial, &retryInterstitialAttempt, &AdsManager::LoadInterstitialAd);
  LoadInterstitialAd();
}

void AdsManager::InitializeRewardedAds() {
  if (rewardedAdUnitId.empty() || !sdk_) return;
  SubscribeFullScreen(Kind::Rewarded, sdk_->Rewarded, &retryRewardedAttempt, &AdsManager::LoadRewardedAd);
  auto q = ExecuteOnMainThread;
  auto alive = alive_;
  Subscribe(sdk_->Rewarded.OnAdReceivedRewardEvent, [this, q, alive](const std::string&, const Reward&, const AdInfo&) {
    Log::Info("Rewarded ad received reward");
    {
      std::lock_guard lock(alive->mutex);
      // Set at once rather than in the queue, so a close that was queued before the reward but
      // runs after this point is still recorded as earned. The lock and the self check prevent a
      // write after OnDestroy has cleared self.
      if (alive->self) rewardArrived_ = true;
    }
    q->Enqueue([this] {
      Record("rewarded", "reward", "earned");
      // Moved out and cleared before the call, so a repeated reward event for the same ad cannot
      // run the callback twice.
      if (std::function<void()> done = std::move(OnRewardEarned)) {
        OnRewardEarned = nullptr;
        done();
      }
    });
  });
  LoadRewardedAd();
}

void AdsManager::InitializeAppOpenAds() {
  if (appOpenAdUnitId.empty() || !sdk_) return;
  // No load-failed handler: the next resume tries again.
  auto q = ExecuteOnMainThread;
  Subscribe(sdk_->AppOpen.OnAdLoadedEvent, [this, q](const std::string&, const AdInfo&) {
    q->Enqueue([this] { Record("appopen", "load", ""); });
  });
  // A failure is only recorded here and starts no timer; the next attempt comes from
  // ShowAppOpenAd.
  Subscribe(sdk_->AppOpen.OnAdLoadFailedEvent, [this, q](const std::string&, const ErrorInfo& e) {
    q->Enqueue([this, code = e.code] { Record("appopen", "fail", code == kNoFill ? "no_fill" : "error"); });
  });
  Subscribe(sdk_->AppOpen.OnAdHiddenEvent, [this, q](const std::string&, const AdInfo&) {
    q->Enqueue([this] {
      Record("appopen", "close", "");
      LoadAppOpenAd();
    });
  });
  Subscribe(sdk_->AppOpen.OnAdRevenuePaidEvent, [this, q](const std::string& unit, const AdInfo& info) {
    q->Enqueue([this, unit, info] { TrackRevenue(unit, info); });
  });
  // With no ad ready, this requests the first one; while the facade uses the direct network it
  // does nothing.
  ShowAppOpenAd();
}

void AdsManager::InitializeBannerAds() {
  if (bannerAdUnitId.empty() || !sdk_) return;
  auto q = ExecuteOnMainThread;
  Subscribe(sdk_->Banner.OnAdLoadedEvent, [this, q](const std::string&, const AdInfo&) {
    q->Enqueue([this] {
      Record("banner", "load", "");
      ShowBannerAd();
    });
  });
  Subscribe(sdk_->Banner.OnAdLoadFailedEvent, [this, q](const std::string&, const ErrorInfo& e) {
    q->Enqueue([this, code = e.code] { Record("banner", "fail", code == kNoFill ? "no_fill" : "error"); });
  });
  Subscribe(sdk_->Banner.OnAdRevenuePaidEvent, [this, q](const std::string& unit, const AdInfo& info) {
    q->Enqueue([this, unit, info] { TrackRevenue(unit, info); });
  });
  CreateMaxBannerAd();
}

// Needs a non-null sdk_, which InitializeBannerAds has checked.
void AdsManager::CreateMaxBannerAd() {
  sdk_->CreateBanner(bannerAdUnitId, BannerPosition::BottomCenter);
  sdk_->SetBannerExtraParameter(bannerAdUnitId, "adaptive_banner", "true");
  sdk_->SetBannerBackgroundColor(bannerAdUnitId, BannerColor{1, 1, 1, 1});
}

void AdsManager::LoadInterstitialAd() {
  if (sdk_) sdk_->LoadAd(Kind::Interstitial, interstitialAdUnitId);
}
void AdsManager::LoadRewardedAd() {
  if (sdk_) sdk_->LoadAd(Kind::Rewarded, rewardedAdUnitId);
}
void AdsManager::LoadAppOpenAd() {
  if (sdk_) sdk_->LoadAd(Kind::AppOpen, appOpenAdUnitId);
}

void AdsManager::ShowBannerAd() {
  RecordRequest("banner");
  Queue([](AdsManager& m) {
    if (!m.sdk_ || m.bannerAdUnitId.empty()) return;
    m.sdk_->ShowBanner(m.bannerAdUnitId);
    m.Record("banner", "show", "");
  });
}

void AdsManager::HideBannerAd() {
  Queue([](AdsManager& m) {
    if (!m.sdk_ || m.bannerAdUnitId.empty()) return;
    m.sdk_->HideBanner(m.bannerAdUnitId);
    m.Record("banner", "close", "");
  });
}

bool AdsManager::IsInterstitialAdReady() const {
  // The null test comes first, so a true result also tells the queued show code that sdk_ can be
  // used.
  return sdk_ && !interstitialAdUnitId.empty() && sdk_->IsAdReady(Kind::Interstitial, interstitialAdUnitId);
}

bool AdsManager::IsRewardedAdReady() const {
  return sdk_ && !rewardedAdUnitId.empty() && sdk_->IsAdReady(Kind::Rewarded, rewardedAdUnitId);
}

void AdsManager::ShowInterstitialAd(bool ignoreAdDuration) {
  RecordRequest("interstitial");
  // The interval is judged when the call is made, readiness when the queue runs. RecordRequest
  // comes before both, so it also runs for refused requests.
  if (!IntervalAllows(ignoreAdDuration)) return;
  Queue([](AdsManager& m) {
    if (!m.IsInterstitialAdReady()) {
      Log::Error("Interstitial ad is not ready yet.");
      m.Record("interstitial", "fail", "not_ready");
      return;
    }
    m.Record("interstitial", "show", "");
    m.sdk_->ShowAd(Kind::Interstitial, m.interstitialAdUnitId);
  });
}

void AdsManager::ShowRewardedAd(std::function<void()> OnCompleted) {
  RecordRequest("rewarded");
  // The lambda is mutable so that done can be moved out. If no ad is ready, done is destroyed with
  // the lambda and is not called.
  Queue([done = std::move(OnCompleted)](AdsManager& m) mutable {
    if (!m.IsRewardedAdReady()) {
      Log::Error("Rewarded ad is not ready yet.");
      m.Record("rewarded", "fail", "not_ready");
      return;
    }
    m.OnRewardEarned = std::move(done);
    // Reset before ShowAd, or the reward of an earlier ad would make this one close as earned.
    m.rewardArrived_ = false;
    m.Record("rewarded", "show", "");
    m.sdk_->ShowAd(Kind::Rewarded, m.rewardedAdUnitId);
  });
}

void AdsManager::ShowAppOpenAd() {
  if (UsingAdmob() || appOpenAdUnitId.empty()) return;
  Queue([](AdsManager& m) {
    if (!m.sdk_) return;
    if (m.sdk_->IsAdReady(Kind::AppOpen, m.appOpenAdUnitId)) {
      m.Record("appopen", "show", "");
      m.sdk_->ShowAd(Kind::AppOpen, m.appOpenAdUnitId);
    } else {
      // Nothing is shown this time; once loaded, the ad waits for a later call.
      m.LoadAppOpenAd();
    }
  });
}

void AdsManager::TrackRevenue(const std::string& adUnitId, const AdInfo& impressionData) {
  // An adFormat other than the three tested here is traced as interstitial, while the analytics
  // event below carries the original text.
  std::string format = impressionData.adFormat == "BANNER"     ? "banner"
                       : impressionData.adFormat == "REWARDED" ? "rewarded"
                       : impressionData.adFormat == "APPOPEN"  ? "appopen"
                                                               : "interstitial";
  Record(format, "paid", "");
  sdk::CloudSuite* cloud = sdk::Installed().cloud;
  if (!cloud) return;
  cloud->analytics().LogEvent("ad_impression", {{"ad_platform", std::string("AppLovin")},
                                                {"ad_source", impressionData.networkName},
                                                {"ad_unit_name", adUnitId},
                                                {"ad_format", impressionData.adFormat},
                                                {"value", impressionData.revenue},
                                                {"currency", std::string("USD")}});
}

}  // namespace tickle::kestrel::max
