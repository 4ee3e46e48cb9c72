// ServicesManager's start-up chain against the local HTTP server and the simulations' faults,
// the apply step with good and bad remote values, and push messaging.
#include <gtest/gtest.h>

#include "game/services/ads/ads_manager.h"
#include "game/services/services_manager.h"
#include "tests/engine/net/local_server.h"
#include "tests/game/services/services_fixture.h"

namespace tickle {
namespace {

using test::Answer;
using test::LocalServer;

// The tests take the services from a restarted world to a settled state, then judge them by the
// captured log lines, the trace records and the fields of the ad managers. Restart comes first and
// takes the address of the remote configuration. Faults and overrides go into the simulations
// behind `sdks` after it, because they have to be in place before frames carry the start-up chain
// past them. The helpers reduce trace records to counts and key=status strings, so a single
// comparison covers both content and order.
class ServicesManager_ : public test::ServicesFixture {
 protected:
  /// Starts the services and runs `seconds` of frames.
  void StartFor(double seconds) {
    // A failed ASSERT leaves just this helper: the frames are skipped, but the calling test goes
    // on to its own checks.
    ASSERT_NE(ServicesManager::Instance(), nullptr);
    Frames(seconds);
  }
  int AdRecords(const std::string& action) const {
    int n = 0;
    for (auto& r : Records("ad"))
      if (r.Get("action") == action) ++n;
    return n;
  }
  // The record about the fetch as a whole yields an empty key and comes out as "=success"; a
  // record about one value comes out as "use_admob=applied".
  std::vector<std::string> RemoteStatuses() const {
    std::vector<std::string> out;
    for (auto& r : Records("remote")) out.push_back(r.Get("key") + "=" + r.Get("status"));
    return out;
  }
};

TEST_F(ServicesManager_, ASuccessfulFetchOverHttpIsAppliedKeyByKeyAFrameLater) {
  LocalServer server;
  // Two of these values are applied; the empty ad_inhouse and theme are logged but ignored. The
  // keys are out of alphabetical order, so the log check below also shows that the served order is
  // kept.
  server.Set("/config", {200, R"({"use_admob": false, "adduration": 12, "ad_inhouse": "", "theme": "winter"})"});
  Restart(server.Url("/config"));
  StartFor(1);
  EXPECT_TRUE(InOrder({"Firebase Initialized", "Firebase Messaging Initialized", "RemoteConfig configured and ready!",
                       "Fetching data...", "Fetch completed successfully!", "key: use_admob - false",
                       "key: adduration - 12", "key: ad_inhouse - ", "key: theme - winter",
                       "Remote data loaded and ready (last fetch time 2026-01-01 00:00:00)."}));
  auto lines = Lines();
  // Stops the test before the next line dereferences a result of Find that is empty because its
  // line is absent.
  ASSERT_TRUE(Find(lines, "Fetch completed successfully!") && Find(lines, "key: use_admob - false"));
  // Completion and apply are two steps: a fetch reported in frame N has its values applied in
  // frame N + 1, not inside the completion callback.
  EXPECT_EQ(Find(lines, "key: use_admob - false")->frame, Find(lines, "Fetch completed successfully!")->frame + 1);
  EXPECT_EQ(RemoteStatuses(), (std::vector<std::string>{"=success", "use_admob=applied", "adduration=applied",
                                                        "ad_inhouse=ignored", "theme=ignored"}));
  auto* ads = kestrel::AdsManager::Instance();
  EXPECT_FALSE(ads->isUseAdmobNetwork);
  // Both back-ends get the duration, although use_admob = false has chosen only one of them to
  // load ads.
  EXPECT_EQ(kestrel::admob::AdsManager::Instance()->adDuration, 12);
  EXPECT_EQ(kestrel::max::AdsManager::Instance()->adDuration, 12);
  EXPECT_EQ(AdRecords("load"), 4);  // the four kinds, only of the chosen back-end
  for (auto& r : Records("ad")) EXPECT_EQ(r.Get("backend"), "mediation");
  // One hit shows that the start-up chain neither retried nor fetched a second time.
  EXPECT_EQ(server.hits(), 1);
}

TEST_F(ServicesManager_, EveryOtherStartUpBranchEndsTheRemoteWorkWithItsOwnLines) {
  LocalServer server;
  server.Set("/down", {500, "no"});
  // The wait counts from the simulated clock's fixed start, so 120 seconds become the "until
  // 00:02:00" expected in the table.
  server.Set("/busy", {429, "", "text/plain", {{"Retry-After", "120"}}});
  server.Set("/text", {200, "adduration = 12"});
  struct Case {
    const char* name;
    std::string url;
    sdk::DependencyStatus dependency;
    sdk::FetchFault fault;
    double seconds;
    std::vector<std::string> lines;  // in this order
    const char* remoteStatus;        // nullptr: no fetch at all
  };
  // Shared by the four rows that fail without a throttle; the log does not tell a bad status, bad
  // JSON, a simulated error and a timeout apart.
  const std::vector<std::string> errorLines = {"Fetching data...", "Fetch encountered an error.", "Fetch failed for unknown reason"};
  // The timeout row needs 16 seconds because an unanswered fetch is given up after 15; after 1
  // second it would have no failure line yet. The simulated throttle lasts an hour, hence
  // 01:00:00.
  const Case cases[] = {
      {"dependency missing", server.Url("/down"), sdk::DependencyStatus::UnavailableMissing, sdk::FetchFault::None, 1,
       {"Could not resolve all Firebase dependencies: UnavailableMissing"}, nullptr},
      {"server error", server.Url("/down"), sdk::DependencyStatus::Available, sdk::FetchFault::None, 1, errorLines, "error"},
      {"not JSON", server.Url("/text"), sdk::DependencyStatus::Available, sdk::FetchFault::None, 1, errorLines, "error"},
      {"throttled by the server", server.Url("/busy"), sdk::DependencyStatus::Available, sdk::FetchFault::None, 1,
       {"Fetch encountered an error.", "Fetch throttled until 2026-01-01 00:02:00"}, "throttled"},
      {"simulated error", "asset:RemoteConfig.json", sdk::DependencyStatus::Available, sdk::FetchFault::Error, 1,
       errorLines, "error"},
      {"simulated throttle", "asset:RemoteConfig.json", sdk::DependencyStatus::Available, sdk::FetchFault::Throttled, 1,
       {"Fetch encountered an error.", "Fetch throttled until 2026-01-01 01:00:00"}, "throttled"},
      {"simulated timeout", "asset:RemoteConfig.json", sdk::DependencyStatus::Available, sdk::FetchFault::Timeout, 16,
       errorLines, "error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart(c.url);
    sdks->cloud().SetDependencyStatus(c.dependency);
    sdks->cloud().remoteConfigSim().SetNextFetchFault(c.fault);
    StartFor(c.seconds);
    EXPECT_TRUE(InOrder(c.lines));
    // Each value gets a "key: " line in the apply step, so a count of zero shows that a failed
    // fetch applied nothing.
    EXPECT_EQ(Count(LogLevel::Info, "key: "), 0u);
    EXPECT_EQ(AdRecords("load"), 0);
    auto statuses = RemoteStatuses();
    if (c.remoteStatus) {
      // Comparing the whole list also rules out records for single keys after the failed fetch.
      EXPECT_EQ(statuses, std::vector<std::string>{std::string("=") + c.remoteStatus});
      // Messaging starts whatever the fetch brings; only the missing dependency, handled below,
      // keeps it from starting.
      EXPECT_TRUE(Has("Firebase Messaging Initialized"));
    } else {
      EXPECT_TRUE(statuses.empty());
      EXPECT_FALSE(Has("Firebase Initialized"));
      EXPECT_FALSE(Has("Fetching data..."));
      EXPECT_TRUE(Records("messaging").empty());
      EXPECT_EQ(Count(LogLevel::Error, "Could not resolve"), 1u);
    }
  }
}

// The duration is accepted from 0 to 86400 inclusive, so 86401 and -1 warn, as do texts that are
// not whole numbers or do not fit 64 bits. The switch takes 0, 1, true and false in either letter
// case; "yes" and "2" warn and leave it true.
TEST_F(ServicesManager_, BadRemoteValuesWarnOnceAndFallBack) {
  struct Case {
    const char* key;
    const char* value;
    bool warns;
    int adDuration;
    bool useAdmob;
  } cases[] = {
      {"adduration", "0", false, 0, true},        {"adduration", "86400", false, 86400, true},
      {"adduration", "86401", true, 30, true},    {"adduration", "-1", true, 30, true},
      {"adduration", "4.5", true, 30, true},      {"adduration", "soon", true, 30, true},
      {"adduration", "99999999999999999999", true, 30, true},
      {"use_admob", "0", false, 30, false},       {"use_admob", "FALSE", false, 30, false},
      {"use_admob", "1", false, 30, true},        {"use_admob", "yes", true, 30, true},
      {"use_admob", "2", true, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    Restart();
    // In an adduration row the second call replaces this 30, so the 30 expected after a bad value
    // is the fallback and not this override. In a use_admob row it stays and stands in for the
    // shipped 45.
    sdks->cloud().remoteConfigSim().SetOverride("adduration", "30");
    sdks->cloud().remoteConfigSim().SetOverride(c.key, c.value);
    StartFor(1);
    // A bad duration concerns two back-ends but may warn only once. The quoted key keeps warnings
    // about other values out of the count.
    EXPECT_EQ(Count(LogLevel::Warning, std::string("remote value \"") + c.key + "\""), c.warns ? 1u : 0u);
    EXPECT_EQ(kestrel::admob::AdsManager::Instance()->adDuration, c.adDuration);
    EXPECT_EQ(kestrel::max::AdsManager::Instance()->adDuration, c.adDuration);
    EXPECT_EQ(kestrel::AdsManager::Instance()->isUseAdmobNetwork, c.useAdmob);
  }
}

TEST_F(ServicesManager_, TheShippedConfigurationIsServedFromTheAssetsFolder) {
  Restart();
  StartFor(1);
  // These texts mirror the shipped asset in its own key order, so a change to that asset has to be
  // repeated here.
  EXPECT_TRUE(InOrder({"Fetch completed successfully!", "key: adduration - 45", "key: ad_inhouse - 101-asset:CrossAds/Videos/castle_dash.mp4-https://kestrel.games/castle_dash-Castle Dash;102-asset:CrossAds/Videos/goblin_drop.mp4-https://kestrel.games/goblin_drop-Goblin Drop;103-asset:CrossAds/Videos/troll_bridge.mp4-https://kestrel.games/troll_bridge-Troll Bridge", "key: use_admob - true"}));
  EXPECT_TRUE(kestrel::AdsManager::Instance()->isUseAdmobNetwork);
  EXPECT_EQ(kestrel::max::AdsManager::Instance()->adDuration, 45);
}

TEST_F(ServicesManager_, PushMessagesAreLoggedAndTheTokenGoesOnlyToTheAttributionSdk) {
  Restart();
  StartFor(1);
  sdk::PushMessage full;
  full.notification = sdk::PushNotification{"Hello", "New levels", std::string("news")};
  full.link = "https://kestrel.games/news";
  full.data = {{"level", "12"}, {"gift", "hint"}};
  sdks->cloud().messagingSim().Deliver(full);
  // The message needs frames to travel from the simulation to the handler before its lines can be
  // looked for.
  Frames(0.5);
  // The message sets no sender; the "from" line names the topic that start-up subscribed to. The
  // data pairs keep the order given above, level before gift.
  EXPECT_TRUE(InOrder({"Received a new message", "title: Hello", "body: New levels", "android channel_id: news",
                       "from: /topics/com.kestrel.tickletheogre", "link: https://kestrel.games/news", "data:",
                       " level: 12", " gift: hint"}));
  EXPECT_TRUE(InOrder({"Received a registration token", "SubscribeAsync completed", "RequestPermissionAsync completed"}));

  std::vector<test::Rec> attribution;  // the ad revenue of the banner aside
  for (auto& r : Records("attribution"))
    if (r.Get("action") != "ad_revenue") attribution.push_back(r);
  // Exactly one record may remain, and the index below relies on it.
  ASSERT_EQ(attribution.size(), 1u);
  EXPECT_EQ(attribution[0].Get("action"), "push_token");
  const std::string& token = sdks->cloud().messagingSim().token();
  // The search is for a substring, so a token inside a longer line fails too. An empty token would
  // be found at position 0 and fail as well, so the check cannot pass for want of a token.
  for (auto& l : Lines()) EXPECT_EQ(l.msg.find(token), std::string::npos) << l.msg;
}

TEST_F(ServicesManager_, AMessageWithOnlyDataLogsJustItsPairs) {
  Restart();
  sdk::PushMessage m;
  m.data = {{"k", "v"}};
  // Calls the handler directly, without starting the services or running frames, so no start-up
  // lines mix with the three expected ones.
  ServicesManager::OnMessageReceived(m);
  std::vector<std::string> got;
  for (auto& l : Lines()) got.push_back(l.msg);
  EXPECT_EQ(got, (std::vector<std::string>{"Received a new message", "data:", " k: v"}));
}

TEST_F(ServicesManager_, FailedMessagingTasksNameTheirErrors) {
  // The package name serves as the topic to subscribe to. It is written before Restart so that the
  // restarted world reads this one, whose spaces and "!" make it invalid.
  WriteAsset("ServicesSettings.json", R"({"package": "not a topic!"})");
  Restart();
  StartFor(1);
  EXPECT_TRUE(InOrder({"SubscribeAsync encounted an error.",
                       "Error.InvalidTopicName: the topic \"not a topic!\" is not a valid topic name"}));
  // The permission request does not depend on the subscription and completes although that one
  // failed.
  EXPECT_TRUE(Has("RequestPermissionAsync completed"));
}

TEST_F(ServicesManager_, ASocialSdkThatFailsToStartIsOneLine) {
  Restart();
  sdks->social().SetInitFails(true);
  StartFor(0.5);
  EXPECT_EQ(Count(LogLevel::Info, "Failed to Initialize the Facebook SDK"), 1u);
  // Also holds when there are no social records at all.
  for (auto& r : Records("social")) EXPECT_NE(r.Get("action"), "activate");
}

TEST_F(ServicesManager_, CallbacksAfterQuitBeginsAreDroppedWithALine) {
  Restart();
  // With a second of latency both answers are still outstanding when the app quits after 0.1
  // seconds.
  sdks->env().latencySeconds = 1;
  ASSERT_NE(ServicesManager::Instance(), nullptr);
  Frames(0.1);  // the social SDK and the dependency check are under way
  world->Quit();
  Frames(1.5);  // their answers arrive now
  // At least one, since more than one pending callback may arrive and be dropped.
  EXPECT_GE(Count(LogLevel::Warning, "after the app began to quit; dropped"), 1u);
  EXPECT_FALSE(Has("Firebase Initialized"));
  EXPECT_EQ(ServicesManager::Instance()->isFirebaseInitialized, false);
}

}  // namespace
}  // namespace tickle
