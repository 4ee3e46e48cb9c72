// Shortcut tweens on transforms and materials: moves, rotations, scales, fades, colours and
// paths, plus the by-target controls (DOKill...). A shortcut's target is the object it animates
// (the Transform or Material, not the game object), and the tween dies quietly when that object
// is destroyed. A null target logs a "[tween]" error and returns an empty handle.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace tickle {

class Transform;
class Material;
class Object;

// ---- Moves (world `position` or `localPosition`); the axis versions tween only that axis and
// leave the other two free for other tweens.
Tween DOMove(Transform* t, const Vector3& endValue, float duration);
Tween DOMoveX(Transform* t, float endValue, float duration);
Tween DOMoveY(Transform* t, float endValue, float duration);
Tween DOMoveZ(Transform* t, float endValue, float duration);
Tween DOLocalMove(Transform* t, const Vector3& endValue, float duration);
Tween DOLocalMoveX(Transform* t, float endValue, float duration);
Tween DOLocalMoveY(Transform* t, float endValue, float duration);
Tween DOLocalMoveZ(Transform* t, float endValue, float duration);

// ---- Rotations to Euler angles in degrees, starting from the current eulerAngles (each in
// [0, 360)). Fast takes the shortest way per axis; FastBeyond360 goes exactly by end - start.
Tween DORotate(Transform* t, const Vector3& endEuler, float duration,
               RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform* t, const Vector3& endEuler, float duration,
                    RotateMode mode = RotateMode::Fast);

// ---- Scales (`localScale`); the float version is uniform.
Tween DOScale(Transform* t, const Vector3& endValue, float duration);
Tween DOScale(Transform* t, float endValue, float duration);
Tween DOScaleX(Transform* t, float endValue, float duration);
Tween DOScaleY(Transform* t, float endValue, float duration);
Tween DOScaleZ(Transform* t, float endValue, float duration);

// ---- Material colour: DOFade tweens the alpha only (red, green and blue are read back every
// update, so a colour tween can run beside it); DOColor tweens all four channels.
Tween DOFade(Material* m, float endAlpha, float duration);
Tween DOColor(Material* m, const Color& endValue, float duration);

// ---- Paths: straight segments through `waypoints` at constant speed over the whole length.
// The current position is put in front when it is not already on the first waypoint.
// `resolution` (at least 1) only matters for curved path types.
Tween DOPath(Transform* t, std::vector<Vector3> waypoints, float duration,
             PathType type = PathType::Linear, PathMode mode = PathMode::Full3D,
             int resolution = 10);
Tween DOLocalPath(Transform* t, std::vector<Vector3> waypoints, float duration,
                  PathType type = PathType::Linear, PathMode mode = PathMode::Full3D,
                  int resolution = 10);

// ---- Controls on every tween whose target (or object id) is `target`; each returns how many
// tweens it affected. A null target affects none.
int DOKill(Object* target, bool complete = false);
int DOComplete(Object* target);
int DOPause(Object* target);
int DOPlay(Object* target);
int DORestart(Object* target, bool includeDelay = true);
int DORewind(Object* target, bool includeDelay = true);
int DOTogglePause(Object* target);

}  // namespace tickle
