// The simulated remote configuration over a local server: served order, overrides, value
// readings, cache age, and every way a fetch can fail.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/log.h"
#include "sdk/cloud_suite_sim.h"
#include "tests/engine/net/local_server.h"

namespace tickle::sdk {
namespace {

using test::Answer;
using test::LocalServer;

// The requests go to a real local server while timeouts and throttles follow the simulated clock,
// which Fetch moves frame by frame until the answer is in. A fetch only stores what was served;
// Activate makes it readable, so tests that read values call both in that order. `now` belongs to
// the fixture, so the clock keeps moving forward from one fetch to the next.
struct RemoteConfigSim_ : ::testing::Test {
  SimEnvironment env{true};
  CloudSuiteSim suite{env, 1};
  RemoteConfigSim& remote = suite.remoteConfigSim();
  LocalServer server;
  LogCapture log;
  double now = 0;

  /// Fetches with `cacheAge` and runs the clock until the fetch has answered.
  TaskResult Fetch(double cacheAge = 0) {
    std::optional<TaskResult> result;
    std::mutex m;
    remote.FetchAsync(cacheAge, [&](const TaskResult& r) {
      std::lock_guard lock(m);
      result = r;
    });
    // 2000 frames are about 33 seconds of clock time, enough to outlast the 15-second limit on an
    // unanswered fetch.
    for (int i = 0; i < 2000; ++i) {
      now += 1.0 / 60;
      env.clock.Advance(now);
      // Locked only after Advance has returned. Held across it, the lock would block the callback,
      // and a clock waiting for that callback's job would not return.
      std::lock_guard lock(m);
      if (result) return *result;
    }
    ADD_FAILURE() << "the fetch never answered";
    return {};
  }
  void Activate() {
    // The result is ignored, and callers read values without moving the clock, so activation has
    // to take effect within the call.
    remote.ActivateAsync([](const TaskResult&) {});
  }
};

TEST_F(RemoteConfigSim_, KeysComeInServedOrderWithOverridesReplacedInPlaceOrAppended) {
  server.Set("/config", {200, R"({"use_admob": false, "adduration": 45, "other": {"a": [1, 2]}})"});
  remote.SetUrl(server.Url("/config"), {});
  remote.SetOverride("adduration", "0");
  remote.SetOverride("extra", "x");
  remote.SetDefaultsAsync({{"adduration", ConfigValue("30", ConfigValue::Source::Default)},
                           {"ad_inhouse", ConfigValue("", ConfigValue::Source::Default)}},
                          [](const TaskResult&) {});
  EXPECT_TRUE(Fetch().IsCompleted());
  EXPECT_EQ(remote.Info().lastFetchStatus, LastFetchStatus::Success);
  EXPECT_EQ(remote.GetValue("use_admob").source(), ConfigValue::Source::Static);  // fetched, not yet active
  Activate();
  // The overridden adduration keeps its served place, extra follows the served keys, and
  // ad_inhouse, known only from the defaults, comes last.
  EXPECT_EQ(remote.Keys(), (std::vector<std::string>{"use_admob", "adduration", "other", "extra", "ad_inhouse"}));
  EXPECT_EQ(remote.GetValue("adduration").StringValue(), "0");
  // A nested object is read as compact JSON text, without the spaces it was served with.
  EXPECT_EQ(remote.GetValue("other").StringValue(), R"({"a":[1,2]})");
  EXPECT_EQ(remote.GetValue("ad_inhouse").source(), ConfigValue::Source::Default);
  EXPECT_EQ(remote.GetValue("use_admob").BooleanValue(), false);
}

// The texts "0" and "1" read both as number and as flag, while "45" is no flag. Nothing is
// trimmed, rounded or clamped: " 7", "4.5" and a number beyond 64 bits give no value rather than a
// near one.
TEST(ConfigValue, ReadsWholeNumbersAndSwitchesStrictly) {
  struct Case {
    const char* text;
    std::optional<int64_t> number;
    std::optional<bool> flag;
  } cases[] = {
      {"45", 45, std::nullopt},     {"-3", -3, std::nullopt},        {"1", 1, true},
      {"0", 0, false},              {"true", std::nullopt, true},    {"FALSE", std::nullopt, false},
      {"4.5", std::nullopt, std::nullopt}, {" 7", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
      {"99999999999999999999", std::nullopt, std::nullopt},          {"yes", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    ConfigValue v(c.text, ConfigValue::Source::Remote);
    EXPECT_EQ(v.LongValue(), c.number) << c.text;
    EXPECT_EQ(v.BooleanValue(), c.flag) << c.text;
  }
}

TEST_F(RemoteConfigSim_, AYoungEnoughFetchIsServedFromTheCache) {
  server.Set("/config", {200, R"({"k": 1})"});
  remote.SetUrl(server.Url("/config"), {});
  Fetch(0);
  // Accepts a result up to an hour old, so the fetch just made is reused; the age of 0 below
  // forces a new request.
  Fetch(3600);
  EXPECT_EQ(server.hits(), 1);
  Fetch(0);
  EXPECT_EQ(server.hits(), 2);
}

TEST_F(RemoteConfigSim_, FailedFetchesSayWhyAndKeepThePreviousValues) {
  test::SilentPort silent;
  server.Set("/good", {200, R"({"k": "first"})"});
  server.Set("/busy", {429, "", "text/plain", {{"Retry-After", "120"}}});
  server.Set("/busy-no-time", {429, ""});
  server.Set("/down", {503, ""});
  server.Set("/text", {200, "adduration=45"});
  server.Set("/array", {200, "[1,2]"});
  // Well-formed JSON with a value of 2,097,152 characters, so only its size can make it fail.
  server.Set("/huge", {200, "{\"k\":\"" + std::string(2 << 20, 'x') + "\"}"});
  remote.SetUrl(server.Url("/good"), {});
  Fetch();
  // Makes "first" the active value that each failure below has to leave in place.
  Activate();

  struct Case {
    std::string url;
    FetchFailureReason reason;
    // 0 means that no throttle is expected, and the end time is then not checked.
    int64_t throttleSeconds;
  } cases[] = {
      {server.Url("/busy"), FetchFailureReason::Throttled, 120},
      {server.Url("/busy-no-time"), FetchFailureReason::Throttled, int64_t(RemoteConfigSim::kDefaultRetryAfterSeconds)},
      {server.Url("/down"), FetchFailureReason::Error, 0},
      {server.Url("/text"), FetchFailureReason::Error, 0},
      {server.Url("/array"), FetchFailureReason::Error, 0},
      {server.Url("/huge"), FetchFailureReason::Error, 0},
      {silent.Url(), FetchFailureReason::Error, 0},
      {"ftp://127.0.0.1/config", FetchFailureReason::Error, 0},
  };
  WebRequestOptions quick;
  // Keeps the port that does not answer from holding up the test.
  quick.totalTimeoutSeconds = 0.3;
  remote.SetTransport(quick);
  for (const Case& c : cases) {
    remote.SetUrl(c.url, {});
    // Cleared for each row so that the count below is exactly this fetch's one warning.
    log.Clear();
    TaskResult r = Fetch();
    EXPECT_TRUE(r.IsFaulted()) << c.url;
    ConfigInfo info = remote.Info();
    EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure) << c.url;
    EXPECT_EQ(info.lastFetchFailureReason, c.reason) << c.url;
    if (c.throttleSeconds) {
      // The exact comparison works because Fetch stops the clock in the frame that brought the
      // answer.
      EXPECT_EQ(info.throttledEndTimeMs - env.clock.WallClockMs(), c.throttleSeconds * 1000) << c.url;
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << c.url;
    // Activating after a failed fetch must change nothing, since there is no new result to switch
    // to.
    Activate();
    EXPECT_EQ(remote.GetValue("k").StringValue(), "first") << c.url;
  }
}

TEST_F(RemoteConfigSim_, SimulatedFaultsEndOnlyTheNextFetch) {
  server.Set("/config", {200, R"({"k": 1})"});
  remote.SetUrl(server.Url("/config"), {});
  remote.SetNextFetchFault(FetchFault::Throttled);
  EXPECT_TRUE(Fetch().IsFaulted());
  EXPECT_EQ(remote.Info().lastFetchFailureReason, FetchFailureReason::Throttled);
  remote.SetNextFetchFault(FetchFault::Timeout);
  double before = now;
  EXPECT_TRUE(Fetch().IsFaulted());
  EXPECT_GE(now - before, 15.0);  // the answer that never came is given up after 15 s of game time
  EXPECT_EQ(remote.Info().lastFetchFailureReason, FetchFailureReason::Error);
  EXPECT_TRUE(Fetch().IsCompleted());
  // Of three fetches only the last reached the server; the simulated faults ended the first two
  // without a request, and each was used up by one fetch.
  EXPECT_EQ(server.hits(), 1);
}

}  // namespace
}  // namespace tickle::sdk
