// CrossAdsEvent: sits next to a container of the cross-promotion panel (the main menu, the level
// list's footer, the win and lose popups). Showing scales the container to `sacle` and moves the
// one panel into it; its video pops in half a second later. Hiding hides the panel wherever it is.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/io/registered.h"

namespace tickle {

class RectTransform;

class CrossAdsEvent : public Component {
 public:
  static constexpr float kShowDelay = 0.5f;

  void ShowCrossAds();
  void HideCrossAds();
  RectTransform* containerRect() const;

 private:
  TICKLE_REGISTERED(CrossAdsEvent);
  Ref<RectTransform> container;
  float sacle = 1;
};

}  // namespace tickle
