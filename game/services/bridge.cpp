/*
 * Gives the game one entry point for ads, the rating and policy pages, cross ads and analytics,
 * forwarding each call to the service or SDK behind it. Instance() yields the registered bridge
 * or, when there is none, an inert one whose calls reach no service. Ad calls are forwarded at
 * once, while event calls are queued and run from Update: the queue of SendEventToAdjust is
 * drained on each pass, and that of SendEventToFirebase waits until Firebase is ready.
 */
#include "game/services/bridge.h"

#include "engine/platform/url_opener.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/services/ads/ads_manager.h"
#include "game/services/crossads/cross_ads_manager.h"
#include "game/services/services_manager.h"
#include "game/services/services_settings.h"
#include "game/services/singleton_services.h"
#include "sdk/attribution.h"
#include "sdk/cloud_suite.h"
#include "sdk/sdk_registry.h"

namespace tickle {

Bridge& Bridge::Instance() {
  if (Bridge* b = detail::ServiceSlot<Bridge>::Lookup(LogLevel::Error)) return *b;
  // Never registered and never freed: calls made during shutdown land here and do nothing.
  static Bridge* inert = [] {
    auto* b = new Bridge;
    b->inert_ = true;
    return b;
  }();
  return *inert;
}

void Bridge::Awake() {
  if (!detail::ServiceSlot<Bridge>::Register(this)) return;
  const ServicesSettings& s = ServicesSettings::Settings();
  rateUrl = s.rateUrl;
  termsOfServiceUrl = s.termsOfServiceUrl;
  privacyPolicyUrl = s.privacyPolicyUrl;
}

void Bridge::OnApplicationQuit() {
  ExecuteOnMainThread->Close();
  LogEventFirebaseOnMainThread->Close();
}

void Bridge::OnDestroy() {
  if (detail::ServiceSlot<Bridge>::instance != this) return;  // a duplicate leaves the bridge alone
  // Closes the queues here as well, for a bridge that is destroyed without an application quit.
  OnApplicationQuit();
  detail::ServiceSlot<Bridge>::Unregister(this);
}

void Bridge::Update() {
  // The analytics queue below runs one action at a time so that readiness is checked before each;
  // events sent too early stay queued for a later frame.
  ExecuteOnMainThread->DrainAll();
  while (!LogEventFirebaseOnMainThread->Empty() && IsFirebaseReady()) LogEventFirebaseOnMainThread->RunOne();
}

bool Bridge::IsFirebaseReady() {
  if (inert_) return false;
  ServicesManager* services = ServicesManager::Instance();
  return services && services->IsFirebaseInitialized();
}

void Bridge::OpenRate() {
  if (!inert_) UrlOpener::Open(rateUrl);
}
void Bridge::TermsOfService() {
  if (!inert_) UrlOpener::Open(termsOfServiceUrl);
}
void Bridge::PrivacyPolicy() {
  if (!inert_) UrlOpener::Open(privacyPolicyUrl);
}

void Bridge::ShowBannerAd() {
  Log::Info("Show Banner Ad");
  if (auto* ads = inert_ ? nullptr : kestrel::AdsManager::Instance()) ads->ShowBannerAd();
}

void Bridge::HideBannerAd() {
  Log::Info("Hide Banner Ad");
  if (auto* ads = inert_ ? nullptr : kestrel::AdsManager::Instance()) ads->HideBannerAd();
}

void Bridge::ShowInterstitialAd(bool ignoreAdDuration) {
  Log::Info("Show Interstitial Ad");
  if (auto* ads = inert_ ? nullptr : kestrel::AdsManager::Instance()) ads->ShowInterstitialAd(ignoreAdDuration);
}

void Bridge::ShowRewardedAd(std::function<void()> OnCompleted) {
  Log::Info("Show Rewarded Ad");
  if (auto* ads = inert_ ? nullptr : kestrel::AdsManager::Instance()) ads->ShowRewardedAd(std::move(OnCompleted));
}

void Bridge::ShowCrossAds(RectTransform* container, float scale, float delayShow) {
  if (inert_ || !container) return;
  container->transform()->SetLocalScale({scale, scale, scale});
  // Destroyed immediately, so the placeholder is gone before ShowCrossAds receives the container.
  if (Image* placeholder = container->gameObject()->GetComponent<Image>()) world().DestroyImmediate(placeholder);
  if (CrossAdsManager* cross = CrossAdsManager::Instance()) cross->ShowCrossAds(container, delayShow);
}

void Bridge::HideCrossAds(RectTransform* /*container*/) {
  if (inert_) return;
  if (CrossAdsManager* cross = CrossAdsManager::Instance()) cross->HideCrossAds();
}

std::string Bridge::TwoDigits(int n) {
  std::string s = std::to_string(n);
  // Pads only 0 to 9: 7 gives "07", while 12, 123 and -3 stay as they are.
  if (n >= 0 && n < 10) s.insert(s.begin(), '0');
  return s;
}

void Bridge::SendEventToFirebase(const std::string& eventName) {
  if (inert_) return;
  // The name is captured by value because the action runs after this call has returned.
  LogEventFirebaseOnMainThread->Enqueue([eventName] {
    // The SDK is looked up when the action runs, not when it is queued; without one the name still
    // goes to the log.
    if (sdk::CloudSuite* cloud = sdk::Installed().cloud) cloud->analytics().LogEvent(eventName);
    Log::Info(eventName);
  });
}

void Bridge::SendEventToAdjust(const std::string& eventToken) {
  if (inert_) return;
  // Uses the general queue, so these events do not wait for Firebase.
  ExecuteOnMainThread->Enqueue([eventToken] {
    if (sdk::Attribution* a = sdk::Installed().attribution) a->TrackEvent(eventToken);
  });
}

void Bridge::SendEventLoadLevel(int lv) {
  std::string s = TwoDigits(lv);
  Log::Info("Load Level " + s);
  SendEventToFirebase("LevelLoaded_" + s);
}

void Bridge::SendEventShowHint(int lv) {
  std::string s = TwoDigits(lv);
  Log::Info("Hint Level " + s);
  SendEventToFirebase("Hint_" + s);
}

}  // namespace tickle
