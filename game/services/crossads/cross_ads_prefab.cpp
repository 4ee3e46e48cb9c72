/*
 * Turns a press of the panel's button into a call of the action bound from outside, which can be
 * replaced at run time because ClickCrossAds reads it at the press.
 */
#include "game/services/crossads/cross_ads_prefab.h"

#include "engine/io/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace tickle {

TICKLE_COMPONENT(CrossAdsPrefab) {
  r.Field("textGameName", &CrossAdsPrefab::textGameName);
  r.Field("viewFrame", &CrossAdsPrefab::viewFrame);
  r.Field("objCrossAds", &CrossAdsPrefab::objCrossAds);
  r.Field("curveIn", &CrossAdsPrefab::curveIn);
  r.Field("button", &CrossAdsPrefab::button);
}

void CrossAdsPrefab::Awake() {
  Ref<CrossAdsPrefab> self(this);
  if (Button* b = button.get()) b->onClick().AddListener([self] {
      if (CrossAdsPrefab* p = self.get()) p->ClickCrossAds();
    });
}

void CrossAdsPrefab::ClickCrossAds() {
  // Unset until the first ShowCrossAds that has a panel.
  if (OnClickCross) OnClickCross();
}

}  // namespace tickle
