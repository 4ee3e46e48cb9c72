// Bridge: the one door from game and UI code to everything outside the game: the store and legal
// links, the four ad operations (to the ads facade), the cross-promotion panel, and the analytics
// events of level starts and hints, held until the cloud suite is ready. Main thread, except the
// two queues, which any thread may fill.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "game/services/action_queue.h"

namespace tickle {

class RectTransform;

class Bridge : public Component {
 public:
  static constexpr const char* kFullName = "Bridge";
  static constexpr const char* kObjectName = "Bridge";

  /// The bridge, found or created on first use. Once the app is quitting (or with no world) the
  /// lookup logs its error and hands back an inert bridge whose calls go nowhere.
  static Bridge& Instance();

  /// General work for the main thread; drained completely every frame.
  std::shared_ptr<ActionQueue> ExecuteOnMainThread = ActionQueue::Make("Bridge.ExecuteOnMainThread");
  /// Analytics sends; drained only while the cloud suite is ready.
  std::shared_ptr<ActionQueue> LogEventFirebaseOnMainThread = ActionQueue::Make("Bridge.LogEventFirebaseOnMainThread");
  std::string rateUrl;
  std::string termsOfServiceUrl;
  std::string privacyPolicyUrl;

  void Awake() override;
  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  bool IsFirebaseReady();
  void OpenRate();
  void TermsOfService();
  void PrivacyPolicy();
  void ShowBannerAd();
  void HideBannerAd();
  void ShowInterstitialAd(bool ignoreAdDuration);
  /// `OnCompleted` runs only when the viewer earns the reward.
  void ShowRewardedAd(std::function<void()> OnCompleted);
  void ShowCrossAds(RectTransform* container, float scale, float delayShow);
  void HideCrossAds(RectTransform* container);
  /// Analytics event "LevelLoaded_" + the level in two digits.
  void SendEventLoadLevel(int lv);
  /// Analytics event "Hint_" + the level in two digits.
  void SendEventShowHint(int lv);

  /// "07" for 7, "10" for 10, "123" for 123.
  static std::string TwoDigits(int n);

 private:
  void SendEventToFirebase(const std::string& eventName);
  void SendEventToAdjust(const std::string& eventToken);
  bool inert_ = false;
};

}  // namespace tickle
