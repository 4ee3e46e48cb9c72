/*
 * Answers the SDK's calls by posting jobs on the shared worker, and carries out visible changes on
 * the main thread. A load copies its settings, waits out the latency on the worker and there hands
 * a new ad handle or an error to the callback. Showing a handle opens an AdPage from the caller's
 * thread, and the page's callbacks hop back to the worker to raise events. Banner views only set
 * flags and queue a sync in the executor, which the host object drains each frame, so queued work
 * waits until EnsureHost has found a world.
 */
#include "sdk/ad_network_sim.h"

#include <array>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/view/screen.h"

namespace tickle::sdk::network {

namespace {

constexpr std::array<const char*, 3> kAdSources = {"Direct Network", "Partner Exchange", "Open Bidding"};
constexpr const char* kAdapterClass = "network.sim.DirectAdapter";

const char* FormatOf(AdFormat f) { return AdFormatName(f); }

// The precision is cast by number, so both enums must keep the same numbering. Micros are
// millionths: 1,250,000 means 1.25 USD.
AdValue ValueOf(const AdBehaviour& b) {
  return AdValue{AdValue::PrecisionType(int(b.precision)), b.paidMicros, "USD"};
}

/// A full-screen ad handle of the simulation: the page on Show, the events on the SDK's thread.
template <class Base>
class SimAd : public Base, public std::enable_shared_from_this<SimAd<Base>> {
 public:
  SimAd(AdNetworkSim& sdk, AdFormat format, ResponseInfo response)
      : sdk_(sdk), format_(format), response_(std::move(response)) {}

  bool CanShowAd() const override { return !shown_ && !destroyed_; }
  // Only blocks a later show; a page already open stays up and still reports its events.
  void Destroy() override { destroyed_ = true; }
  ResponseInfo GetResponseInfo() const override { return response_; }

  // Runs the whole show for all three kinds. `self` in each job keeps the handle alive until its
  // events are out, even if the game has dropped it; this requires a handle owned by a shared_ptr,
  // as Load makes it.
  void Open(std::function<void(Reward)> onReward) {
    auto self = this->shared_from_this();
    SdkWorker& worker = sdk_.worker();
    if (!CanShowAd()) {
      worker.Post(0, [self] {
        self->OnAdFullScreenContentFailed.Invoke(AdError{1, "The ad has been shown already or was destroyed."});
      });
      return;
    }
    // Checked before shown_ is set, so a handle refused here can be shown again once the other
    // page has closed.
    if (AdPage::AnyOpen()) {
      worker.Post(0, [self] { self->OnAdFullScreenContentFailed.Invoke(AdError{3, "Another ad is showing."}); });
      return;
    }
    // Set before the simulated failure below, so a failed show uses the handle up: the next try
    // gets error 1, not 2.
    shown_ = true;
    AdBehaviour b = sdk_.settings().Get(format_);
    if (b.showFails) {
      worker.Post(0, [self] { self->OnAdFullScreenContentFailed.Invoke(AdError{2, "The ad could not be shown."}); });
      return;
    }
    sdk_.EnsureHost();
    AdPageOptions page;
    page.format = FormatOf(format_);
    page.rewarded = format_ == AdFormat::Rewarded;
    page.noReward = b.noReward;
    page.closeAfterSeconds = b.closeAfterSeconds;
    page.advert = sdk_.NextAdvert();
    // The page calls this on the main thread; the extra hop brings the reward to the SDK's thread.
    // Without a callback the page's own stays empty.
    if (onReward)
      page.onReward = [&worker, onReward] { worker.Post(0, [onReward] { onReward(Reward{"hint", 1}); }); };
    page.onClosed = [self, &worker](bool) { worker.Post(0, [self] { self->OnAdFullScreenContentClosed.Invoke(); }); };
    AdPage::Open(std::move(page));
    AdValue value = ValueOf(b);
    // One job raises all three events, which fixes their order: opened, impression, paid.
    worker.Post(0, [self, value] {
      self->OnAdFullScreenContentOpened.Invoke();
      self->OnAdImpressionRecorded.Invoke();
      self->OnAdPaid.Invoke(value);
    });
  }

 private:
  AdNetworkSim& sdk_;
  AdFormat format_;
  ResponseInfo response_;
  std::atomic<bool> shown_{false};
  std::atomic<bool> destroyed_{false};
};

class SimInterstitial : public SimAd<InterstitialAd> {
 public:
  using SimAd::SimAd;
  void Show() override { Open(nullptr); }
};
class SimAppOpen : public SimAd<AppOpenAd> {
 public:
  using SimAd::SimAd;
  void Show() override { Open(nullptr); }
};
class SimRewarded : public SimAd<RewardedAd> {
 public:
  using SimAd::SimAd;
  void Show(std::function<void(Reward)> onReward) override {
    // A null callback becomes an empty function, so the reward path runs the same way with or
    // without a listener.
    Open(onReward ? std::move(onReward) : [](Reward) {});
  }
};

// Maps a public ad interface to the class Load constructs. The general template has no body, so a
// new kind without its own specialisation fails to compile.
template <class Ad>
struct SimOf;
template <>
struct SimOf<InterstitialAd> {
  using Type = SimInterstitial;
};
template <>
struct SimOf<AppOpenAd> {
  using Type = SimAppOpen;
};
template <>
struct SimOf<RewardedAd> {
  using Type = SimRewarded;
};

/// The banner view: its strip lives on the main thread, driven through the executor.
class SimBanner : public BannerView, public std::enable_shared_from_this<SimBanner> {
 public:
  SimBanner(AdNetworkSim& sdk, SimEnvironment& env, std::string unit) : sdk_(sdk), env_(env), unit_(std::move(unit)) {}

  void LoadAd(const AdRequest&) override {
    auto self = shared_from_this();
    AdBehaviour b = sdk_.settings().Get(AdFormat::Banner);
    // A negative setting means the environment's latency; 0 is a real value and means no wait.
    double latency = b.loadLatencySeconds < 0 ? env_.latencySeconds.load() : b.loadLatencySeconds;
    sdk_.worker().Post(latency, [self, b] {
      // The view may be destroyed during the wait; then neither the loaded nor the failed event is
      // raised.
      if (self->destroyed_) return;
      if (b.fill != AdBehaviour::Fill::Ready) {
        self->OnBannerAdLoadFailed.Invoke(b.fill == AdBehaviour::Fill::NoFill
                                              ? LoadAdError{kNoFill, "network.sim", "No fill."}
                                              : LoadAdError{b.errorCode, "network.sim", "Internal error."});
        return;
      }
      // Must be set before Sync is queued, since Sync reads it. It is never cleared, so a failed
      // reload leaves a visible strip in place.
      self->loaded_ = true;
      self->OnBannerAdLoaded.Invoke();
      self->sdk_.executor().Post([self] { self->Sync(); });
      self->OnAdPaid.Invoke(ValueOf(b));
    });
  }
  // hidden_ starts false, so a loaded view appears without this call; calling it before the load
  // has finished shows nothing yet.
  void Show() override {
    hidden_ = false;
    auto self = shared_from_this();
    sdk_.executor().Post([self] { self->Sync(); });
  }
  void Hide() override {
    hidden_ = true;
    auto self = shared_from_this();
    sdk_.executor().Post([self] { self->Sync(); });
  }
  // The strip goes only when the executor next runs; the captured `self` keeps the view alive
  // until then.
  void Destroy() override {
    destroyed_ = true;
    auto self = shared_from_this();
    sdk_.executor().Post([self] { self->Sync(); });
  }
  ResponseInfo GetResponseInfo() const override {
    return ResponseInfo{"banner", AdapterResponseInfo{kAdapterClass, kAdSources[0], 0}};
  }

 private:
  /// Main thread: the strip follows the view's state.
  void Sync() {
    // Works from the current flags, not from the call that queued it. Hide then Show within one
    // frame queues two syncs that both see "not hidden", so the strip does not flicker and
    // repeated syncs do no harm.
    if (destroyed_) {
      if (AdBanner* b = strip_.get()) tickle::Destroy(b->gameObject());
      strip_.Reset();
      return;
    }
    bool shown = loaded_ && !hidden_;
    AdBanner* strip = strip_.get();
    if (!strip && shown) {
      strip = AdBanner::Create(sdk_.NextAdvert());
      strip_ = strip;
    }
    if (!strip) return;
    if (shown && !strip->shown()) strip->Show();
    if (!shown && strip->shown()) strip->Hide();
  }

  AdNetworkSim& sdk_;
  SimEnvironment& env_;
  std::string unit_;
  std::atomic<bool> loaded_{false}, hidden_{false}, destroyed_{false};
  Ref<AdBanner> strip_;  // main thread
};

}  // namespace

const char* AdapterStateName(AdapterState s) { return s == AdapterState::Ready ? "Ready" : "NotReady"; }
const char* AppStateName(AppState s) { return s == AppState::Foreground ? "Foreground" : "Background"; }

AdSize AdSize::AnchoredAdaptive(int width) {
  // kFullWidth is -1 and must become a real width first, as the height is computed from it.
  int w = width == kFullWidth ? Screen::width() : width;
  return AdSize{w, AdBanner::AdaptiveHeight(w), true};
}

AdNetworkSim::AdNetworkSim(SimEnvironment& env, SdkWorker& worker, AdSimSettings& settings, uint32_t seed)
    : env_(env), worker_(worker), settings_(settings), random_(seed) {}

// Drops waiting actions unrun while the members they may refer to still exist.
AdNetworkSim::~AdNetworkSim() { executor_.Clear(); }

void AdNetworkSim::SetRequestConfiguration(const RequestConfiguration& config) {
  std::lock_guard lock(mutex_);
  config_ = config;
}

RequestConfiguration AdNetworkSim::GetRequestConfiguration() const {
  std::lock_guard lock(mutex_);
  return config_;
}

void AdNetworkSim::EnsureHost() {
  // A living host already has its callbacks; if there was no world, a later call tries again.
  if (host_.get()) return;
  AdSdkHost* host = AdSdkHost::Ensure(host_, "MobileAdsMainThread");
  if (!host) return;
  host->onFrame = [this] { executor_.RunAll(); };
  host->onPause = [this](bool paused) { appState_.Invoke(paused ? AppState::Background : AppState::Foreground); };
}

void AdNetworkSim::Initialize(std::function<void(std::optional<InitializationStatus>)> done) {
  EnsureHost();
  worker_.Post(env_.latencySeconds, [this, done = std::move(done)] {
    // Read when the answer is due, so a change made during the latency still counts. A failure
    // leaves initialized_ as it was.
    if (initFails_) {
      if (done) done(std::nullopt);
      return;
    }
    initialized_ = true;
    InitializationStatus status;
    status.adapterStatusMap[kAdapterClass] = AdapterStatus{AdapterState::Ready, "Ready", 12};
    status.adapterStatusMap["network.sim.PartnerExchangeAdapter"] = AdapterStatus{AdapterState::Ready, "Ready", 31};
    if (done) done(status);
  });
}

int AdNetworkSim::AddAppStateChanged(std::function<void(AppState)> handler) {
  // Pauses are reported by the host object, so a handler added before Initialize needs it too.
  EnsureHost();
  return appState_.Add(std::move(handler));
}

double AdNetworkSim::LoadLatency(const AdBehaviour& b) const {
  return b.loadLatencySeconds < 0 ? env_.latencySeconds.load() : b.loadLatencySeconds;
}

// Gives the first fault that applies, or none when the ad is ready: an empty unit while offline is
// an invalid request, not a network error. The connection is checked after the latency, while `b`
// dates from the call.
std::optional<LoadAdError> AdNetworkSim::LoadFault(const AdBehaviour& b, const std::string& unit) const {
  if (unit.empty()) return LoadAdError{kInvalidRequest, "network.sim", "Invalid ad unit id."};
  if (!env_.online) return LoadAdError{kNetworkError, "network.sim", "Network error."};
  switch (b.fill) {
    case AdBehaviour::Fill::Ready:
      return std::nullopt;
    case AdBehaviour::Fill::NoFill:
      return LoadAdError{kNoFill, "network.sim", "No fill."};
    case AdBehaviour::Fill::Error:
      return LoadAdError{b.errorCode, "network.sim", "Internal error."};
  }
  // A fill value not listed above counts as ready.
  return std::nullopt;
}

// Uses no lock because it runs only in load jobs on the worker. The first id is "resp-1", and
// failed loads take no number. A draw of 7 gives 7 % 3 = 1, "Partner Exchange".
ResponseInfo AdNetworkSim::NextResponse() {
  ResponseInfo r;
  r.responseId = "resp-" + std::to_string(++responses_);
  r.loadedAdapterResponseInfo = AdapterResponseInfo{kAdapterClass, kAdSources[random_() % kAdSources.size()], 40};
  return r;
}

template <class Ad>
void AdNetworkSim::Load(AdFormat format, const std::string& unit, LoadCallback<Ad> done) {
  // Copied now, so settings changed during the wait affect only later loads.
  AdBehaviour b = settings_.Get(format);
  worker_.Post(LoadLatency(b), [this, format, unit, b, done = std::move(done)] {
    if (!done) return;
    if (std::optional<LoadAdError> fault = LoadFault(b, unit)) {
      done(nullptr, fault);
      return;
    }
    // The callback receives the only lasting reference; if it keeps none, the handle is gone when
    // it returns. The handle refers back to this SDK, which must outlive it.
    done(std::make_shared<typename SimOf<Ad>::Type>(*this, format, NextResponse()), std::nullopt);
  });
}

void AdNetworkSim::LoadAppOpenAd(const std::string& unit, ScreenOrientation, const AdRequest&, LoadCallback<AppOpenAd> done) {
  Load<AppOpenAd>(AdFormat::AppOpen, unit, std::move(done));
}

void AdNetworkSim::LoadInterstitialAd(const std::string& unit, const AdRequest&, LoadCallback<InterstitialAd> done) {
  Load<InterstitialAd>(AdFormat::Interstitial, unit, std::move(done));
}

void AdNetworkSim::LoadRewardedAd(const std::string& unit, const AdRequest&, LoadCallback<RewardedAd> done) {
  Load<RewardedAd>(AdFormat::Rewarded, unit, std::move(done));
}

std::shared_ptr<BannerView> AdNetworkSim::CreateBannerView(const std::string& unit, AdSize, AdPosition) {
  // Made here on the main thread, so that the view's later syncs have a frame update to run in.
  EnsureHost();
  return std::make_shared<SimBanner>(*this, env_, unit);
}

void AdNetworkSim::OpenAdInspector(std::function<void(std::optional<AdError>)> done) {
  worker_.Post(env_.latencySeconds, [this, done = std::move(done)] {
    if (!done) return;
    // Checked after the latency, so a start-up that completes in the meantime counts.
    if (!initialized_) done(AdError{0, "The SDK is not initialized."});
    else done(std::nullopt);
  });
}

}  // namespace tickle::sdk::network
