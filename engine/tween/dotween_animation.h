// DOTweenAnimation: a tween described by serialized fields (what to animate, to which value, how
// long, ease, loops, id) and built when the component awakes. Its tween targets the game object,
// so it is found by DOTween::Restart(gameObject, id) and the By-id controls below.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace tickle {

class DOTweenAnimation : public Component {
 public:
  /// What is animated. Move and LocalMove tween the position (the anchored position on UI
  /// elements, when the UI tweens are linked); Rotate/LocalRotate go to endValueV3 as Euler
  /// angles; Scale goes to endValueV3 (endValueFloat on all axes with optionalBool0); Fade goes
  /// to the alpha endValueFloat and Color to endValueColor (UI canvas groups and graphics, when
  /// the UI tweens are linked).
  enum class AnimationType { None, Move, LocalMove, Rotate, LocalRotate, Scale, Color, Fade };

  /// Builds the tween for one animation on objects another module knows about (UI rectangles,
  /// canvas groups, graphics). Returns an empty handle when it does not handle this case, and
  /// the next builder (then the built-in transform tweens) is tried.
  using Builder = std::function<Tween(DOTweenAnimation& animation, GameObject& target)>;
  /// Adds a builder; builders are asked in the order they were added. Static initialization or
  /// main thread only.
  static void AddBuilder(Builder builder);

  // ---- Serialized fields ----
  AnimationType animationType = AnimationType::None;
  /// Animate another object instead of this one (targetIsSelf false).
  bool targetIsSelf = true;
  Ref<GameObject> targetGO;
  /// Seconds of one loop, and seconds waited before the first.
  float duration = 1;
  float delay = 0;
  /// Ease::Custom uses easeCurve.
  Ease easeType = Ease::OutQuad;
  AnimationCurve easeCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
  /// Loop count (-1 endless) and how loops follow each other.
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  /// String id for the By-id controls; empty for none.
  std::string id;
  /// The end value is an offset from the current value.
  bool isRelative = false;
  /// Jump to the end value when built and tween back to the current value.
  bool isFrom = false;
  /// Run on unscaled time.
  bool isIndependentUpdate = false;
  /// Play at once when built (else it waits paused for DOPlay/DORestart).
  bool autoPlay = true;
  /// Kill the tween when it completes (it can then not be restarted).
  bool autoKill = true;
  float endValueFloat = 0;
  Vector3 endValueV3;
  Vector2 endValueV2;
  Color endValueColor = Color::White();
  /// Scale: uniform scale to endValueFloat.
  bool optionalBool0 = false;
  RotateMode optionalRotationMode = RotateMode::Fast;

  /// The current tween; dead before it is built and after it is killed.
  Tween tween() const { return tween_; }
  /// Builds the tween now (killing any earlier one). Unsupported set-ups log a "[tween]" error
  /// naming the object and leave no tween.
  void CreateTween();

  // ---- Controls of this component's tween ----
  void DOPlay();
  void DOPause();
  void DOTogglePause();
  void DORestart();
  void DORewind();
  void DOComplete();
  void DOKill();
  // ---- Controls of the tweens of this object (all tweens targeting it) with a string id ----
  void DOPlayById(std::string_view id);
  void DORestartById(std::string_view id);
  void DOPauseAllById(std::string_view id);
  void DOKillById(std::string_view id);
  // ---- The same over every tween of the world with that id, whatever its target ----
  void DOPlayAllById(std::string_view id);
  void DORestartAllById(std::string_view id);
  void DOKillAllById(std::string_view id);

  void Awake() override;
  void OnDestroy() override;
  const char* TypeName() const override { return "DOTweenAnimation"; }

 private:
  GameObject* TargetObject() const;
  Tween BuildTransformTween(GameObject& target);
  Tween tween_;
};

}  // namespace tickle
