/*
 * Wires the suite together on two workers: the dependency check, analytics and remote
 * configuration post to one, messaging to the other. An event first passes the collection switch
 * and is turned into JSON once. That text goes to the trace on the caller's thread and, when a log
 * file is set, to the file from the worker.
 */
#include "sdk/cloud_suite_sim.h"

#include <cstdio>
#include <fstream>
#include <variant>

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace tickle::sdk {

namespace {
std::string ParamsJson(const AnalyticsParams& params) {
  std::string out = "{";
  for (auto& [key, value] : params) {
    if (out.size() > 1) out += ',';
    out += JsonQuote(key) + ":";
    if (auto* i = std::get_if<int64_t>(&value)) {
      out += std::to_string(*i);
    } else if (auto* d = std::get_if<double>(&value)) {
      char buf[40];
      // Nine significant digits: 0.1 stays 0.1, and 1234567890.5 becomes 1.23456789e+09.
      std::snprintf(buf, sizeof buf, "%.9g", *d);
      out += buf;
    } else {
      out += JsonQuote(std::get<std::string>(value));
    }
  }
  return out + "}";
}
}  // namespace

void AnalyticsSim::LogEvent(const std::string& name, const AnalyticsParams& params) {
  if (!enabled_) return;
  std::string paramsJson = ParamsJson(params);
  Trace::Emit("analytics", {{"name", name}, {"params", TraceField::Json{paramsJson}}});
  if (file_.empty()) return;
  // Read here and not in the job, so the line carries the time of the call.
  int64_t when = env_.clock.WallClockMs();
  worker_.Post(0, [file = file_, line = "{\"time\":" + std::to_string(when) + ",\"name\":" + JsonQuote(name) +
                                            ",\"params\":" + paramsJson + "}\n"] {
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << line;
    if (!out) Log::Warning("[analytics] could not append to \"" + file.string() + "\"; the event stays in the trace only");
  });
}

CloudSuiteSim::CloudSuiteSim(SimEnvironment& env, uint32_t seed)
    : env_(env),
      worker_(env.clock, "cloud"),
      messagingWorker_(env.clock, "messaging"),
      analytics_(env, worker_),
      remoteConfig_(env, worker_),
      messaging_(env, messagingWorker_, seed) {}

// Members are destroyed in reverse order, the simulations before the workers whose jobs point into
// them, so both workers are stopped first.
CloudSuiteSim::~CloudSuiteSim() {
  worker_.Stop();
  messagingWorker_.Stop();
}

void CloudSuiteSim::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  // The status is read when the job runs, so one set during the latency is the one reported.
  worker_.Post(env_.latencySeconds, [this, done = std::move(done)] { done(dependency_.load()); });
}

}  // namespace tickle::sdk
