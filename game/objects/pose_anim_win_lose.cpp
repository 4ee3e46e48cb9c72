/*
 * Carries out one configured pose. RunPose waits `_delay` seconds and calls Pose, which works
 * through the ticked options in a fixed order: emoji, physics, slide, fade, animation, object
 * lists and finally the Z drop. The slide and the fade are only started there and go on after Pose
 * has returned. Flip, facing and the Z drop reach the model through Model, which returns the
 * parent transform. PreviewAnim and SetAlpha stand apart from this path and show a single state
 * directly, without a wait.
 */
#include "game/objects/pose_anim_win_lose.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/io/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/tween/shortcuts.h"
#include "game/core/game_controller.h"
#include "game/core/utility.h"
#include "game/level/charactor.h"
#include "game/level/level.h"
#include "game/objects/object_path.h"

namespace tickle {

// The values double as indexes into the scale vector in Animate, so X, Y and Z must stay 0, 1 and
// 2.
TICKLE_ENUM(Coordinates, {{"X", Coordinates::X}, {"Y", Coordinates::Y}, {"Z", Coordinates::Z}});

// `_materialFade` is not registered, since Fade and SetAlpha fill it while running.
TICKLE_COMPONENT(PoseAnimWinLose) {
  r.Field("_isDeactivePhysic", &PoseAnimWinLose::_isDeactivePhysic);
  r.Field("_rigidbody", &PoseAnimWinLose::_rigidbody);
  r.Field("_setZWhenDied", &PoseAnimWinLose::_setZWhenDied);
  r.Field("_isMove", &PoseAnimWinLose::_isMove);
  r.Field("_targetTrans", &PoseAnimWinLose::_targetTrans);
  r.Field("_isShowHide", &PoseAnimWinLose::_isShowHide);
  r.Field("_objShows", &PoseAnimWinLose::_objShows);
  r.Field("_objHides", &PoseAnimWinLose::_objHides);
  r.Field("_delayShowFxHit", &PoseAnimWinLose::_delayShowFxHit);
  r.Field("_fxHit", &PoseAnimWinLose::_fxHit);
  r.Field("_isAnim", &PoseAnimWinLose::_isAnim);
  r.Field("_animator", &PoseAnimWinLose::_animator);
  r.Field("_clip", &PoseAnimWinLose::_clip);
  r.Field("_isFacing", &PoseAnimWinLose::_isFacing);
  r.Field("_facingCoordinates", &PoseAnimWinLose::_facingCoordinates);
  r.Field("_isFade", &PoseAnimWinLose::_isFade);
  r.Field("_isFlip", &PoseAnimWinLose::_isFlip);
  r.Field("_flipAngle", &PoseAnimWinLose::_flipAngle);
  r.Field("_fadeTime", &PoseAnimWinLose::_fadeTime);
  r.Field("_objFade", &PoseAnimWinLose::_objFade);
  r.Field("_emoji", &PoseAnimWinLose::_emoji);
  r.Field("_delay", &PoseAnimWinLose::_delay);
}

namespace {

// Rotation about X (16) and about Y (32) frozen; position and rotation about Z stay free, so a
// body knocked out of play can still tumble in the board's plane.
constexpr auto kPoseConstraints = RigidbodyConstraints(int(RigidbodyConstraints::FreezeRotationX) |
                                                       int(RigidbodyConstraints::FreezeRotationY));

// References whose object has been destroyed are skipped, so a list may outlive some of its
// entries.
void SetPoseObjectsActive(const std::vector<Ref<GameObject>>& objects, bool active) {
  for (const Ref<GameObject>& o : objects)
    if (GameObject* go = o.get()) go->SetActive(active);
}

}  // namespace

std::string PoseAnimWinLose::ClipName() const {
  if (const auto& clip = _clip.Get()) return clip->name;
  return {};
}

void PoseAnimWinLose::RunPose(bool isShow) {
  // The callback holds a weak reference because the wait belongs to the level, not to this
  // component: if the component is destroyed first, the callback finds nothing and returns.
  Ref<PoseAnimWinLose> self(this);
  Utility::Delay(
      GameController::CurrentLevel(),
      [self, isShow] {
        if (PoseAnimWinLose* pose = self.get()) pose->Pose(isShow);
      },
      _delay);
}

// `isShow` matters only to the fade and the animation; the other ticked steps run the same way
// when the pose is left. A step that lacks its reference logs an error or is skipped, and the
// steps after it still run.
void PoseAnimWinLose::Pose(bool isShow) {
  if (GameObject* emoji = _emoji.get()) emoji->SetActive(true);
  if (_isDeactivePhysic) SwitchPhysicsOff();
  if (_isMove) {
    if (Transform* target = _targetTrans.get()) {
      // The target position is read once, here, so a target that moves during the slide is not
      // followed.
      DOMove(transform(), target->position(), 0.5f).SetEase(Ease::Linear);
    } else {
      Log::Error("[game] PoseAnimWinLose on \"" + ObjectPath(gameObject()) +
                 "\": _isMove is ticked but _targetTrans is not set");
    }
  }
  if (_isFade) Fade(isShow);
  // Flip and facing are part of Animate, so they take effect only with `_isAnim` ticked, an
  // animator set and the pose being entered.
  if (_isAnim && isShow && _animator) Animate();
  if (_isShowHide) ShowHideObjects();
  if (_setZWhenDied) {
    if (Transform* model = Model("_setZWhenDied")) {
      // Only z changes: a parent at (2, 1, 0) ends at (2, 1, -0.5).
      const Vector3 p = model->position();
      model->SetPosition({p.x, p.y, -0.5f});
    }
  }
}

void PoseAnimWinLose::SwitchPhysicsOff() {
  Rigidbody* body = _rigidbody.get();
  if (!body) {
    Log::Error("[game] PoseAnimWinLose on \"" + ObjectPath(gameObject()) +
               "\": _isDeactivePhysic is ticked but _rigidbody is not set");
    return;
  }
  body->isKinematic = true;
  // The collider is looked up on the body's object, which need not be the object this component
  // sits on.
  if (Collider* collider = body->gameObject()->GetComponent<Collider>())
    collider->SetEnabled(false);
  body->constraints = kPoseConstraints;
}

void PoseAnimWinLose::Fade(bool isShow) {
  GameObject* target = _objFade.get();
  // The search includes inactive objects, because a target about to be shown is usually still
  // switched off.
  Renderer* renderer = target ? target->GetComponentInChildren<Renderer>(true) : nullptr;
  if (!renderer) {
    Log::Error("[game] PoseAnimWinLose on \"" + ObjectPath(gameObject()) +
               "\": _isFade is ticked but " +
               (target ? "\"" + ObjectPath(target) + "\" has no renderer" : "_objFade is not set"));
    return;
  }
  Material* material = renderer->material();
  _materialFade = material;
  // Showing starts from a known state, active and fully transparent, so alpha runs from 0 to 1.
  // Hiding leaves the current alpha as its starting point and runs it down to 0.
  if (isShow) {
    target->SetActive(true);
    material->SetAlpha(0);
  }
  // The target may be destroyed during the fade, hence the weak reference. It is deactivated only
  // when a hide has finished, as doing so earlier would cut the fade short.
  Ref<GameObject> faded(target);
  Utility::FadeMaterial(material, isShow ? 1.0f : 0.0f, _fadeTime, Callback<>([faded, isShow] {
                          if (isShow) return;
                          if (GameObject* go = faded.get()) go->SetActive(false);
                        }));
}

// Expects `_animator` to be set, which Pose checks before calling. The model is turned before the
// trigger fires, so the clip starts with the right orientation.
void PoseAnimWinLose::Animate() {
  if (_isFlip) {
    if (Transform* model = Model("_isFlip")) {
      const Vector3 e = model->eulerAngles();
      model->SetEulerAngles({e.x, _flipAngle, e.z});
    }
  }
  if (_isFacing) {
    const int axis = int(_facingCoordinates);
    Level* level = GameController::CurrentLevel();
    Charactor* hero = level ? level->charactor.get() : nullptr;
    Transform* model = Model("_isFacing");
    // An axis outside X, Y, Z leaves the scale alone; the rest of the pose goes on.
    if (hero && model && axis >= 0 && axis <= 2) {
      Vector3 s = model->localScale();
      // The sign comes from the hero and the size from the model. With a model scale of 0.8 on the
      // axis, a hero scale of 1 gives -0.8, and a hero scale of -1 or 0 gives 0.8. Taking the
      // absolute value first means running the pose again does not flip the model back.
      s[axis] =
          hero->transform()->localScale()[axis] > 0 ? -std::fabs(s[axis]) : std::fabs(s[axis]);
      model->SetLocalScale(s);
    }
  }
  Animator* animator = _animator.get();
  // An animator frozen at speed 0, as PreviewAnim leaves it, would not advance after the trigger.
  animator->speed = 1;
  Utility::SetTrigger(animator, ClipName());
}

void PoseAnimWinLose::ShowHideObjects() {
  if (_fxHit) {
    Ref<GameObject> fx = _fxHit;
    // This wait is hosted on the component itself, unlike the one in RunPose. The lists below do
    // not wait for it and change at once.
    Utility::Delay(
        this,
        [fx] {
          if (GameObject* go = fx.get()) go->SetActive(true);
        },
        _delayShowFxHit);
  }
  SetPoseObjectsActive(_objShows, true);
  // Hiding comes second, so an object in both lists ends up inactive.
  SetPoseObjectsActive(_objHides, false);
}

// `option` serves only the error text. Callers must test the result and leave out their step when
// it is null.
Transform* PoseAnimWinLose::Model(const char* option) {
  Transform* parent = transform()->parent();
  if (!parent)
    Log::Error("[game] PoseAnimWinLose on \"" + ObjectPath(gameObject()) + "\": " + option +
               " is ticked but the object has no parent to turn");
  return parent;
}

void PoseAnimWinLose::PreviewAnim() {
  Animator* animator = _animator.get();
  if (!animator) return;
  animator->speed = 0;
  // Speed is already 0 here, so the Update that follows applies the chosen state without moving
  // past its first frame.
  animator->Play(ClipName());
  animator->Update(world().deltaTime());
}

// Unlike Fade, this returns silently when there is no target or renderer, and it does not activate
// the target.
void PoseAnimWinLose::SetAlpha() {
  GameObject* target = _objFade.get();
  Renderer* renderer = target ? target->GetComponentInChildren<Renderer>(true) : nullptr;
  if (!renderer) return;
  _materialFade = renderer->material();
  renderer->material()->SetAlpha(0);
}

}  // namespace tickle
