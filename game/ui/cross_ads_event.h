// CrossAdsEvent: places the cross-promotion panel into a screen's container.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace tickle {

class RectTransform;

class CrossAdsEvent : public Component {
 public:
  /// Seconds between the panel moving in and its video showing.
  static constexpr float kShowDelay = 0.5f;

  Ref<RectTransform> container;
  /// The scale the container gets while the panel is in it.
  float sacle = 1;

  void ShowCrossAds();
  void HideCrossAds();
};

}  // namespace tickle
