/*
 * Keeps three sets of values: the defaults, the last fetched and the active ones. A fetch copies
 * its address, transport and pending fault under the mutex, makes its request without it, and
 * takes it again to store the result. Activation copies the fetched values over the active ones;
 * until then readers do not see them. Reads look in the active values first and then in the
 * defaults.
 */
#include "sdk/remote_config_sim.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "engine/core/log.h"

namespace tickle::sdk {

RemoteConfigSim::RemoteConfigSim(SimEnvironment& env, SdkWorker& worker) : env_(env), worker_(worker) {}

void RemoteConfigSim::SetUrl(std::string url, std::filesystem::path assetRoot) {
  std::lock_guard lock(mutex_);
  url_ = std::move(url);
  transport_.assetRoot = std::move(assetRoot);
}

void RemoteConfigSim::SetTransport(WebRequestOptions options) {
  std::lock_guard lock(mutex_);
  // Saved before the assignment overwrites it, so options without an asset root keep the one
  // already set.
  auto root = transport_.assetRoot;
  transport_ = std::move(options);
  if (transport_.assetRoot.empty()) transport_.assetRoot = root;
}

// Reaches readers only after a later fetch succeeds and is activated, because overrides are merged
// in while a fetch stores its values.
void RemoteConfigSim::SetOverride(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  for (auto& [k, v] : overrides_)
    if (k == key) {
      v = value;
      return;
    }
  overrides_.emplace_back(key, value);
}

void RemoteConfigSim::SetNextFetchFault(FetchFault fault) {
  std::lock_guard lock(mutex_);
  nextFault_ = fault;
}

void RemoteConfigSim::SetDefaultsAsync(std::vector<std::pair<std::string, ConfigValue>> defaults, TaskCallback done) {
  {
    std::lock_guard lock(mutex_);
    // The new list replaces the old one whole and at once; readers can see it before done is
    // called.
    defaults_ = std::move(defaults);
  }
  worker_.Post(env_.latencySeconds, [done = std::move(done)] { done(TaskResult::Done()); });
}

void RemoteConfigSim::FetchAsync(double cacheAgeSeconds, TaskCallback done) {
  worker_.Post(env_.latencySeconds, [this, cacheAgeSeconds, done = std::move(done)] {
    {
      std::lock_guard lock(mutex_);
      // The fetch time moves only on success, so a failure does not renew the cache. With a cache
      // age of 3600, values 1800 s old are kept and values exactly 3600 s old are fetched again;
      // with 0, even a fetch made this very moment is repeated.
      double age = double(env_.clock.WallClockMs() - info_.fetchTimeMs) / 1000.0;
      if (hasFetched_ && age < cacheAgeSeconds) {
        done(TaskResult::Done());
        return;
      }
    }
    // Called after the lock is released, because Fetch takes the same non-recursive mutex.
    Fetch(done);
  });
}

// The common end of a failed fetch. It leaves the fetched values and the fetch time alone, so
// earlier values can still be activated, and calls done after the lock is gone, so that done can
// read Info().
void RemoteConfigSim::Fail(FetchFailureReason reason, const std::string& why, const TaskCallback& done,
                           int64_t throttleEndMs) {
  Log::Warning("[remoteconfig] fetch failed: " + why);
  {
    std::lock_guard lock(mutex_);
    info_.lastFetchStatus = LastFetchStatus::Failure;
    info_.lastFetchFailureReason = reason;
    // Other failures leave the earlier throttle end in place, so it is to be read together with
    // the reason.
    if (reason == FetchFailureReason::Throttled) info_.throttledEndTimeMs = throttleEndMs;
  }
  TaskError e{true, 0, why};
  done(TaskResult::Fault(e));
}

void RemoteConfigSim::Fetch(TaskCallback done) {
  std::string url;
  WebRequestOptions transport;
  FetchFault fault;
  {
    std::lock_guard lock(mutex_);
    url = url_;
    transport = transport_;
    fault = nextFault_;
    // A fault is used up by the one fetch that picks it up; the next one runs normally.
    nextFault_ = FetchFault::None;
  }
  // Read before the request, so the fetch time and the throttle end count from its start, not from
  // the answer.
  int64_t now = env_.clock.WallClockMs();
  switch (fault) {
    case FetchFault::Error: return Fail(FetchFailureReason::Error, "the server answered with an error", done);
    case FetchFault::Throttled:
      return Fail(FetchFailureReason::Throttled, "too many fetches", done,
                  now + int64_t(kSimulatedThrottleSeconds * 1000));
    case FetchFault::Timeout:
      // The answer never comes: the fetch gives up once its whole time has run out.
      worker_.Post(transport.totalTimeoutSeconds, [this, done, transport] {
        Fail(FetchFailureReason::Error,
             "no answer within " + std::to_string(int(transport.totalTimeoutSeconds)) + " s", done);
      });
      return;
    case FetchFault::None: break;
  }
  // An asset address needs no network, so it is still tried while offline.
  if (!env_.online && WebScheme(url) != "asset") return Fail(FetchFailureReason::Error, "the device is offline", done);
  if (url.empty()) return Fail(FetchFailureReason::Error, "no configuration address is set", done);

  // Runs without the mutex, so readers are not held up while the answer is awaited.
  WebResponse r = WebGet(url, transport);
  if (!r.ok()) return Fail(FetchFailureReason::Error, "\"" + url + "\": " + r.error, done);
  if (r.status == 429) {
    char* end = nullptr;
    double retry = std::strtod(r.retryAfter.c_str(), &end);
    // Accepts only a number of seconds from 0 to a week, 604800. "120" puts the throttle end
    // 120000 ms after now; empty text, a date or "-5" falls back to the default. Written as
    // !(retry >= 0), the test also rejects NaN, which a plain retry < 0 would let through.
    if (r.retryAfter.empty() || *end != '\0' || !(retry >= 0) || retry > 86400 * 7) retry = kDefaultRetryAfterSeconds;
    return Fail(FetchFailureReason::Throttled, "\"" + url + "\" asks to wait " + std::to_string(int64_t(retry)) + " s",
                done, now + int64_t(retry * 1000));
  }
  if (r.status != 200)
    return Fail(FetchFailureReason::Error, "\"" + url + "\" answered with HTTP status " + std::to_string(r.status), done);

  // Ordered: keys are applied in the order the server sends them.
  nlohmann::ordered_json body = nlohmann::ordered_json::parse(r.body, nullptr, false);
  // Parsing was told not to throw, so malformed text shows up here as a discarded value.
  if (body.is_discarded() || !body.is_object())
    return Fail(FetchFailureReason::Error, "the configuration from \"" + url + "\" is not a JSON object", done);
  Values values;
  for (auto& [key, value] : body.items()) {
    // A null leaves the key out, so its default shows through.
    if (value.is_null()) continue;
    // Strings lose their quotes and other values become their JSON text: 5 turns into "5" and true
    // into "true", which ConfigValue can read back.
    values.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
  }
  {
    std::lock_guard lock(mutex_);
    // Merged last so that overrides win over the server. A key the server sent keeps its place in
    // the order; a new one goes to the end.
    for (auto& [key, value] : overrides_) {
      bool replaced = false;
      for (auto& [k, v] : values)
        if (k == key) v = value, replaced = true;
      if (!replaced) values.emplace_back(key, value);
    }
    fetched_ = std::move(values);
    hasFetched_ = true;
    info_.lastFetchStatus = LastFetchStatus::Success;
    info_.fetchTimeMs = now;
  }
  done(TaskResult::Done());
}

void RemoteConfigSim::ActivateAsync(TaskCallback done) {
  {
    // Activation is immediate here; only its completion comes later, from the worker.
    std::lock_guard lock(mutex_);
    // Copied, not moved, so activating again without a new fetch gives the same values. Before the
    // first successful fetch nothing changes.
    if (hasFetched_) active_ = fetched_;
  }
  worker_.Post(env_.latencySeconds, [done = std::move(done)] { done(TaskResult::Done()); });
}

// The result points into the list itself, so callers hold the mutex for as long as they use it.
const std::string* RemoteConfigSim::Find(const Values& v, const std::string& key) {
  for (auto& [k, value] : v)
    if (k == key) return &value;
  return nullptr;
}

std::vector<std::string> RemoteConfigSim::Keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (auto& [k, v] : active_) keys.push_back(k);
  // Defaults follow the active keys and are skipped when already listed: active b, a and defaults
  // a, c give b, a, c.
  for (auto& [k, v] : defaults_)
    if (!Find(active_, k)) keys.push_back(k);
  return keys;
}

ConfigValue RemoteConfigSim::GetValue(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (const std::string* v = Find(active_, key)) return ConfigValue(*v, ConfigValue::Source::Remote);
  for (auto& [k, v] : defaults_)
    if (k == key) return ConfigValue(v.StringValue(), ConfigValue::Source::Default);
  // A key found in neither set gives empty text with source Static, which tells it apart from a
  // default that is empty.
  return {};
}

ConfigInfo RemoteConfigSim::Info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

}  // namespace tickle::sdk
