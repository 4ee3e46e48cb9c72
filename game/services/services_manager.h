// ServicesManager: starts the outside services and turns remote configuration into settings of
// the ads. Created: the social SDK starts. First frame: the cloud suite checks its dependencies;
// when they are available analytics is enabled, the suite is ready (the bridge sends its queued
// events), the remote defaults are set, one fetch runs, and a frame after a successful fetch the
// values are applied key by key; push messaging starts alongside. Nothing is retried.
#pragma once

#include <memory>
#include <string>

#include "game/services/action_queue.h"
#include "game/services/singleton_services.h"
#include "sdk/cloud_suite.h"

namespace tickle {

class ServicesManager : public SingletonServices<ServicesManager> {
 public:
  static constexpr const char* kFullName = "ServicesManager";
  static constexpr const char* kObjectName = "ServicesManager";
  static constexpr int kDefaultAdDuration = 30;
  static constexpr int kMaxAdDuration = 86400;

  sdk::DependencyStatus dependencyStatus = sdk::DependencyStatus::UnavailableOther;
  bool isFirebaseInitialized = false;
  /// Filled from any thread, drained completely every frame.
  std::shared_ptr<ActionQueue> ExecuteOnMainThread = ActionQueue::Make("ServicesManager.ExecuteOnMainThread");
  /// The app's identifier: the push-messaging topic.
  std::string package;
  /// The last "ad_inhouse" value applied (handed to the cross-promotion).
  std::string crossAdsValue;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  bool IsFirebaseInitialized() const { return isFirebaseInitialized; }
  void InitializeFirebaseRemoteConfig();
  void FetchDataAsync();
  /// Logs the outcome of a cloud-suite task named `operation`; true when it completed.
  static bool LogTaskCompletion(const sdk::TaskResult& task, const std::string& operation);
  /// Push-message handler (messaging thread): logs only.
  static void OnMessageReceived(const sdk::PushMessage& message);
  void OnTokenReceived(const std::string& token);

  /// "YYYY-MM-DD HH:MM:SS" (UTC) of a wall-clock time in ms since 1970.
  static std::string DateTimeText(int64_t ms);

 private:
  void FacebookInitCallback();
  void OnHideGame(bool isGameShown);
  void InitializeFirebase();
  void InitializeFirebaseMessanging();
  void FetchComplete(const sdk::TaskResult& fetchTask);
  void ApplyRemoteValues();
  void ApplyKey(const std::string& key, const sdk::ConfigValue& value);
  /// Hands `action` to the main thread: the continuations of cloud-suite tasks.
  void OnMain(ActionQueue::Action action) { continuations_->Enqueue(std::move(action)); }

  std::shared_ptr<ActionQueue> continuations_ = ActionQueue::Make("ServicesManager continuations");
  int messageHandler_ = 0;
  int tokenHandler_ = 0;
};

}  // namespace tickle
