/*
 * Forwards each ad call to the back-end that Chosen() picks from the flag LoadAds stores; when
 * that back-end is null the call is dropped, along with its callback. Until the flag is set, its
 * false default routes calls to the mediation back-end.
 */
#include "game/services/ads/ads_manager.h"

namespace tickle::kestrel {

AdBackend* AdsManager::Chosen() const {
  if (isUseAdmobNetwork) return admob::AdsManager::Instance();
  return max::AdsManager::Instance();
}

void AdsManager::SetAdDuration(int adDuration) {
  if (auto* a = admob::AdsManager::Instance()) a->adDuration = adDuration;
  if (auto* m = max::AdsManager::Instance()) m->adDuration = adDuration;
}

void AdsManager::LoadAds(bool useAdmob) {
  // Stored first, because Chosen() reads it on the next line.
  isUseAdmobNetwork = useAdmob;
  if (AdBackend* b = Chosen()) b->LoadAds();
}

void AdsManager::ShowBannerAd() {
  if (AdBackend* b = Chosen()) b->ShowBannerAd();
}

void AdsManager::HideBannerAd() {
  if (AdBackend* b = Chosen()) b->HideBannerAd();
}

void AdsManager::ShowInterstitialAd(bool ignoreAdDuration) {
  if (AdBackend* b = Chosen()) b->ShowInterstitialAd(ignoreAdDuration);
}

void AdsManager::ShowRewardedAd(std::function<void()> completedAction) {
  if (AdBackend* b = Chosen()) b->ShowRewardedAd(std::move(completedAction));
}

}  // namespace tickle::kestrel
