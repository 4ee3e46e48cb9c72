#include "game/services/ads/ads_manager.h"

namespace tickle::kestrel {

void admob::AdsManager::Awake() {
  if (!AwakeService()) return;
  movesIntervalOnShow_ = true;
  StartBackend(AdmobSettings::Settings(), true);
}

void max::AdsManager::Awake() {
  if (!AwakeService()) return;
  movesIntervalOnShow_ = false;
  StartBackend(MaxSettings::Settings(), false);
}

DevAdBackend* AdsManager::Chosen() const {
  if (isUseAdmobNetwork) return admob::AdsManager::Instance();
  return max::AdsManager::Instance();
}

void AdsManager::SetAdDuration(int adDuration) {
  if (auto* a = admob::AdsManager::Instance()) a->adDuration = adDuration;
  if (auto* m = max::AdsManager::Instance()) m->adDuration = adDuration;
}

void AdsManager::LoadAds(bool useAdmob) {
  isUseAdmobNetwork = useAdmob;
  if (DevAdBackend* b = Chosen()) b->LoadAds();
}

void AdsManager::ShowBannerAd() {
  if (DevAdBackend* b = Chosen()) b->ShowBannerAd();
}

void AdsManager::HideBannerAd() {
  if (DevAdBackend* b = Chosen()) b->HideBannerAd();
}

void AdsManager::ShowInterstitialAd(bool ignoreAdDuration) {
  if (DevAdBackend* b = Chosen()) b->ShowInterstitialAd(ignoreAdDuration);
}

void AdsManager::ShowRewardedAd(std::function<void()> completedAction) {
  if (DevAdBackend* b = Chosen()) b->ShowRewardedAd(std::move(completedAction));
}

}  // namespace tickle::kestrel
