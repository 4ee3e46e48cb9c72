// DevAdBackend: the development ad back-end that stands behind both back-ends of the facade until
// the real ad SDKs are wired. Ads "load" at once and answer as told (ready, fail, noreward per
// format); a shown ad is a full-screen "Ad" page with a CloseAdButton; a rewarded page earns its
// reward after 5 s of game time, and closing it earlier abandons it. Writes the "ad" records.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/services/action_queue.h"
#include "game/services/ads/ad_settings.h"

namespace tickle {
class GameObject;
}

namespace tickle::kestrel {

enum class DevAdAnswer { Ready, Fail, NoReward };

class DevAdBackend : public Component {
 public:
  static constexpr float kRewardSeconds = 5;

  int adDuration = 30;
  float lastTimeShowAd = 0;
  bool isInitialized = false;
  std::shared_ptr<ActionQueue> ExecuteOnMainThread = ActionQueue::Make("AdsManager.ExecuteOnMainThread");

  bool IsInitialized() const { return isInitialized; }
  void LoadAds();
  void ShowBannerAd();
  void HideBannerAd();
  bool IsInterstitialAdReady() const;
  void ShowInterstitialAd(bool ignoreAdDuration);
  bool IsRewardedAdReady() const;
  void ShowRewardedAd(std::function<void()> completed);
  void ShowAppOpenAd();

  /// How every dev back-end answers FORMAT ("interstitial", "rewarded", "banner", "appopen").
  static void SetAnswer(const std::string& format, DevAdAnswer answer);
  static DevAdAnswer Answer(const std::string& format);
  /// Back to "ready" for every format (a new run).
  static void ResetAnswers();

  /// The open ad page's close button was pressed.
  void CloseAd();
  /// Main thread, from the page: the rewarded page was shown long enough.
  void EarnReward();
  bool IsShowing() const { return page_.get() != nullptr; }

  void Update() override;
  void OnApplicationQuit() override { ExecuteOnMainThread->Close(); }

 protected:
  /// Creation work shared by both back-ends: the settings and the interval clock.
  void StartBackend(const AdUnits& units, bool useAdmobFlagForAppOpen);
  /// Direct network: the interval also moves when an ad is shown and when a reward is earned.
  bool movesIntervalOnShow_ = true;

 private:
  void Record(const std::string& format, const char* action, const char* result = nullptr) const;
  void OpenPage(const std::string& format);

  const AdUnits* units_ = nullptr;
  bool appOpenWhenAdmob_ = true;
  bool loaded_ = false;
  bool bannerShown_ = false;
  Ref<GameObject> page_;
  std::string pageFormat_;
  float pageOpenedAt_ = 0;
  bool rewardEarned_ = false;
  std::function<void()> completed_;
};

}  // namespace tickle::kestrel
