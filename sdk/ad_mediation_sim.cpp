/*
 * Plays the part of an ad-mediation SDK inside the game, with fill, delays, failures and revenue
 * taken from AdSimSettings. A full-screen ad goes from `loading_` to `ready_` to `showing_` and
 * leaves the last when its page closes. Events are raised from `worker_` tasks, while banner
 * strips are handled through `mainThread_`, which the host object drains once a frame. `mutex_`
 * guards the sets, the banners and the key, and it is released before an event is raised so that a
 * listener can call back in.
 */
#include "sdk/ad_mediation_sim.h"

#include <array>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tickle::sdk::mediation {

namespace {
constexpr std::array<const char*, 3> kNetworks = {"AppLovin", "Liftoff", "Pangle"};
}  // namespace

MediationSim::MediationSim(SimEnvironment& env, SdkWorker& worker, AdSimSettings& settings, uint32_t seed)
    : env_(env), worker_(worker), settings_(settings), random_(seed + 7) {}

// Tasks still queued capture `this`, so they are dropped before the object goes.
MediationSim::~MediationSim() { mainThread_.Clear(); }

AdFormat MediationSim::FormatOf(FullScreenKind kind) {
  switch (kind) {
    case FullScreenKind::Interstitial:
      return AdFormat::Interstitial;
    case FullScreenKind::Rewarded:
      return AdFormat::Rewarded;
    case FullScreenKind::AppOpen:
      return AdFormat::AppOpen;
  }
  return AdFormat::Interstitial;
}

const char* MediationSim::FormatName(FullScreenKind kind) {
  switch (kind) {
    case FullScreenKind::Interstitial:
      return "INTER";
    case FullScreenKind::Rewarded:
      return "REWARDED";
    case FullScreenKind::AppOpen:
      return "APPOPEN";
  }
  return "";
}

// The rewarded events are returned as their FullScreenEvents base, which lets the three kinds
// share the load, show and close code. The reward event is not part of that base and is raised on
// `Rewarded` directly.
FullScreenEvents& MediationSim::EventsOf(FullScreenKind kind) {
  switch (kind) {
    case FullScreenKind::Interstitial:
      return Interstitial;
    case FullScreenKind::Rewarded:
      return Rewarded;
    case FullScreenKind::AppOpen:
      return AppOpen;
  }
  return Interstitial;
}

void MediationSim::SetSdkKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  sdkKey_ = key;
}

bool MediationSim::hasSdkKey() const {
  std::lock_guard lock(mutex_);
  return !sdkKey_.empty();
}

void MediationSim::EnsureHost() {
  // While the host lives, further calls return here, so each entry point that needs it can simply
  // ask. Work posted to `mainThread_` waits until a host runs its frame.
  if (host_.get()) return;
  if (AdSdkHost* host = AdSdkHost::Ensure(host_, "MediationMainThread")) host->onFrame = [this] { mainThread_.RunAll(); };
}

void MediationSim::InitializeSdk(const std::vector<std::string>&) {
  EnsureHost();
  worker_.Post(env_.latencySeconds, [this] {
    bool keyed = hasSdkKey();
    if (!keyed) Log::Error("[mediation] the SDK was started without an SDK key; no ad will load");
    // Set before the event, so listeners already run with the flag true. A start without a key
    // also gets this far, and the event then carries false for success.
    initialized_ = true;
    OnSdkInitializedEvent.Invoke(SdkConfiguration{keyed, "US"});
  });
}

// Draws from `random_` without a lock, so it is called only from inside `worker_` tasks.
AdInfo MediationSim::InfoFor(FullScreenKind kind, const std::string& unit) {
  AdBehaviour b = settings_.Get(FormatOf(kind));
  AdInfo info;
  info.adUnitIdentifier = unit;
  info.adFormat = FormatName(kind);
  info.networkName = kNetworks[random_() % kNetworks.size()];
  info.networkPlacement = "placement-" + unit;
  // The setting is in millionths of a currency unit: 12500 becomes 0.0125.
  info.revenue = double(b.paidMicros) / 1e6;
  info.revenuePrecision = AdPrecisionName(b.precision);
  return info;
}

void MediationSim::LoadAd(FullScreenKind kind, const std::string& unit) {
  if (unit.empty()) return;
  std::pair<int, std::string> key{int(kind), unit};
  {
    std::lock_guard lock(mutex_);
    if (ready_.count(key) || loading_.count(key)) return;  // one ad per unit, one load at a time
    loading_.insert(key);
  }
  // The behaviour is copied at the time of the request, so a settings change during the wait
  // affects only later loads.
  AdBehaviour b = settings_.Get(FormatOf(kind));
  // A negative latency means the environment's general one; 0 is a real value and means no wait.
  double latency = b.loadLatencySeconds < 0 ? env_.latencySeconds.load() : b.loadLatencySeconds;
  worker_.Post(latency, [this, kind, unit, key, b] {
    // The first cause that applies wins: key, then network, then fill. Key and network are looked
    // at when the wait is over, so going offline during a load makes it fail.
    std::optional<ErrorInfo> error;
    if (!hasSdkKey()) error = ErrorInfo{kSdkNotInitialized, "The SDK has no SDK key."};
    else if (!env_.online) error = ErrorInfo{kNoNetwork, "No network connection."};
    else if (b.fill == AdBehaviour::Fill::NoFill) error = ErrorInfo{kNoFill, "No fill."};
    else if (b.fill == AdBehaviour::Fill::Error) error = ErrorInfo{b.errorCode, "The mediated networks failed to load."};
    {
      // Both sets change under one lock and before the event. A listener told of a failure can
      // therefore request the unit again at once, and one told of success finds IsAdReady true.
      std::lock_guard lock(mutex_);
      loading_.erase(key);
      if (!error) ready_.insert(key);
    }
    if (error) EventsOf(kind).OnAdLoadFailedEvent.Invoke(unit, *error);
    else EventsOf(kind).OnAdLoadedEvent.Invoke(unit, InfoFor(kind, unit));
  });
}

bool MediationSim::IsAdReady(FullScreenKind kind, const std::string& unit) const {
  std::lock_guard lock(mutex_);
  return ready_.count({int(kind), unit}) > 0;
}

void MediationSim::ShowAd(FullScreenKind kind, const std::string& unit, const std::string&, const std::string&) {
  std::pair<int, std::string> key{int(kind), unit};
  AdBehaviour b = settings_.Get(FormatOf(kind));
  std::optional<ErrorInfo> error;
  {
    std::lock_guard lock(mutex_);
    // When another ad is showing, the ready ad is kept for a later try. With `showFails` it has
    // already been taken out of `ready_`, so the unit must be loaded again.
    if (!ready_.count(key)) error = ErrorInfo{kFullscreenAdNotReady, "The ad is not ready."};
    else if (!showing_.empty() || AdPage::AnyOpen()) error = ErrorInfo{kFullscreenAdAlreadyShowing, "Another ad is showing."};
    else ready_.erase(key);
    if (!error && b.showFails) error = ErrorInfo{kUnspecified, "The ad could not be shown."};
    if (!error) showing_.insert(key);
  }
  FullScreenEvents& events = EventsOf(kind);
  if (error) {
    // A refusal is reported from the worker like the other events, not from within the caller's
    // ShowAd.
    worker_.Post(0, [this, &events, kind, unit, e = *error] { events.OnAdDisplayFailedEvent.Invoke(unit, e, InfoFor(kind, unit)); });
    return;
  }
  EnsureHost();
  AdPageOptions page;
  page.format = AdFormatName(FormatOf(kind));
  page.rewarded = kind == FullScreenKind::Rewarded;
  page.noReward = b.noReward;
  page.closeAfterSeconds = b.closeAfterSeconds;
  page.advert = advert_++;
  if (page.rewarded)
    page.onReward = [this, unit] {
      worker_.Post(0, [this, unit] {
        Rewarded.OnAdReceivedRewardEvent.Invoke(unit, Reward{"hint", 1}, InfoFor(FullScreenKind::Rewarded, unit));
      });
    };
  page.onClosed = [this, &events, kind, unit, key](bool) {
    {
      std::lock_guard lock(mutex_);
      // Removed before the hidden event is posted, so this ad no longer counts as showing when a
      // listener reacts to its close.
      showing_.erase(key);
    }
    worker_.Post(0, [this, &events, kind, unit] { events.OnAdHiddenEvent.Invoke(unit, InfoFor(kind, unit)); });
  };
  AdPage::Open(std::move(page));
  worker_.Post(0, [this, &events, kind, unit] {
    // One AdInfo serves both events, so they name the same network; a second InfoFor call would
    // draw again.
    AdInfo info = InfoFor(kind, unit);
    events.OnAdDisplayedEvent.Invoke(unit, info);
    events.OnAdRevenuePaidEvent.Invoke(unit, info);
  });
}

void MediationSim::CreateBanner(const std::string& unit, BannerPosition) {
  if (unit.empty()) return;
  EnsureHost();
  {
    std::lock_guard lock(mutex_);
    banners_[unit].created = true;
  }
  AdBehaviour b = settings_.Get(AdFormat::Banner);
  double latency = b.loadLatencySeconds < 0 ? env_.latencySeconds.load() : b.loadLatencySeconds;
  worker_.Post(latency, [this, unit, b] {
    // A missing key is reported with the no-fill code unless the settings ask for an error, whose
    // own code is then used.
    if (b.fill != AdBehaviour::Fill::Ready || !hasSdkKey()) {
      Banner.OnAdLoadFailedEvent.Invoke(unit, ErrorInfo{b.fill == AdBehaviour::Fill::Error ? b.errorCode : kNoFill, "No fill."});
      return;
    }
    {
      std::lock_guard lock(mutex_);
      banners_[unit].loaded = true;
    }
    AdInfo info;
    info.adUnitIdentifier = unit;
    info.adFormat = "BANNER";
    info.networkName = kNetworks[random_() % kNetworks.size()];
    info.revenue = double(b.paidMicros) / 1e6;
    info.revenuePrecision = AdPrecisionName(b.precision);
    Banner.OnAdLoadedEvent.Invoke(unit, info);
    Banner.OnAdRevenuePaidEvent.Invoke(unit, info);
  });
}

void MediationSim::SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  banners_[unit].extras[key] = value;
}

void MediationSim::SetBannerBackgroundColor(const std::string& unit, BannerColor color) {
  std::lock_guard lock(mutex_);
  banners_[unit].background = color;
}

std::string MediationSim::BannerExtraParameter(const std::string& unit, const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto b = banners_.find(unit);
  // Looked up with find so that asking about an unknown banner adds no entry; the answer is then
  // an empty string.
  if (b == banners_.end()) return {};
  auto e = b->second.extras.find(key);
  return e == b->second.extras.end() ? std::string() : e->second;
}

BannerColor MediationSim::BannerBackground(const std::string& unit) const {
  std::lock_guard lock(mutex_);
  auto b = banners_.find(unit);
  return b == banners_.end() ? BannerColor{} : b->second.background;
}

void MediationSim::ShowBanner(const std::string& unit) {
  {
    std::lock_guard lock(mutex_);
    auto b = banners_.find(unit);
    // Setting a parameter or a colour also makes an entry, so being in the map is not enough: the
    // banner must have gone through CreateBanner.
    if (b == banners_.end() || !b->second.created) return;
    b->second.shown = true;
  }
  // Only the wish is noted here. The strip itself is changed by SyncBanners in the host's frame,
  // which takes `mutex_` on its own.
  mainThread_.Post([this] { SyncBanners(); });
}

void MediationSim::HideBanner(const std::string& unit) {
  {
    std::lock_guard lock(mutex_);
    auto b = banners_.find(unit);
    if (b == banners_.end()) return;
    b->second.shown = false;
  }
  mainThread_.Post([this] { SyncBanners(); });
}

// Compares each strip with its flags and acts only on a difference, so several queued calls have
// the same effect as one. A strip is created the first time its banner is found both loaded and
// wanted; hiding keeps it for the next show.
void MediationSim::SyncBanners() {
  std::lock_guard lock(mutex_);
  for (auto& [unit, b] : banners_) {
    bool shown = b.shown && b.loaded;
    AdBanner* strip = b.strip.get();
    if (!strip && shown) {
      strip = AdBanner::Create(advert_++);
      b.strip = strip;
    }
    if (!strip) continue;
    if (shown && !strip->shown()) strip->Show();
    if (!shown && strip->shown()) strip->Hide();
  }
}

void MediationSim::ShowMediationDebugger() {
  ++debuggerOpened_;
  Log::Info("[mediation] the mediation debugger is open");
}

}  // namespace tickle::sdk::mediation
