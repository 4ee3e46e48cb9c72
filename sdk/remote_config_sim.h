// The simulated remote configuration: values fetched over a real transport (engine/net) from the
// configured address, the served configuration changed by overrides, and faults for the next
// fetch. A 429 answer throttles until its Retry-After; errors, timeouts, bodies that are not a
// JSON object and bodies over the cap fault the fetch with reason Error.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/web_request.h"
#include "sdk/cloud_suite.h"
#include "sdk/sim_environment.h"

namespace tickle::sdk {

enum class FetchFault { None, Error, Throttled, Timeout };

class RemoteConfigSim : public RemoteConfig {
 public:
  RemoteConfigSim(SimEnvironment& env, SdkWorker& worker);

  void SetDefaultsAsync(std::vector<std::pair<std::string, ConfigValue>> defaults, TaskCallback done) override;
  void FetchAsync(double cacheAgeSeconds, TaskCallback done) override;
  void ActivateAsync(TaskCallback done) override;
  std::vector<std::string> Keys() const override;
  ConfigValue GetValue(const std::string& key) const override;
  ConfigInfo Info() const override;

  // ---- Simulation settings (main thread, before the fetch) ----
  /// The address the configuration is served from (http, https or asset:).
  void SetUrl(std::string url, std::filesystem::path assetRoot);
  /// The served configuration gets `key` replaced in place, or appended when it has none.
  void SetOverride(const std::string& key, const std::string& value);
  /// How the next fetch ends instead of asking the server (one fetch only).
  void SetNextFetchFault(FetchFault fault);
  void SetTransport(WebRequestOptions options);

  static constexpr double kSimulatedThrottleSeconds = 3600;
  static constexpr double kDefaultRetryAfterSeconds = 60;

 private:
  using Values = std::vector<std::pair<std::string, std::string>>;
  void Fetch(TaskCallback done);
  void Fail(FetchFailureReason reason, const std::string& why, const TaskCallback& done, int64_t throttleEndMs = 0);
  static const std::string* Find(const Values& v, const std::string& key);

  SimEnvironment& env_;
  SdkWorker& worker_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, ConfigValue>> defaults_;
  Values fetched_, active_, overrides_;
  bool hasFetched_ = false;
  ConfigInfo info_;
  std::string url_;
  WebRequestOptions transport_;
  FetchFault nextFault_ = FetchFault::None;
};

}  // namespace tickle::sdk
