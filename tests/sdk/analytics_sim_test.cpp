// Simulated analytics: nothing before collection is on; events keep their parameters in the
// caller's order, in the trace and in the analytics log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/trace.h"
#include "sdk/cloud_suite_sim.h"

namespace tickle::sdk {
namespace {

// Events are followed to both outputs, the trace and the log file, to see that their parameters
// arrive as sent and that an event logged before collection is switched on reaches neither. The
// suite lives in an inner block, so it is gone before the sink is removed and the file is read.
TEST(AnalyticsSim, EventsKeepTheirParametersInTheCallersOrder) {
  namespace fs = std::filesystem;
  // The process id keeps test runs in parallel from sharing a file.
  fs::path file = fs::temp_directory_path() / ("tickle-analytics-" + std::to_string(::getpid()) + ".jsonl");
  fs::remove(file);
  std::mutex m;
  std::vector<std::string> params;
  int sink = Trace::AddSink([&](std::string_view kind, const std::vector<TraceField>& fields) {
    if (kind != "analytics") return;
    // The sink may be called from an SDK worker's thread.
    std::lock_guard lock(m);
    for (auto& f : fields)
      if (f.key == "params") params.push_back(std::get<TraceField::Json>(f.value).text);
  });
  {
    SimEnvironment env(true);
    CloudSuiteSim suite(env, 1);
    suite.analyticsSim().SetLogFile(file);
    suite.analytics().LogEvent("before", {});
    suite.analytics().SetAnalyticsCollectionEnabled(true);
    // "z" comes first, so sorted parameters would fail both comparisons.
    suite.analytics().LogEvent("ad_impression", {{"z", int64_t(1)}, {"ad_platform", std::string("dev")}, {"value", 0.25}});
    env.clock.Advance(0.1);
  }
  Trace::RemoveSink(sink);
  EXPECT_EQ(params, std::vector<std::string>{R"({"z":1,"ad_platform":"dev","value":0.25})"});
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_NE(text.str().find(R"("name":"ad_impression","params":{"z":1,"ad_platform":"dev","value":0.25}})"),
            std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("before"), std::string::npos);
  fs::remove(file);
}

}  // namespace
}  // namespace tickle::sdk
