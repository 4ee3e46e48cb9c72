// PoseAnimWinLose: one configurable pose of one model for the win, loss and trap scenes: physics
// off, slide, fade, flip, facing, animation trigger, emoji, object lists and the drop in front.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/io/asset.h"

namespace tickle {

class Animator;
class GameObject;
class Material;
class Rigidbody;
class Transform;

/// An axis of a local scale.
enum class Coordinates : int32_t { X = 0, Y = 1, Z = 2 };

/// Sits on a child of the model it poses: flip, facing and the Z drop act on its parent
/// transform, the slide on its own object. Every field is set by the level's author and read when
/// its step runs, so a list may still change between RunPose and the end of `_delay`.
class PoseAnimWinLose : public Component {
 public:
  /// Make `_rigidbody` kinematic, disable the collider on its object, freeze rotation about X, Y.
  bool _isDeactivePhysic = false;
  Ref<Rigidbody> _rigidbody;
  /// Put the parent at world z -0.5 at the end of the pose.
  bool _setZWhenDied = false;
  /// Slide this object to the world position `_targetTrans` has when the pose runs (0.5 s).
  bool _isMove = false;
  Ref<Transform> _targetTrans;
  /// Run the hit effect and the two object lists.
  bool _isShowHide = false;
  std::vector<Ref<GameObject>> _objShows;
  std::vector<Ref<GameObject>> _objHides;
  /// Seconds between the pose and the activation of `_fxHit`.
  float _delayShowFxHit = 0;
  Ref<GameObject> _fxHit;
  /// Fire the trigger named like `_clip` on `_animator` (entering the pose only).
  bool _isAnim = false;
  Ref<Animator> _animator;
  Asset<AnimationClip> _clip;
  /// Turn the parent's scale on `_facingCoordinates` against the character's facing.
  bool _isFacing = false;
  Coordinates _facingCoordinates = Coordinates::X;
  /// Fade the material of `_objFade` in (show) or out (hide, then deactivate it).
  bool _isFade = false;
  /// Set the parent's world Y Euler angle to `_flipAngle` degrees.
  bool _isFlip = false;
  float _flipAngle = 180;
  /// Seconds of the fade.
  float _fadeTime = 0.35f;
  Ref<GameObject> _objFade;
  /// Activated first thing whenever the pose runs.
  Ref<GameObject> _emoji;
  /// Seconds between RunPose and the pose itself.
  float _delay = 0;
  /// Run time only: the material instance being faded.
  Ref<Material> _materialFade;

  /// Enters (`isShow` true) or leaves the pose `_delay` seconds from now, never inside this call.
  /// The wait is hosted on the current level: unloading the level first drops the pose, and with
  /// no level loaded nothing happens.
  void RunPose(bool isShow);

  /// Author preview: freezes `_animator` in the first frame of the state named like `_clip`.
  void PreviewAnim();
  /// Author preview: takes the material of the first renderer under `_objFade` (inactive ones
  /// included) into `_materialFade` and makes it fully transparent.
  void SetAlpha();

  /// The name of `_clip` (the trigger and state name); empty when unset or not loading.
  std::string ClipName() const;

 private:
  void Pose(bool isShow);
  void SwitchPhysicsOff();
  void Fade(bool isShow);
  void Animate();
  void ShowHideObjects();
  /// The transform that flip, facing and the Z drop turn; logs when there is none.
  Transform* Model(const char* option);
};

}  // namespace tickle
