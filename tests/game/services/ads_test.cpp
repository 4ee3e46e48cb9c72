// The ads facade and its two back-ends on the simulated ad SDKs: the interval, the choice of
// back-end, the reload and retry timers, rewards earned, abandoned and replaced, app-open ads and
// their expiry, the revenue reports, kinds switched off, and callbacks that come too late.
#include <gtest/gtest.h>

#include "engine/view/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_raycaster.h"
#include "game/services/ads/ads_manager.h"
#include "tests/game/services/services_fixture.h"

namespace tickle {
namespace {

using sdk::AdBehaviour;
using sdk::AdFormat;

// Drives the ads facade through simulated SDKs and judges the outcome by the pages on screen, the
// log and the `ad` records. Where a helper takes `admob`, true means the network back-end and
// false the mediation one, so a test can loop over both with the same steps.
class Ads_ : public test::ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    Restart();
  }
  // Looks the instance up on each call, so code that runs after a Restart() does not depend on a
  // pointer stored before it.
  kestrel::AdsManager& Facade() { return *kestrel::AdsManager::Instance(); }
  kestrel::AdBackend& Backend(bool admob) {
    if (admob) return *kestrel::admob::AdsManager::Instance();
    return *kestrel::max::AdsManager::Instance();
  }
  /// Both back-ends made and started; `admob` chosen and its ads loaded.
  void Load(bool admob) {
    // The order matters: the short run lets both back-ends start before one is chosen, and the
    // half second after LoadAds leaves time for the simulated ads to arrive. Tests that set a
    // latency of 0.5 s have to wait longer themselves.
    Facade().SetAdDuration(30);
    Frames(0.05);
    Facade().LoadAds(admob);
    Frames(0.5);
  }
  // Reads the current behaviour, changes it and writes it back, so the settings that `change`
  // leaves alone keep their values.
  void Answer(AdFormat f, std::function<void(AdBehaviour&)> change) {
    AdBehaviour b = sdks->ads().Get(f);
    change(b);
    sdks->ads().Set(f, b);
  }
  /// "format:action[:result]" of every `ad` record of `backend`, in order.
  std::vector<std::string> AdActions(const std::string& backend) const {
    std::vector<std::string> out;
    for (auto& r : Records("ad")) {
      if (r.Get("backend") != backend) continue;
      std::string s = r.Get("format");
      s.append(":").append(r.Get("action"));
      // The result is added only when there is one, which gives "rewarded:show" but
      // "rewarded:close:earned".
      if (std::string result = r.Get("result"); !result.empty()) s.append(":").append(result);
      out.push_back(s);
    }
    return out;
  }
  /// Game seconds of the `ad` records with this format and action.
  std::vector<double> Times(const std::string& format, const std::string& action) const {
    // Converts the frame number at 60 frames a second, so frame 90 becomes 1.5. The back-end is
    // not looked at: with both at work, their times would be mixed.
    std::vector<double> out;
    for (auto& r : Records("ad"))
      if (r.Get("format") == format && r.Get("action") == action) out.push_back(double(r.frame) / 60.0);
    return out;
  }
  // A full-screen page is recognised by its close button.
  bool PageOpen() const { return world->Find("CloseAdButton") != nullptr; }
  // Returns false when no page is up, so ASSERT_TRUE(CloseAd()) also proves that an ad was
  // showing. The 0.2 s after the click let the page go away, and they count towards a test's
  // timings.
  bool CloseAd() {
    GameObject* close = world->Find("CloseAdButton");
    if (!close) return false;
    close->GetComponent<Button>()->Click();
    Frames(0.2);
    return true;
  }
  static const char* Name(bool admob) { return admob ? "network" : "mediation"; }
};

TEST_F(Ads_, TheIntervalHoldsInterstitialsBackUnlessIgnored) {
  // With a 30 s interval, 29.9 s is refused and exactly 30.0 s is accepted, so the limit itself
  // counts as passed. The third case skips the check by request, and an interval of 0 never holds
  // an ad back.
  struct Case {
    int adDuration;
    double sinceLast;
    bool ignore;
    bool shows;
  } cases[] = {{30, 29.9, false, false}, {30, 30.0, false, true}, {30, 10.0, true, true}, {0, 0.0, false, true}};
  for (bool admob : {true, false}) {
    Restart();
    Load(admob);
    // At a time just above 130, taking off 30 gives about 100, where floats are spaced more
    // finely, so no bits are lost. Near the start, 0.5 - 30 would be rounded and the 30.0 case
    // could fall on the wrong side.
    Frames(130);  // from here on `lastTimeShowAd` below is exact in single precision
    kestrel::AdBackend& backend = Backend(admob);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(Name(admob)) + " " + std::to_string(c.sinceLast));
      backend.adDuration = c.adDuration;
      backend.lastTimeShowAd = world->time() - float(c.sinceLast);
      // The number of records before the call is the index of the first record that the call
      // writes.
      size_t before = Records("ad").size();
      Facade().ShowInterstitialAd(c.ignore);
      EXPECT_EQ(Records("ad")[before].Get("action"), "request");  // written before the interval check
      // Even with these 0.05 s added, the 29.9 s case stays below 30, so it cannot pass by
      // waiting.
      Frames(0.05);
      EXPECT_EQ(PageOpen(), c.shows);
      if (c.shows) {
        EXPECT_TRUE(CloseAd());
        Frames(0.3);  // the next interstitial loads
      }
    }
  }
}

// The interval runs from the close, not from the show. The refused request comes about 30.2 s
// after the ad was shown but just 29 s after `closedAt`, so counting from the show would let it
// through.
TEST_F(Ads_, AClosedInterstitialStartsTheIntervalAgain) {
  for (bool admob : {true, false}) {
    Restart();
    Load(admob);
    // This request does not ignore the interval, so 30 s are let pass first.
    Frames(30);
    Facade().ShowInterstitialAd(false);
    Frames(1);
    ASSERT_TRUE(CloseAd());
    const double closedAt = world->timeExact();
    Frames(0.5);
    size_t shows = Times("interstitial", "show").size();
    // Half a second has already gone since `closedAt`, so this runs about 28.5 s and lands on
    // 29.0.
    Frames(29.0 - (world->timeExact() - closedAt));
    Facade().ShowInterstitialAd(false);
    Frames(0.1);
    EXPECT_EQ(Times("interstitial", "show").size(), shows) << Name(admob);
    // 29.0 + 0.1 + 1.2 gives 30.3 s after `closedAt`, which is past the interval.
    Frames(1.2);
    Facade().ShowInterstitialAd(false);
    Frames(0.1);
    EXPECT_EQ(Times("interstitial", "show").size(), shows + 1) << Name(admob);
  }
}

// The duration goes to both back-ends whichever is chosen later, whereas loading is left to the
// chosen one. Both are initialized all the same, as the checks near the end show.
TEST_F(Ads_, SetAdDurationReachesBothBackEndsAndLoadAdsOnlyTheChosenOne) {
  Facade().SetAdDuration(45);
  EXPECT_EQ(kestrel::admob::AdsManager::Instance()->adDuration, 45);
  EXPECT_EQ(kestrel::max::AdsManager::Instance()->adDuration, 45);
  Frames(0.05);
  Facade().LoadAds(false);
  Frames(0.5);
  EXPECT_FALSE(kestrel::admob::AdsManager::Instance()->IsInterstitialAdReady());
  EXPECT_TRUE(kestrel::max::AdsManager::Instance()->IsInterstitialAdReady());
  EXPECT_TRUE(AdActions("network").empty());
  // Collected over the whole loop, because the interstitial's load record may come at any place
  // among those of the other kinds.
  bool interstitialLoaded = false;
  for (auto& r : Records("ad")) {
    EXPECT_EQ(r.Get("backend"), "mediation");
    interstitialLoaded |= r.Get("action") == "load" && r.Get("unit") == kestrel::MaxSettings::Settings().androidInterstitialAdUnitID;
  }
  EXPECT_TRUE(interstitialLoaded);
  // The ad inspector is off in the shipped settings: only the simulator is a test device.
  EXPECT_EQ(sdks->network().GetRequestConfiguration().testDeviceIds, std::vector<std::string>{sdk::network::kSimulatorId});
  EXPECT_FALSE(Has("Opening Ad inspector."));
  EXPECT_EQ(sdks->mediation().debuggerOpened(), 0);
  EXPECT_TRUE(kestrel::max::AdsManager::Instance()->IsInitialized());
  EXPECT_TRUE(kestrel::admob::AdsManager::Instance()->IsInitialized());
  EXPECT_TRUE(InOrder({"Adapter network.sim.DirectAdapter is Ready"}));
}

// On the first page the clock reads 4.8 s when no reward is expected and 5.2 s when it is. The
// second is closed after 2 s, and the third is kept for 5.5 s. The callbacks count their runs, so
// a reward paid twice would show as well.
TEST_F(Ads_, ARewardIsEarnedAfterFiveSecondsAbandonedWhenClosedEarlierAndReplacedByTheNextRequest) {
  for (bool admob : {true, false}) {
    SCOPED_TRACE(Name(admob));
    Restart();
    Load(admob);
    int first = 0, second = 0, third = 0;
    Facade().ShowRewardedAd([&] { ++first; });
    Frames(2);
    Facade().ShowInterstitialAd(true);  // one full-screen ad at a time
    Frames(2.8);
    // The interstitial asked for at 2 s has not opened a second page, although its request ignored
    // the interval.
    EXPECT_EQ(world->FindObjectsOfType<sdk::AdPage>().size(), 1u);
    auto actions = AdActions(Name(admob));
    EXPECT_NE(std::find(actions.begin(), actions.end(), "interstitial:fail:error"), actions.end());
    EXPECT_EQ(first, 0);
    Frames(0.4);
    // The reward runs while the page is still open; it does not wait for the close.
    EXPECT_EQ(first, 1);
    ASSERT_TRUE(CloseAd());
    Frames(0.5);  // a new rewarded ad loads
    Facade().ShowRewardedAd([&] { ++second; });
    Frames(2);
    ASSERT_TRUE(CloseAd());
    // Goes well past the five seconds, so an abandoned ad cannot pay out late.
    Frames(6);
    EXPECT_EQ(second, 0);
    Facade().ShowRewardedAd([&] { ++third; });
    Frames(5.5);
    ASSERT_TRUE(CloseAd());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);  // replaced: it never runs
    EXPECT_EQ(third, 1);
    // Load and paid records are left out so that the sequence holds just the steps of the three
    // requests: earned, abandoned, earned.
    std::vector<std::string> rewarded;
    for (auto& a : AdActions(Name(admob)))
      if (a.rfind("rewarded:", 0) == 0 && a != "rewarded:paid" && a != "rewarded:load") rewarded.push_back(a);
    EXPECT_EQ(rewarded, (std::vector<std::string>{"rewarded:request", "rewarded:show", "rewarded:reward:earned",
                                                  "rewarded:close:earned", "rewarded:request", "rewarded:show",
                                                  "rewarded:close:abandoned", "rewarded:request", "rewarded:show",
                                                  "rewarded:reward:earned", "rewarded:close:earned"}));
  }
}

TEST_F(Ads_, TheCloseButtonTakesATouchFromThePagesFirstFrame) {
  Load(true);
  bool ran = false;
  Facade().ShowRewardedAd([&] { ran = true; });
  // No frame has run since the request, so the page must have been built inside the call itself.
  GameObject* close = world->Find("CloseAdButton");
  ASSERT_NE(close, nullptr);  // the page is up as soon as the ad is shown
  // Sends a real touch through the input and the UI raycaster, unlike CloseAd(), which clicks the
  // button directly. It would fail if something covered the button or it did not accept touches
  // yet.
  Vector2 at = UiRaycaster::ScreenPointOf(*close->GetComponent<RectTransform>());
  // Press and release fall in two successive frames, which makes up one tap.
  world->input().Press(at);
  world->Frame();
  world->input().Release(at);
  world->Frame();
  EXPECT_FALSE(PageOpen());
  Frames(6);
  EXPECT_FALSE(ran);
  auto actions = AdActions("network");
  EXPECT_NE(std::find(actions.begin(), actions.end(), "rewarded:close:abandoned"), actions.end());
}

TEST_F(Ads_, ARequestWithNothingReadyEndsInTheNotReadyMessage) {
  Answer(AdFormat::Rewarded, [](AdBehaviour& b) { b.fill = AdBehaviour::Fill::NoFill; });
  Answer(AdFormat::Interstitial, [](AdBehaviour& b) { b.fill = AdBehaviour::Fill::Error; b.errorCode = 2; });
  for (bool admob : {true, false}) {
    SCOPED_TRACE(Name(admob));
    Restart();
    // Set after Restart() and before Load(), so the loads that Load() starts already get these
    // answers.
    Answer(AdFormat::Rewarded, [](AdBehaviour& b) { b.fill = AdBehaviour::Fill::NoFill; });
    Answer(AdFormat::Interstitial, [](AdBehaviour& b) { b.fill = AdBehaviour::Fill::Error; b.errorCode = 2; });
    Load(admob);
    bool ran = false;
    Facade().ShowRewardedAd([&] { ran = true; });
    // Ignoring the interval leaves the missing ad as the reason why no page opens.
    Facade().ShowInterstitialAd(true);
    Frames(0.1);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(PageOpen());
    EXPECT_EQ(Count(LogLevel::Error, "Rewarded ad is not ready yet."), 1u);
    EXPECT_EQ(Count(LogLevel::Error, "Interstitial ad is not ready yet."), 1u);
    // The failed loads are recorded with their own results: no_fill for the rewarded ad and error
    // for the interstitial.
    auto actions = AdActions(Name(admob));
    EXPECT_NE(std::find(actions.begin(), actions.end(), "rewarded:fail:no_fill"), actions.end());
    EXPECT_NE(std::find(actions.begin(), actions.end(), "interstitial:fail:error"), actions.end());
    if (admob) {
      EXPECT_TRUE(Has("Interstitial ad failed to load with error: Internal error."));
    }
  }
}

// LoadAds is never called here, so the result is not_ready: no load has been tried, let alone
// refused. The request is recorded before it fails.
TEST_F(Ads_, BeforeAnyChoiceRewardedRequestsReachTheMediationBackEnd) {
  bool ran = false;
  Facade().ShowRewardedAd([&] { ran = true; });
  Frames(0.2);
  EXPECT_FALSE(ran);
  EXPECT_EQ(Count(LogLevel::Error, "Rewarded ad is not ready yet."), 1u);
  EXPECT_EQ(AdActions("mediation"), (std::vector<std::string>{"rewarded:request", "rewarded:fail:not_ready"}));
}

TEST_F(Ads_, TheNetworkRetriesFailedInterstitialsAfterFiveTenFifteenFifteenSeconds) {
  // With no latency a retry fails as soon as it is sent, so the gap between two failures is the
  // retry delay itself.
  sdks->env().latencySeconds = 0;
  Answer(AdFormat::Interstitial, [](AdBehaviour& b) { b.fill = AdBehaviour::Fill::NoFill; });
  Load(true);
  // Failures are expected at about 0, 5, 15, 30 and 45 s, so 46 s are enough for the five that the
  // four gaps need.
  Frames(46);
  auto fails = Times("interstitial", "fail");
  ASSERT_GE(fails.size(), 5u);
  const double expected[] = {5, 10, 15, 15};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(fails[i + 1] - fails[i], expected[i], 0.05) << i;
  // A success starts the sequence again at 5.
  Answer(AdFormat::Interstitial, [](AdBehaviour& b) { b.fill = AdBehaviour::Fill::Ready; });
  // The wait under way is 15 s, so 16 s are sure to include the next attempt.
  Frames(16);
  ASSERT_TRUE(kestrel::admob::AdsManager::Instance()->IsInterstitialAdReady());
  EXPECT_EQ(kestrel::admob::AdsManager::Instance()->timeReloadInterstitial(), 0.0f);
  // This affects the next load; the ad that is already loaded can still be shown.
  Answer(AdFormat::Interstitial, [](AdBehaviour& b) { b.fill = AdBehaviour::Fill::NoFill; });
  Facade().ShowInterstitialAd(true);
  Frames(0.1);
  ASSERT_TRUE(CloseAd());  // the reload after the close fails...
  // Long enough for the 5 s retry, but too short for the one 10 s after it, so the last two
  // failures are the pair to compare.
  Frames(6);
  fails = Times("interstitial", "fail");
  EXPECT_NEAR(fails[fails.size() - 1] - fails[fails.size() - 2], 5, 0.05);  // ...and waits 5 s again
}

TEST_F(Ads_, TheMediationBackOffDoublesUpToSixtyFourSecondsAndResetsOnSuccess) {
  sdks->env().latencySeconds = 0;
  Answer(AdFormat::Interstitial, [](AdBehaviour& b) { b.fill = AdBehaviour::Fill::NoFill; });
  Answer(AdFormat::Rewarded, [](AdBehaviour& b) { b.fill = AdBehaviour::Fill::Error; b.errorCode = -1; });
  Load(false);
  // The delays add up to 2 + 4 + 8 + 16 + 32 + 64 + 64 = 190 s, so the eighth failure falls just
  // inside 191 s. Both formats keep their own sequence and must show the same gaps.
  Frames(191);
  for (const char* format : {"interstitial", "rewarded"}) {
    auto fails = Times(format, "fail");
    ASSERT_GE(fails.size(), 8u) << format;
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(fails[i + 1] - fails[i], expected[i], 0.05) << format << " " << i;
  }
  // Doubling would give 128 for a seventh attempt; the cap holds it at 64.
  EXPECT_EQ(kestrel::max::AdsManager::RetryDelay(7), 64.0f);
  Answer(AdFormat::Interstitial, [](AdBehaviour& b) { b.fill = AdBehaviour::Fill::Ready; });
  // One second more than the longest delay, so the pending retry is sent and succeeds.
  Frames(65);
  EXPECT_EQ(kestrel::max::AdsManager::Instance()->retryInterstitialAttempt, 0);
  Answer(AdFormat::Interstitial, [](AdBehaviour& b) { b.fill = AdBehaviour::Fill::NoFill; });
  Facade().ShowInterstitialAd(true);
  Frames(0.1);
  ASSERT_TRUE(CloseAd());
  // Covers the first retry after 2 s but not the next, 4 s later.
  Frames(3);
  auto fails = Times("interstitial", "fail");
  EXPECT_NEAR(fails[fails.size() - 1] - fails[fails.size() - 2], 2, 0.05);
}

// Pausing the world stands for going to the background, and resuming it for the return. An ad's
// age is measured on the wall clock, which the test moves by hours without running those hours as
// frames.
TEST_F(Ads_, AnAppOpenAdShowsOnReturnToTheForegroundUntilItIsFourHoursOld) {
  Load(true);
  world->SetPaused(true);
  Frames(0.1);
  world->SetPaused(false);
  Frames(0.1);
  EXPECT_TRUE(PageOpen());
  EXPECT_TRUE(InOrder({"App State is Background", "App State is Foreground"}));
  ASSERT_TRUE(CloseAd());
  Frames(0.3);  // the next app-open ad loads
  // The ad loaded a moment ago is now one minute short of four hours old and still counts as
  // fresh.
  sdks->clock().AddWallClockSeconds(4 * 3600 - 60);
  world->SetPaused(true);
  world->SetPaused(false);
  Frames(0.1);
  ASSERT_TRUE(CloseAd());
  Frames(0.3);
  // The replacement ad has now aged the full four hours, so the return to the foreground finds
  // nothing to show.
  sdks->clock().AddWallClockSeconds(4 * 3600);
  world->SetPaused(true);
  world->SetPaused(false);
  Frames(0.1);
  EXPECT_FALSE(PageOpen());
  EXPECT_EQ(Count(LogLevel::Error, "AppOpen ad is not ready yet."), 1u);
  // The first return and the one just under the limit; the expired ad adds no third show.
  EXPECT_EQ(Times("appopen", "show").size(), 2u);
}

TEST_F(Ads_, OnlyTheChosenBackEndShowsAppOpenAds) {
  for (bool admob : {true, false}) {
    SCOPED_TRACE(Name(admob));
    Restart();
    Load(admob);
    Frames(0.5);
    world->SetPaused(true);
    world->SetPaused(false);
    Frames(0.1);
    EXPECT_TRUE(PageOpen());
    // The page above could belong to either back-end, so the records of the one not chosen are
    // searched for a show.
    std::vector<std::string> other = AdActions(Name(!admob));
    EXPECT_EQ(std::count(other.begin(), other.end(), "appopen:show"), 0);
    ASSERT_TRUE(CloseAd());
  }
}

TEST_F(Ads_, PaidImpressionsAreReportedWithTheirExactAmounts) {
  // Amounts arrive in millionths: 1500000 becomes 1.5. The value passes through single precision,
  // where 1.5 is exact but 0.001234 is not, so 1234 prints with the long tail below. The reports
  // must carry that exact text.
  EXPECT_EQ(kestrel::admob::AdsManager::RevenueAmount(1500000), 1.5);
  EXPECT_EQ(kestrel::admob::AdsManager::AmountText(kestrel::admob::AdsManager::RevenueAmount(1234)),
            "0.0012339999666437507");
  EXPECT_NE(kestrel::admob::AdsManager::RevenueAmount(1234), 0.001234);
  // The network: an attribution record per paid impression.
  Answer(AdFormat::Interstitial, [](AdBehaviour& b) { b.paidMicros = 1500000; });
  Load(true);
  Facade().ShowInterstitialAd(true);
  Frames(0.5);
  EXPECT_TRUE(Has("Track Interstitial Ad Revenue: 1.5 - " +
                  Records("attribution").back().Get("network")));
  // The records are searched, not indexed, since other kinds, such as the banner, can report
  // revenue too.
  bool found = false;
  for (auto& r : Records("attribution"))
    if (r.Get("source") == "admob_sdk" && r.Get("currency") == "USD" &&
        r.Get("unit") == kestrel::AdmobSettings::Settings().androidInterstitialAdUnitID)
      found = true;
  EXPECT_TRUE(found);
  EXPECT_TRUE(Has("Track Banner Ad Revenue: 0.0012339999666437507 - Direct Network"));
  ASSERT_TRUE(CloseAd());

  // The mediation platform: "ad_impression" with its six parameters in order.
  Restart();
  // The event is read back from the analytics records below, so collection is switched on before
  // an ad is loaded.
  sdks->cloud().analytics().SetAnalyticsCollectionEnabled(true);
  Answer(AdFormat::Rewarded, [](AdBehaviour& b) { b.paidMicros = 2500; });
  Load(false);
  Facade().ShowRewardedAd([] {});
  Frames(0.5);
  const std::string unit = kestrel::MaxSettings::Settings().androidRewardedAdUnitID;
  std::string params;
  // Other formats may report impressions too, so the event is picked by its format; the latest
  // match is kept.
  for (auto& r : Records("analytics"))
    if (r.Get("name") == "ad_impression" && r.Get("params").find("REWARDED") != std::string::npos) params = r.Get("params");
  ASSERT_FALSE(params.empty());
  // The head and the tail are compared separately, which leaves the value of ad_source open while
  // the names and order of the six parameters stay fixed. 2500 millionths must appear as 0.0025.
  EXPECT_EQ(params.find("{\"ad_platform\":\"AppLovin\",\"ad_source\":\""), 0u) << params;
  EXPECT_NE(params.find("\",\"ad_unit_name\":\"" + unit + "\",\"ad_format\":\"REWARDED\",\"value\":0.0025,\"currency\":\"USD\"}"),
            std::string::npos)
      << params;
  // Impressions from the mediation side go to analytics alone; the attribution records belong to
  // the network's path.
  EXPECT_TRUE(Records("attribution").empty());
}

TEST_F(Ads_, AnEmptyAdUnitSwitchesItsKindOffInTheMediationBackEnd) {
  // The settings are written before Restart(), so the back-end starts with them.
  WriteAsset("MaxSettings.json", R"json({"maxSdkKey": "k", "androidBannerAdUnitID": "",
    "androidInterstitialAdUnitID": "inter-unit", "androidRewardedAdUnitID": "", "androidAppOpenAdUnitID": ""})json");
  Restart();
  Load(false);
  // The list is compared as a whole, so a load or failure of another kind would show up here.
  EXPECT_EQ(AdActions("mediation"), (std::vector<std::string>{"interstitial:load"}));
  EXPECT_EQ(world->Find("AdBanner"), nullptr);
  // A return to the foreground would normally offer an app-open ad; with that kind off, no page
  // may open.
  world->SetPaused(true);
  world->SetPaused(false);
  Facade().ShowRewardedAd([] {});
  Frames(0.2);
  EXPECT_EQ(Count(LogLevel::Error, "Rewarded ad is not ready yet."), 1u);
  EXPECT_FALSE(PageOpen());
}

TEST_F(Ads_, TheBannerStripKeepsItsHeightOffTheGame) {
  for (bool admob : {true, false}) {
    SCOPED_TRACE(Name(admob));
    Restart();
    Load(admob);
    Frames(0.2);
    GameObject* banner = world->Find("AdBanner");
    ASSERT_NE(banner, nullptr);
    // The game gives up exactly the banner's height at the bottom of the screen, and hiding the
    // banner gives it back.
    EXPECT_EQ(Screen::bottomInset(), sdk::AdBanner::AdaptiveHeight(Screen::width()));
    Facade().HideBannerAd();
    Frames(0.1);
    EXPECT_EQ(Screen::bottomInset(), 0);
  }
  // The loop ends with its banner hidden, so a new run brings one up for the checks on its
  // settings and on Stop().
  Restart();
  Load(false);
  Frames(0.2);
  const std::string unit = kestrel::MaxSettings::Settings().androidBannerAdUnitID;
  EXPECT_EQ(sdks->mediation().BannerExtraParameter(unit, "adaptive_banner"), "true");
  EXPECT_EQ(sdks->mediation().BannerBackground(unit).a, 1.0f);
  // The banner is still showing here. The inset belongs to the screen and not to a banner object,
  // so unless it is cleared on the way out, the next run would start with a strip missing.
  Stop();
  EXPECT_EQ(Screen::bottomInset(), 0);
}

TEST_F(Ads_, TheInspectorAndTheDebuggerOpenWhenSwitchedOn) {
  WriteAsset("AdmobSettings.json", R"json({"adInspectorTestDeviceId": "0123456789ABCDEF0123456789ABCDEF",
    "showAdInspector": true})json");
  WriteAsset("MaxSettings.json", R"json({"maxSdkKey": "k", "showMediationDebugger": true})json");
  Restart();
  // The two back-ends are chosen one after the other, so a single run covers the network's
  // inspector and the mediation debugger.
  Load(true);
  Facade().LoadAds(false);
  Frames(0.5);
  // The configured device is added after the simulator's own id and does not replace it.
  EXPECT_EQ(sdks->network().GetRequestConfiguration().testDeviceIds,
            (std::vector<std::string>{sdk::network::kSimulatorId, "0123456789ABCDEF0123456789ABCDEF"}));
  EXPECT_TRUE(InOrder({"Opening Ad inspector.", "Ad inspector opened successfully."}));
  EXPECT_EQ(sdks->mediation().debuggerOpened(), 1);
}

TEST_F(Ads_, LateAnswersForReplacedAdsAndQuittingWithLoadsUnderWayAreHarmless) {
  // Half a second of latency leaves time to act between a load and its answer. Load() alone is
  // then too short, hence the extra second.
  sdks->env().latencySeconds = 0.5;
  Load(true);
  Frames(1);
  auto* admob = kestrel::admob::AdsManager::Instance();
  // One interstitial is already loaded; this load and the one 0.1 s later overlap, so the second
  // replaces the first while its answer is still on the way.
  admob->LoadInterstitialAd();
  Frames(0.1);
  admob->LoadInterstitialAd();  // the first answer is stale when it comes
  Frames(1);
  // One record comes from Load() and one from the last request; the stale answer in between adds
  // none, otherwise there would be three.
  EXPECT_EQ(Times("interstitial", "load").size(), 2u);
  EXPECT_TRUE(admob->IsInterstitialAdReady());
  // Quit while every kind is loading and a rewarded page is up.
  int rewards = 0;
  Facade().ShowRewardedAd([&] { ++rewards; });
  admob->LoadAppOpenAd();
  Facade().LoadAds(false);
  // 0.1 s is shorter than the latency, so the loads just started are still pending when the game
  // stops.
  Frames(0.1);
  Stop();
  // The page was up for far less than five seconds, and quitting must not pay the reward.
  EXPECT_EQ(rewards, 0);
}

TEST_F(Ads_, TheMediationKeyNeverReachesTheLogOrTheTrace) {
  const std::string& key = kestrel::MaxSettings::Settings().maxSdkKey;
  // An empty key would be found at the start of every line, so the search below needs a real one.
  ASSERT_FALSE(key.empty());
  Load(false);
  Facade().ShowRewardedAd([] {});
  // Long enough to earn the reward, so the whole life of an ad, from load to close, is in the log
  // and trace being searched.
  Frames(6);
  CloseAd();
  // Proves that the SDK did receive the key, so its absence from the output means something.
  EXPECT_TRUE(sdks->mediation().hasSdkKey());
  // Log lines are searched for the key anywhere in the text; the trace fields below are compared
  // as whole values.
  for (auto& l : Lines()) EXPECT_EQ(l.msg.find(key), std::string::npos);
  for (auto& r : Records("ad"))
    for (auto& f : r.fields) EXPECT_NE(r.Get(f.key), key);
}

}  // namespace
}  // namespace tickle
