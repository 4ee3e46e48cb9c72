// The ads facade and the development back-end: the interstitial interval, the choice of
// back-end, the ad page and its reward.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "game/services/ads/ads_manager.h"
#include "tests/game/services/services_fixture.h"

namespace tickle {
namespace {

using kestrel::DevAdAnswer;
using kestrel::DevAdBackend;

class Ads_ : public test::ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    Restart();
  }
  std::vector<std::string> AdActions() const {
    std::vector<std::string> out;
    for (auto& r : Records("ad")) {
      std::string s = r.Get("format") + ":" + r.Get("action");
      if (!r.Get("result").empty()) s += ":" + r.Get("result");
      out.push_back(s);
    }
    return out;
  }
  bool CloseAd() {
    GameObject* close = world->Find("CloseAdButton");
    if (!close) return false;
    close->GetComponent<Button>()->Click();
    Frames(0.05);
    return true;
  }
};

TEST_F(Ads_, TheIntervalHoldsInterstitialsBackUnlessIgnored) {
  kestrel::AdsManager::Instance()->LoadAds(true);
  DevAdBackend* admob = kestrel::admob::AdsManager::Instance();
  struct Case {
    int adDuration;
    double now;
    bool ignore;
    bool shows;
  } cases[] = {{30, 129.9, false, false}, {30, 130.0, false, true}, {30, 110.0, true, true}, {0, 100.0, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    Frames(c.now - world->timeExact());
    admob->adDuration = c.adDuration;
    admob->lastTimeShowAd = float(world->timeExact()) - float(c.now - 100.0);
    size_t before = Records("ad").size();
    kestrel::AdsManager::Instance()->ShowInterstitialAd(c.ignore);
    auto ads = Records("ad");
    EXPECT_EQ(ads[before].Get("action"), "request");  // written before the interval check
    EXPECT_EQ(admob->IsShowing(), c.shows);
    if (c.shows) {
      EXPECT_TRUE(CloseAd());
    }
  }
}

TEST_F(Ads_, SetAdDurationReachesBothBackEndsAndLoadAdsOnlyTheChosenOne) {
  kestrel::AdsManager& facade = *kestrel::AdsManager::Instance();
  facade.SetAdDuration(45);
  EXPECT_EQ(kestrel::admob::AdsManager::Instance()->adDuration, 45);
  EXPECT_EQ(kestrel::max::AdsManager::Instance()->adDuration, 45);
  facade.LoadAds(false);
  EXPECT_FALSE(kestrel::admob::AdsManager::Instance()->IsInterstitialAdReady());
  EXPECT_TRUE(kestrel::max::AdsManager::Instance()->IsInterstitialAdReady());
  auto loads = Records("ad");
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads[0].Get("format"), "interstitial");
  EXPECT_EQ(loads[0].Get("unit"), kestrel::MaxSettings::Settings().androidInterstitialAdUnitID);
}

TEST_F(Ads_, ARewardedPageEarnsAfterFiveSecondsAndClosingEarlierAbandonsIt) {
  kestrel::AdsManager& facade = *kestrel::AdsManager::Instance();
  facade.LoadAds(true);
  int rewards = 0;
  facade.ShowRewardedAd([&] { ++rewards; });
  Frames(4.9);
  EXPECT_EQ(rewards, 0);
  Frames(0.2);
  EXPECT_EQ(rewards, 1);
  ASSERT_TRUE(CloseAd());
  facade.ShowRewardedAd([&] { ++rewards; });
  Frames(2);
  ASSERT_TRUE(CloseAd());
  Frames(5);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(AdActions(), (std::vector<std::string>{
                             "interstitial:load", "rewarded:load", "appopen:load", "rewarded:request", "rewarded:show",
                             "rewarded:reward:earned", "rewarded:close:earned", "rewarded:request", "rewarded:show",
                             "rewarded:close:abandoned"}));
  auto screens = Records("screen");
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(screens[0].Get("name"), "Ad");
  EXPECT_EQ(screens[0].Get("format"), "rewarded");
}

TEST_F(Ads_, ScriptedAnswersFailOrWithholdTheReward) {
  DevAdBackend::SetAnswer("rewarded", DevAdAnswer::NoReward);
  DevAdBackend::SetAnswer("interstitial", DevAdAnswer::Fail);
  kestrel::AdsManager& facade = *kestrel::AdsManager::Instance();
  facade.LoadAds(false);
  int rewards = 0;
  facade.ShowRewardedAd([&] { ++rewards; });
  Frames(6);
  ASSERT_TRUE(CloseAd());
  facade.ShowInterstitialAd(true);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(AdActions(), (std::vector<std::string>{"interstitial:fail:no_fill", "rewarded:load", "appopen:load",
                                                   "rewarded:request", "rewarded:show", "rewarded:close:abandoned",
                                                   "interstitial:request", "interstitial:fail:not_ready"}));
  EXPECT_TRUE(InOrder({"Interstitial ad is not ready yet."}));
}

TEST_F(Ads_, TheMediationKeyNeverReachesTheLogOrTheTrace) {
  const std::string& key = kestrel::MaxSettings::Settings().maxSdkKey;
  ASSERT_FALSE(key.empty());
  kestrel::AdsManager::Instance()->LoadAds(false);
  kestrel::AdsManager::Instance()->ShowRewardedAd([] {});
  Frames(6);
  CloseAd();
  for (auto& l : Lines()) EXPECT_EQ(l.msg.find(key), std::string::npos);
  for (auto& r : Records("ad"))
    for (auto& f : r.fields) EXPECT_NE(r.Get(f.key), key);
}

}  // namespace
}  // namespace tickle
