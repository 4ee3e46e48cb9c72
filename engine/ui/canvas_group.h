// CanvasGroup: fades a UI subtree and switches its interaction and ray blocking as one.
// Groups nest: alphas multiply and the switches combine with AND up to the first group that
// ignores its parents.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/io/registered.h"

namespace tickle {

class GameObject;

class CanvasGroup : public Component {
 public:
  /// Opacity of everything under this object, 0..1 (values outside are clamped).
  float alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = Mathf::Clamp01(a); }
  /// When false, buttons below are not interactable.
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  /// When false, graphics below are not hit by pointer rays.
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
  /// When true, groups above this one do not affect this subtree.
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

  /// Product of the alphas of the enabled groups on `go` and its ancestors.
  static float EffectiveAlpha(const GameObject& go);
  /// Whether every enabled group on `go` and its ancestors is interactable.
  static bool EffectiveInteractable(const GameObject& go);
  /// Whether every enabled group on `go` and its ancestors blocks raycasts.
  static bool EffectiveBlocksRaycasts(const GameObject& go);

  const char* TypeName() const override { return "CanvasGroup"; }

 private:
  TICKLE_REGISTERED(CanvasGroup);
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace tickle
