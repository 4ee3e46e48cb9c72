/*
 * Starts the outside services and hands their settings to the game. Awake starts the social SDK;
 * Start begins a chain in which one step's callback starts the next: dependency check,
 * InitializeFirebase, defaults, fetch, FetchComplete, ApplyRemoteValues. SDK callbacks put that
 * work on continuations_, which Update drains, so the steps run on the main thread. ApplyKey then
 * passes values to AdsManager and CrossAdsManager, and messaging is set up alongside the fetch. A
 * missing SDK skips its part and leaves the rest running.
 */
#include "game/services/services_manager.h"

#include <ctime>

#include "engine/core/trace.h"
#include "game/services/ads/ads_manager.h"
#include "game/services/crossads/cross_ads_manager.h"
#include "game/services/services_settings.h"
#include "sdk/attribution.h"
#include "sdk/sdk_registry.h"
#include "sdk/social.h"

namespace tickle {

namespace {
void TraceRemote(const std::string& key, const std::string& value, const char* status) {
  Trace::Emit("remote", {{"key", key}, {"value", value}, {"status", status}});
}
}  // namespace

// Milliseconds below a full second are dropped and the result is UTC: 61500 gives 1970-01-01
// 00:01:01.
std::string ServicesManager::DateTimeText(int64_t ms) {
  std::time_t secs = std::time_t(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

void ServicesManager::Awake() {
  // When this returns false, package stays unset here and the social SDK is not started by this
  // object.
  if (!AwakeService()) return;
  package = ServicesSettings::Settings().package;
  sdk::Social* social = sdk::Installed().social;
  if (!social) {
    Log::Info("[services] no social SDK is wired; it is not started");
    return;
  }
  if (social->IsInitialized()) {
    social->ActivateApp();
  } else {
    // The callbacks get their own copy of the queue pointer, so they read no member on whatever
    // thread the SDK calls them; `this` is used when Update drains the work.
    auto queue = continuations_;
    social->Init([this, queue] { queue->Enqueue([this] { FacebookInitCallback(); }); },
                 [this, queue](bool shown) { queue->Enqueue([this, shown] { OnHideGame(shown); }); });
  }
}

void ServicesManager::FacebookInitCallback() {
  sdk::Social* social = sdk::Installed().social;
  if (social && social->IsInitialized()) {
    social->ActivateApp();
  } else {
    Log::Info("Failed to Initialize the Facebook SDK");
  }
}

void ServicesManager::OnHideGame(bool isGameShown) {
  Log::Info(std::string("OnHideGame: the game is ") + (isGameShown ? "shown" : "hidden"));
}

void ServicesManager::Start() {
  sdk::CloudSuite* cloud = sdk::Installed().cloud;
  if (!cloud) {
    Log::Info("[services] no cloud suite is wired; analytics, remote configuration and messaging stay off");
    return;
  }
  auto queue = continuations_;
  cloud->CheckAndFixDependenciesAsync([this, queue](sdk::DependencyStatus status) {
    queue->Enqueue([this, status] {
      dependencyStatus = status;
      if (status == sdk::DependencyStatus::Available) {
        InitializeFirebase();
      } else {
        Log::Error(std::string("Could not resolve all Firebase dependencies: ") + sdk::DependencyStatusName(status));
      }
    });
  });
}

void ServicesManager::Update() {
  // This order matters: FetchComplete runs from continuations_ and queues ApplyRemoteValues on the
  // other queue, which has been drained by then, so the remote values are applied on the next
  // Update.
  ExecuteOnMainThread->DrainAll();
  continuations_->DrainAll();
}

void ServicesManager::OnApplicationQuit() {
  ExecuteOnMainThread->Close();
  continuations_->Close();
}

void ServicesManager::OnDestroy() {
  if (sdk::CloudSuite* cloud = sdk::Installed().cloud) {
    // InitializeFirebaseMessanging sets both handler values; the tests skip removal when Firebase
    // did not start. Removal comes before the queues close.
    if (messageHandler_) cloud->messaging().RemoveMessageReceived(messageHandler_);
    if (tokenHandler_) cloud->messaging().RemoveTokenReceived(tokenHandler_);
  }
  OnApplicationQuit();
  DestroyService();
}

void ServicesManager::InitializeFirebase() {
  Log::Info("Firebase Initialized");
  isFirebaseInitialized = true;
  sdk::Installed().cloud->analytics().SetAnalyticsCollectionEnabled(true);
  InitializeFirebaseRemoteConfig();
  InitializeFirebaseMessanging();
}

void ServicesManager::InitializeFirebaseRemoteConfig() {
  sdk::CloudSuite* cloud = sdk::Installed().cloud;
  if (!cloud) return;
  using V = sdk::ConfigValue;
  // The fetch starts from the callback, after these are in place. An empty ad_inhouse is what
  // ApplyKey ignores, so the default lists no games.
  std::vector<std::pair<std::string, V>> defaults = {
      {"adduration", V(std::to_string(kDefaultAdDuration), V::Source::Default)},
      {"ad_inhouse", V("", V::Source::Default)},
      {"use_admob", V("true", V::Source::Default)},
  };
  auto queue = continuations_;
  cloud->remoteConfig().SetDefaultsAsync(std::move(defaults), [this, queue](const sdk::TaskResult&) {
    queue->Enqueue([this] {
      Log::Info("RemoteConfig configured and ready!");
      FetchDataAsync();
    });
  });
}

void ServicesManager::FetchDataAsync() {
  sdk::CloudSuite* cloud = sdk::Installed().cloud;
  if (!cloud) return;
  Log::Info("Fetching data...");
  auto queue = continuations_;
  cloud->remoteConfig().FetchAsync(0, [this, queue](const sdk::TaskResult& r) {
    queue->Enqueue([this, r] { FetchComplete(r); });
  });
}

void ServicesManager::FetchComplete(const sdk::TaskResult& fetchTask) {
  if (fetchTask.IsCanceled()) {
    Log::Info("Fetch canceled.");
  } else if (fetchTask.IsFaulted()) {
    Log::Info("Fetch encountered an error.");
  } else if (fetchTask.IsCompleted()) {
    Log::Info("Fetch completed successfully!");
  }
  // The task's own state is just logged; what happens next depends on the status stored in the
  // configuration.
  sdk::ConfigInfo info = sdk::Installed().cloud->remoteConfig().Info();
  switch (info.lastFetchStatus) {
    case sdk::LastFetchStatus::Success:
      TraceRemote("", "", "success");
      // The one path here that applies values. After a failed or pending fetch ApplyKey does not
      // run, so this class calls neither SetAdDuration nor LoadAds.
      ExecuteOnMainThread->Enqueue([this] { ApplyRemoteValues(); });
      break;
    case sdk::LastFetchStatus::Failure:
      switch (info.lastFetchFailureReason) {
        case sdk::FetchFailureReason::Throttled:
          TraceRemote("", "", "throttled");
          Log::Info("Fetch throttled until " + DateTimeText(info.throttledEndTimeMs));
          break;
        case sdk::FetchFailureReason::Error:
          TraceRemote("", "", "error");
          Log::Info("Fetch failed for unknown reason");
          break;
        case sdk::FetchFailureReason::Invalid:
          TraceRemote("", "", "invalid");
          break;
      }
      break;
    case sdk::LastFetchStatus::Pending:
      TraceRemote("", "", "pending");
      Log::Info("Latest Fetch call still pending.");
      break;
  }
}

void ServicesManager::ApplyRemoteValues() {
  sdk::CloudSuite* cloud = sdk::Installed().cloud;
  if (!cloud) return;
  sdk::RemoteConfig& remote = cloud->remoteConfig();
  auto queue = continuations_;
  remote.ActivateAsync([queue, &remote](const sdk::TaskResult&) {
    queue->Enqueue([&remote] {
      Log::Info("Remote data loaded and ready (last fetch time " + DateTimeText(remote.Info().fetchTimeMs) + ").");
    });
  });
  for (const std::string& key : remote.Keys()) {
    sdk::ConfigValue value = remote.GetValue(key);
    Log::Info("key: " + key + " - " + value.StringValue());
    ApplyKey(key, value);
  }
}

void ServicesManager::ApplyKey(const std::string& key, const sdk::ConfigValue& value) {
  const std::string& text = value.StringValue();
  if (key == "adduration") {
    std::optional<int64_t> v = value.LongValue();
    int seconds = kDefaultAdDuration;
    // Both ends are allowed. Text that is not a number, or a value such as -5, leaves the default
    // in `seconds`, and SetAdDuration below still gets it, so a bad value resets the interval.
    if (v && *v >= 0 && *v <= kMaxAdDuration) {
      seconds = int(*v);
      TraceRemote(key, text, "applied");
    } else {
      Log::Warning("[services] remote value \"adduration\" is \"" + text +
                   "\", not a whole number of seconds from 0 to 86400; the ad interval stays 30 s");
      TraceRemote(key, text, "invalid");
    }
    if (auto* ads = kestrel::AdsManager::Instance()) ads->SetAdDuration(seconds);
  } else if (key == "ad_inhouse") {
    if (text.empty()) {
      // An empty list leaves crossAdsValue and the games already parsed untouched.
      TraceRemote(key, text, "ignored");
      return;
    }
    crossAdsValue = text;
    // Says that the text was accepted, not that it parses: InitCrossAds queues the parse, whose
    // result is traced under "crossads".
    TraceRemote(key, text, "applied");
    if (auto* cross = CrossAdsManager::Instance()) cross->InitCrossAds(text);
  } else if (key == "use_admob") {
    std::optional<bool> v = value.BooleanValue();
    if (v) {
      TraceRemote(key, text, "applied");
    } else {
      Log::Warning("[services] remote value \"use_admob\" is \"" + text +
                   "\", not true, false, 1 or 0; the direct ad network is used");
      TraceRemote(key, text, "invalid");
    }
    // Runs for a bad value too, with true, the same as the default set before the fetch.
    if (auto* ads = kestrel::AdsManager::Instance()) ads->LoadAds(v.value_or(true));
  } else {
    TraceRemote(key, text, "ignored");
  }
}

// Cancellation and faults are tested before completion, so true means the task ended with neither.
// A task in none of the three states gives false and logs nothing.
bool ServicesManager::LogTaskCompletion(const sdk::TaskResult& task, const std::string& operation) {
  if (task.IsCanceled()) {
    Log::Info(operation + " canceled.");
    return false;
  }
  if (task.IsFaulted()) {
    Log::Info(operation + " encounted an error.");
    for (const sdk::TaskError& e : task.errors) {
      // Errors from the suite itself get their code's name in front; others are logged as plain
      // text.
      std::string prefix = e.suiteError ? std::string("Error.") + sdk::MessagingErrorName(e.code) + ": " : "";
      Log::Info(prefix + e.text);
    }
    return false;
  }
  if (task.IsCompleted()) {
    Log::Info(operation + " completed");
    return true;
  }
  return false;
}

void ServicesManager::InitializeFirebaseMessanging() {
  sdk::Messaging& messaging = sdk::Installed().cloud->messaging();
  auto queue = ExecuteOnMainThread;
  // Handlers go in before the subscription and the permission request, so a message or token that
  // comes during those finds them. The returned values are kept for OnDestroy.
  messageHandler_ = messaging.AddMessageReceived([](const sdk::PushMessage& m) { OnMessageReceived(m); });
  tokenHandler_ = messaging.AddTokenReceived([this](const std::string& token) { OnTokenReceived(token); });
  auto continuations = continuations_;
  messaging.SubscribeAsync(package, [continuations](const sdk::TaskResult& r) {
    continuations->Enqueue([r] { LogTaskCompletion(r, "SubscribeAsync"); });
  });
  Log::Info("Firebase Messaging Initialized");
  messaging.SetTokenRegistrationOnInitEnabled(false);
  messaging.RequestPermissionAsync([continuations](const sdk::TaskResult& r) {
    continuations->Enqueue([r] { LogTaskCompletion(r, "RequestPermissionAsync"); });
  });
}

// Called straight from the messaging callback and not through a queue, so it may log but must not
// touch game objects.
void ServicesManager::OnMessageReceived(const sdk::PushMessage& m) {
  Log::Info("Received a new message");
  if (m.notification) {
    Log::Info("title: " + m.notification->title);
    Log::Info("body: " + m.notification->body);
    if (m.notification->androidChannelId) Log::Info("android channel_id: " + *m.notification->androidChannelId);
  }
  if (!m.from.empty()) Log::Info("from: " + m.from);
  if (!m.link.empty()) Log::Info("link: " + m.link);
  if (!m.data.empty()) {
    Log::Info("data:");
    for (auto& [key, value] : m.data) Log::Info(" " + key + ": " + value);
  }
}

void ServicesManager::OnTokenReceived(const std::string& token) {
  // Messaging thread: `this` is only read on the main thread, through the queue.
  Log::Info("Received a registration token");
  ExecuteOnMainThread->Enqueue([token] {
    // Attribution is looked up when the queue is drained; with none installed by then, the token
    // is dropped.
    if (sdk::Attribution* a = sdk::Installed().attribution) a->SetPushToken(token);
  });
}

}  // namespace tickle
