// The cloud suite the services talk to: the dependency check, analytics, remote configuration
// and push messaging. Every completion and event is delivered on the suite's own thread, never
// on the caller's; callers hand the work on to their main thread themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sdk/task.h"

namespace tickle::sdk {

enum class DependencyStatus { Available, UnavailableMissing, UnavailableDisabled, UnavailableUpdating, UnavailableOther };
const char* DependencyStatusName(DependencyStatus s);

// ---- Analytics ----
using AnalyticsValue = std::variant<int64_t, double, std::string>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;  // in the caller's order

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  /// Records one event; nothing is recorded while collection is off. Any thread.
  virtual void LogEvent(const std::string& name, const AnalyticsParams& params = {}) = 0;
};

// ---- Remote configuration ----
/// A configuration value: always text underneath, read as the type the caller wants.
class ConfigValue {
 public:
  enum class Source { Static, Default, Remote };
  ConfigValue() = default;
  ConfigValue(std::string text, Source source) : text_(std::move(text)), source_(source) {}
  const std::string& StringValue() const { return text_; }
  /// The text as a whole number; none when it is not one (or does not fit 64 bits).
  std::optional<int64_t> LongValue() const;
  /// "true"/"false" (any case), "1" or "0"; none for any other text.
  std::optional<bool> BooleanValue() const;
  Source source() const { return source_; }

 private:
  std::string text_;
  Source source_ = Source::Static;
};

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
  int64_t throttledEndTimeMs = 0;  // wall clock, ms since 1970
  int64_t fetchTimeMs = 0;         // wall clock of the last successful fetch, 0 before one
};

class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;
  /// Defaults by key, in order; a key the server does not send keeps its default.
  virtual void SetDefaultsAsync(std::vector<std::pair<std::string, ConfigValue>> defaults, TaskCallback done) = 0;
  /// Fetches unless a fetch younger than `cacheAgeSeconds` is held. Completed with Success
  /// status, or faulted with the reason in Info().
  virtual void FetchAsync(double cacheAgeSeconds, TaskCallback done) = 0;
  /// Makes the fetched values the active ones.
  virtual void ActivateAsync(TaskCallback done) = 0;
  /// Keys of the active configuration, defaults included, in the suite's order.
  virtual std::vector<std::string> Keys() const = 0;
  virtual ConfigValue GetValue(const std::string& key) const = 0;
  virtual ConfigInfo Info() const = 0;
};

// ---- Messaging ----
struct PushNotification {
  std::string title;
  std::string body;
  std::optional<std::string> androidChannelId;  // set when the message has Android parameters
};

struct PushMessage {
  std::optional<PushNotification> notification;
  std::string from;
  std::string link;
  std::vector<std::pair<std::string, std::string>> data;
};

enum class MessagingError { None = 0, Unknown = 1, InvalidTopicName = 2, ServiceNotAvailable = 3 };
const char* MessagingErrorName(int code);

class Messaging {
 public:
  using MessageHandler = std::function<void(const PushMessage&)>;
  using TokenHandler = std::function<void(const std::string&)>;
  virtual ~Messaging() = default;
  /// Handlers run on the messaging thread. Returns an id for the Remove call.
  virtual int AddMessageReceived(MessageHandler handler) = 0;
  virtual void RemoveMessageReceived(int id) = 0;
  /// The first token handler receives the device's token soon after it is added.
  virtual int AddTokenReceived(TokenHandler handler) = 0;
  virtual void RemoveTokenReceived(int id) = 0;
  virtual void SubscribeAsync(const std::string& topic, TaskCallback done) = 0;
  virtual void SetTokenRegistrationOnInitEnabled(bool enabled) = 0;
  virtual void RequestPermissionAsync(TaskCallback done) = 0;
};

class CloudSuite {
 public:
  virtual ~CloudSuite() = default;
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
  virtual Analytics& analytics() = 0;
  virtual RemoteConfig& remoteConfig() = 0;
  virtual Messaging& messaging() = 0;
};

}  // namespace tickle::sdk
