// The simulated cloud suite: the dependency check answers what it is told, analytics writes
// each event to the trace ("analytics" record, parameters in the caller's order) and, from its
// own thread, as one JSON line to the analytics log in the data directory; remote configuration
// and messaging are their own simulations, messaging on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>

#include "sdk/cloud_suite.h"
#include "sdk/messaging_sim.h"
#include "sdk/remote_config_sim.h"

namespace tickle::sdk {

class AnalyticsSim : public Analytics {
 public:
  AnalyticsSim(SimEnvironment& env, SdkWorker& worker) : env_(env), worker_(worker) {}
  void SetAnalyticsCollectionEnabled(bool enabled) override { enabled_ = enabled; }
  void LogEvent(const std::string& name, const AnalyticsParams& params) override;
  /// Where events are appended, one JSON line each; empty: the trace only.
  void SetLogFile(std::filesystem::path file) { file_ = std::move(file); }
  static constexpr const char* kLogFileName = "analytics.jsonl";

 private:
  SimEnvironment& env_;
  SdkWorker& worker_;
  std::atomic<bool> enabled_{false};
  std::filesystem::path file_;  // set before the run starts
};

class CloudSuiteSim : public CloudSuite {
 public:
  CloudSuiteSim(SimEnvironment& env, uint32_t seed);
  ~CloudSuiteSim() override;

  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
  Analytics& analytics() override { return analytics_; }
  RemoteConfig& remoteConfig() override { return remoteConfig_; }
  Messaging& messaging() override { return messaging_; }

  AnalyticsSim& analyticsSim() { return analytics_; }
  RemoteConfigSim& remoteConfigSim() { return remoteConfig_; }
  MessagingSim& messagingSim() { return messaging_; }
  void SetDependencyStatus(DependencyStatus s) { dependency_ = s; }
  SdkWorker& worker() { return worker_; }
  SdkWorker& messagingWorker() { return messagingWorker_; }

 private:
  SimEnvironment& env_;
  SdkWorker worker_;
  SdkWorker messagingWorker_;
  std::atomic<DependencyStatus> dependency_{DependencyStatus::Available};
  AnalyticsSim analytics_;
  RemoteConfigSim remoteConfig_;
  MessagingSim messaging_;
};

}  // namespace tickle::sdk
