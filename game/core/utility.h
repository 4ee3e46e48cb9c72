// Utility: the deferred action every timed step of the game is built from, and small animation,
// tween and coordinate helpers.
#pragma once

#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/core/callback.h"

namespace tickle {

class Component;
class Animator;
class Canvas;
class Camera;
class Material;
class RectTransform;
class ScrollRect;
class SkeletonAnimation;
class Tween;

class Utility {
 public:
  using Action = std::function<void()>;

  /// Runs `action` `time` seconds of game time later, as a routine hosted on `mon`: never inside
  /// this call (a time of 0 or less runs it next frame), and never if `mon`'s object is
  /// deactivated or destroyed first.
  static RoutineHandle Delay(Component* mon, Action action, float time);
  /// The routine behind Delay, for callers that host it themselves.
  static Routine IEDelay(float time, Action action);

  /// Resets every trigger of the animator, then fires `trigger` (a trigger left pending by an
  /// earlier call can never fire late).
  static void SetTrigger(Animator* animator, const std::string& trigger);
  /// Length in seconds of the first clip of the animator's controller named exactly
  /// `animationClip`; 0 when there is none.
  static float GetAnimationDuration(Animator* animator, const std::string& animationClip);
  /// Duration of a named animation of a skeleton; 0 when there is none.
  static float GetAnimationDuration(SkeletonAnimation* skeletonAnim, const std::string& animationName);
  /// Time of the first key named `eventName` in the named animation's events; 0 when none.
  static float GetAnimationEventTime(SkeletonAnimation* skeletonAnimation,
                                     const std::string& animationName, const std::string& eventName);
  /// A world position seen by `camera`, as a world position on the canvas plane.
  static Vector3 WorldToCanvasPosition(Canvas* canvas, RectTransform* canvasRect, Camera* camera,
                                       const Vector3& position);
  /// Fades the material's alpha linearly to `targetAlpha` in `duration` seconds, keeping its
  /// colour, then calls `callback` if it is set.
  static void FadeMaterial(Material* material, float targetAlpha, float duration,
                           Callback<> callback = {});
  /// True if a UI element that takes pointer hits lies under the pointer.
  static bool CheckTouchUI();
  /// Centres a scroll view on one of its items.
  static void ScrollRectCenterOnItem(ScrollRect* scrollRect, RectTransform* target);
};

class InputUtil {
 public:
  static bool CheckTouchUI() { return Utility::CheckTouchUI(); }
};

class ScrollRectExtension {
 public:
  static void CenterOnItem(ScrollRect* scrollRect, RectTransform* target) {
    Utility::ScrollRectCenterOnItem(scrollRect, target);
  }
};

}  // namespace tickle
