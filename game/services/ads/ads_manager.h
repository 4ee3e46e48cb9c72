// The ads facade (KESTREL.AdsManager) and its two back-ends: KESTREL.Admob.AdsManager (the direct
// ad network) and KESTREL.MAX.AdsManager (the mediation platform), both on the development
// back-end for now. The facade routes every request to the back-end `isUseAdmobNetwork` chooses.
#pragma once

#include <functional>

#include "game/services/ads/dev_ad_backend.h"
#include "game/services/singleton_services.h"

namespace tickle::kestrel {

namespace admob {
class AdsManager : public SingletonServices<AdsManager, DevAdBackend> {
 public:
  static constexpr const char* kFullName = "KESTREL.Admob.AdsManager";
  static constexpr const char* kObjectName = "AdsManager";
  void Awake() override;
  void OnDestroy() override { DestroyService(); }
};
}  // namespace admob

namespace max {
class AdsManager : public SingletonServices<AdsManager, DevAdBackend> {
 public:
  static constexpr const char* kFullName = "KESTREL.MAX.AdsManager";
  static constexpr const char* kObjectName = "AdsManager";
  void Awake() override;
  void OnDestroy() override { DestroyService(); }
};
}  // namespace max

class AdsManager : public SingletonServices<AdsManager> {
 public:
  static constexpr const char* kFullName = "KESTREL.AdsManager";
  static constexpr const char* kObjectName = "AdsManager";

  bool isUseAdmobNetwork = false;

  /// Both back-ends (created if need be) take the interval.
  void SetAdDuration(int adDuration);
  /// Chooses the back-end and has it load its ads.
  void LoadAds(bool useAdmob);
  void ShowBannerAd();
  void HideBannerAd();
  void ShowInterstitialAd(bool ignoreAdDuration);
  void ShowRewardedAd(std::function<void()> completedAction);

  /// The chosen back-end, null during quit.
  DevAdBackend* Chosen() const;
};

}  // namespace tickle::kestrel
