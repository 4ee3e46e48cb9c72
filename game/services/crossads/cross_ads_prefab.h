// CrossAdsPrefab: the component on the cross-promotion panel's template ("CrossAds/CrossAds"):
// the name label, the framed video view, the promo content root, the pop-in curve and the tap
// action the manager binds. The template's button calls ClickCrossAds.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/animation_curve.h"

namespace tickle {

class Button;
class GameObject;
class Text;

class CrossAdsPrefab : public Component {
 public:
  Ref<Text> textGameName;
  Ref<GameObject> viewFrame;
  Ref<GameObject> objCrossAds;
  AnimationCurve curveIn = AnimationCurve::EaseInOut(0, 0, 1, 1);
  /// The tap target ("CrossAdsPanel").
  Ref<Button> button;
  std::function<void()> OnClickCross;

  void Awake() override;
  void ClickCrossAds();
};

}  // namespace tickle
