// The ads facade (KESTREL.AdsManager): it routes every ad request of the bridge to the back-end
// that remote configuration chose, KESTREL.Admob.AdsManager (the direct ad network) when
// `isUseAdmobNetwork` is true, else KESTREL.MAX.AdsManager (the mediation platform).
#pragma once

#include <functional>

#include "game/services/ads/admob_ads_manager.h"
#include "game/services/ads/max_ads_manager.h"
#include "game/services/singleton_services.h"

namespace tickle::kestrel {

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
  AdBackend* Chosen() const;
};

}  // namespace tickle::kestrel
