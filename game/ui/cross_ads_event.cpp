/*
 * Passes the container and its scale to the shared Bridge, which does the showing and hiding; the
 * component keeps no record of whether the panel is visible.
 */
#include "game/ui/cross_ads_event.h"

#include "engine/io/registry.h"
#include "engine/ui/rect_transform.h"
#include "game/services/bridge.h"

namespace tickle {

TICKLE_COMPONENT(CrossAdsEvent) {
  r.Field("container", &CrossAdsEvent::container);
  r.Field("sacle", &CrossAdsEvent::sacle);
}

RectTransform* CrossAdsEvent::containerRect() const { return container.get(); }

void CrossAdsEvent::ShowCrossAds() { Bridge::Instance().ShowCrossAds(container.get(), sacle, kShowDelay); }

void CrossAdsEvent::HideCrossAds() { Bridge::Instance().HideCrossAds(container.get()); }

}  // namespace tickle
