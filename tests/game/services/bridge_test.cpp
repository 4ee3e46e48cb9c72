// The bridge: analytics held until the cloud suite is ready and then sent in order, the event
// names, the links, and the singleton lookups during quit.
#include <gtest/gtest.h>

#include <fstream>

#include "game/services/ads/ads_manager.h"
#include "game/services/bridge.h"
#include "game/services/services_manager.h"
#include "tests/game/services/services_fixture.h"

namespace tickle {
namespace {

// Calls Bridge as the game would, over simulated SDKs, and judges the result by the log lines,
// trace records and queue sizes the fixture collects. Tests that need a world call Restart()
// first, because SetUp prepares only the assets folder and the sinks. Time passes only inside
// Frames(), so what a test checks depends on how many seconds it has run by then.
class Bridge_ : public test::ServicesFixture {};

TEST_F(Bridge_, EventsWaitForTheCloudSuiteThenGoOutInOrderInOneFrame) {
  Restart();
  // Set after Restart(), which replaces the SDKs. The first run of 0.5 s ends inside this
  // one-second latency, and the second brings the total to 1.5 s, past it.
  sdks->env().latencySeconds = 1;
  Bridge& bridge = Bridge::Instance();
  bridge.SendEventLoadLevel(7);
  bridge.SendEventLoadLevel(10);
  bridge.SendEventShowHint(3);
  bridge.SendEventLoadLevel(123);
  Frames(0.5);
  EXPECT_TRUE(Records("analytics").empty());
  // An empty trace alone would also fit lost events; the queue size shows that all four are still
  // held.
  EXPECT_EQ(bridge.LogEventFirebaseOnMainThread->Size(), 4u);
  Frames(1);
  auto sent = Records("analytics");
  ASSERT_EQ(sent.size(), 4u);
  std::vector<std::string> names;
  for (auto& r : sent) {
    names.push_back(r.Get("name"));
    EXPECT_EQ(r.Get("params"), "{}");
    EXPECT_EQ(r.frame, sent[0].frame);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"LevelLoaded_07", "LevelLoaded_10", "Hint_03", "LevelLoaded_123"}));
  // InOrder matches whole messages but lets other lines lie between them. The readable lines are
  // logged at the call, the event names only after initialization.
  EXPECT_TRUE(InOrder({"Load Level 07", "Load Level 10", "Hint Level 03", "Load Level 123", "Firebase Initialized",
                       "LevelLoaded_07", "LevelLoaded_10", "Hint_03", "LevelLoaded_123"}));

  Frames(0.1);  // the analytics log is written from the suite's thread
  std::ifstream log(root() / "analytics.jsonl");
  std::string line;
  // Each line is cut from its "name" key onward, so whatever the suite writes before it does not
  // affect the comparison. A line without that key would make substr throw.
  std::vector<std::string> logged;
  while (std::getline(log, line)) logged.push_back(line.substr(line.find("\"name\"")));
  EXPECT_EQ(logged, (std::vector<std::string>{R"("name":"LevelLoaded_07","params":{}})", R"("name":"LevelLoaded_10","params":{}})",
                                              R"("name":"Hint_03","params":{}})", R"("name":"LevelLoaded_123","params":{}})"}));
}

TEST_F(Bridge_, WithoutItsDependenciesTheSuiteNeverTakesTheQueuedEvents) {
  Restart();
  sdks->cloud().SetDependencyStatus(sdk::DependencyStatus::UnavailableOther);
  Bridge::Instance().SendEventLoadLevel(1);
  Frames(2);
  EXPECT_TRUE(Records("analytics").empty());
  // The event stays queued rather than being dropped: two seconds of frames leave its one entry in
  // place.
  EXPECT_EQ(Bridge::Instance().LogEventFirebaseOnMainThread->Size(), 1u);
}

TEST_F(Bridge_, LinksOpenOnlyOverHttpAndHttps) {
  // Replaces the settings copied by SetUp, and does so before Restart() builds the world that uses
  // them.
  WriteAsset("ServicesSettings.json", R"json({"rateUrl": "https://play.google.com/store/apps/details?id=x",
    "termsOfServiceUrl": "http://kestrel.games/terms", "privacyPolicyUrl": "javascript:alert(1)"})json");
  Restart();
  Bridge& bridge = Bridge::Instance();
  bridge.OpenRate();
  bridge.TermsOfService();
  bridge.PrivacyPolicy();
  auto urls = Records("url");
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0].Get("url"), "https://play.google.com/store/apps/details?id=x");
  EXPECT_EQ(urls[1].Get("url"), "http://kestrel.games/terms");
  EXPECT_EQ(Count(LogLevel::Warning, "refused to open the link \"javascript:alert(1)\""), 1u);
}

TEST_F(Bridge_, AdCallsAreLoggedAndForwardedToTheFacade) {
  Restart();
  Bridge& bridge = Bridge::Instance();
  // The mediation back-end, chosen until remote configuration says otherwise, answers a frame later.
  bridge.ShowInterstitialAd(true);
  Frames(0.02);
  // Captured by reference and expected to stay false: a rewarded ad that is not ready must not run
  // the reward callback.
  bool rewarded = false;
  bridge.ShowRewardedAd([&] { rewarded = true; });
  Frames(0.02);
  bridge.ShowBannerAd();
  bridge.HideBannerAd();
  Frames(0.02);
  EXPECT_TRUE(InOrder({"Show Interstitial Ad", "Interstitial ad is not ready yet.", "Show Rewarded Ad",
                       "Rewarded ad is not ready yet.", "Show Banner Ad", "Hide Banner Ad"}));
  EXPECT_FALSE(rewarded);
  EXPECT_FALSE(kestrel::AdsManager::Instance()->isUseAdmobNetwork);
  int requests = 0;
  // The comparison adds 1 for each "request" record and 0 for other actions, so four ad calls must
  // total three requests.
  for (auto& r : Records("ad")) requests += r.Get("action") == "request";
  EXPECT_EQ(requests, 3);
}

// Two digits is a minimum width: 7 is padded to "07", while 123 keeps all three. The function is
// static, so no world is started.
TEST_F(Bridge_, TwoDigitLevelNames) {
  struct Case {
    int level;
    const char* text;
  } cases[] = {{0, "00"}, {7, "07"}, {10, "10"}, {50, "50"}, {123, "123"}};
  for (const Case& c : cases) EXPECT_EQ(Bridge::TwoDigits(c.level), c.text);
}

TEST_F(Bridge_, ServicesAreOnePerRunAndRefusedOnceTornDown) {
  Restart();
  ServicesManager* services = ServicesManager::Instance();
  EXPECT_EQ(ServicesManager::Instance(), services);
  EXPECT_EQ(world->FindObjectsOfType<ServicesManager>().size(), 1u);
  // A second component of the type destroys its own object.
  GameObject* extra = world->CreateGameObject("Extra");
  extra->AddComponent<ServicesManager>();
  Frames(0.05);
  EXPECT_EQ(world->Find("Extra"), nullptr);
  EXPECT_EQ(ServicesManager::Instance(), services);

  kestrel::AdsManager* ads = kestrel::AdsManager::Instance();
  Bridge* bridge = &Bridge::Instance();
  // Both pointers were fetched beforehand and dangle once their objects are destroyed, so later
  // checks go through Instance() again.
  world->DestroyImmediate(ads->gameObject());
  world->DestroyImmediate(bridge->gameObject());
  EXPECT_EQ(kestrel::AdsManager::Instance(), nullptr);
  EXPECT_EQ(Count(LogLevel::Warning, "[Singleton] Instance 'KESTREL.AdsManager' already destroyed on application quit. "
                                     "Won't create again - returning null."), 1u);
  size_t adsBefore = Records("ad").size();
  // Instance() returns a reference here and cannot answer null as AdsManager does, so it logs an
  // error and hands out an object whose calls have no effect.
  Bridge& inert = Bridge::Instance();
  EXPECT_EQ(Count(LogLevel::Error, "[Singleton] Instance 'Bridge' already destroyed on application quit."), 1u);
  inert.ShowInterstitialAd(false);  // goes nowhere
  inert.SendEventLoadLevel(3);
  EXPECT_EQ(Records("ad").size(), adsBefore);
  EXPECT_EQ(inert.LogEventFirebaseOnMainThread->Size(), 0u);
  Restart();  // a new run starts every type afresh
  EXPECT_NE(kestrel::AdsManager::Instance(), nullptr);
}

}  // namespace
}  // namespace tickle
