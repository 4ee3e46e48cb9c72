// Shortcut tweens. Getters and setters capture the raw target: the tween checks its guard
// reference before every read or write, so they never run on a destroyed object.
#include "engine/tween/shortcuts.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_system.h"

namespace tickle {

namespace {

// Turns a shortcut call into a getter and a setter over one transform or material property, then
// registers them as a tween with a world's TweenSystem. Value tweens go through
// detail::MakeValueTween, while paths fill a PathTweener by hand. The axis, rotation and path
// shortcuts share private helpers that take an axis number or a local flag, plus the public name
// used in the log. A target is checked before it is dereferenced or captured, and a failed check
// yields a default Tween. The by-target controls go the other way: they find the object's world,
// then its system, and filter that system's tweens by target.
bool Check(const void* target, const char* what) {
  if (target) return true;
  Log::Error(std::string("[tween] ") + what + ": the target is null; no tween was made");
  return false;
}

// `axis` indexes the vector: 0 is x, 1 is y and 2 is z.
Tween MoveAxis(Transform* t, int axis, float end, float duration, bool local, const char* what) {
  if (!Check(t, what)) return {};
  std::function<float()> get;
  std::function<void(const float&)> set;
  if (local) {
    get = [t, axis] { return t->localPosition()[axis]; };
    set = [t, axis](const float& v) {
      // The whole position is read again at each write and one component replaced. Writing x = 3
      // over (1, 5, 0) gives (3, 5, 0), and if another tween has since moved y to 6 the result is
      // (3, 6, 0). A vector captured once at creation would undo that move.
      Vector3 p = t->localPosition();
      p[axis] = v;
      t->SetLocalPosition(p);
    };
  } else {
    get = [t, axis] { return t->position()[axis]; };
    set = [t, axis](const float& v) {
      Vector3 p = t->position();
      p[axis] = v;
      t->SetPosition(p);
    };
  }
  return detail::MakeValueTween<float>(t->world(), t, std::move(get), std::move(set), end,
                                       duration);
}

Tween ScaleAxis(Transform* t, int axis, float end, float duration, const char* what) {
  if (!Check(t, what)) return {};
  return detail::MakeValueTween<float>(
      t->world(), t, [t, axis] { return t->localScale()[axis]; },
      [t, axis](const float& v) {
        // Read, change one component, write back, as in MoveAxis, so that tweens on different
        // scale axes can overlap.
        Vector3 s = t->localScale();
        s[axis] = v;
        t->SetLocalScale(s);
      },
      end, duration);
}

Tween Rotate(Transform* t, const Vector3& end, float duration, RotateMode mode, bool local,
             const char* what) {
  if (!Check(t, what)) return {};
  // From 350 to 10 degrees, RotateFast turns 20 forward through 360, while RotateBeyond360 turns
  // 340 backward.
  const TweenerPlug plug =
      mode == RotateMode::Fast ? TweenerPlug::RotateFast : TweenerPlug::RotateBeyond360;
  std::function<Vector3()> get;
  std::function<void(const Vector3&)> set;
  if (local) {
    // The tween runs on Euler angles and builds a quaternion only when writing. A quaternion holds
    // an orientation but no count of turns, so a tween from 0 to 720 could not be expressed by
    // interpolating between two of them.
    get = [t] { return t->localEulerAngles(); };
    set = [t](const Vector3& e) { t->SetLocalRotation(Quaternion::Euler(e)); };
  } else {
    get = [t] { return t->eulerAngles(); };
    set = [t](const Vector3& e) { t->SetRotation(Quaternion::Euler(e)); };
  }
  return detail::MakeValueTween<Vector3>(t->world(), t, std::move(get), std::move(set), end,
                                         duration, plug);
}

Tween Path(Transform* t, std::vector<Vector3> waypoints, float duration, int resolution, bool local,
           const char* what) {
  if (!Check(t, what)) return {};
  auto p = std::make_unique<PathTweener>();
  if (local) {
    p->getter = [t] { return t->localPosition(); };
    p->setter = [t](const Vector3& v) { t->SetLocalPosition(v); };
  } else {
    p->getter = [t] { return t->position(); };
    p->setter = [t](const Vector3& v) { t->SetPosition(v); };
  }
  p->waypoints = std::move(waypoints);
  // Zero and negative resolutions become 1.
  p->resolution = resolution < 1 ? 1 : resolution;
  // Written so that NaN fails the comparison too and becomes 0, like a negative duration.
  p->duration = duration > 0 ? duration : 0;
  // The guard protects the object the lambdas dereference, and the target is what filters match.
  // They start out as the same object, which guardIsTarget records. SetTarget later changes the
  // target alone, so the guard must keep pointing at `t`.
  p->guard = Ref<Object>(t);
  p->target = Ref<Object>(t);
  p->guardIsTarget = true;
  // Ownership of the tweener passes to the system here; the caller gets only a handle.
  return Tween(t->world().System<TweenSystem>()->Add(std::move(p)));
}

// The world an object lives in: components and game objects know theirs; anything else
// (materials) belongs to the running world.
World* WorldOf(Object* o) {
  if (auto* c = dynamic_cast<Component*>(o)) return &c->world();
  if (auto* g = dynamic_cast<GameObject*>(o)) return &g->world();
  // DOFade and DOColor also register with the current world, so a lookup by material reaches their
  // tweens as long as the same world is running.
  return World::Current();
}

// Null means there is nothing to control: no object, no world, or a world without a tween system.
// The controls below turn it into a count of 0.
TweenSystem* SystemOf(Object* o) {
  if (!o) return nullptr;
  World* w = WorldOf(o);
  return w ? w->GetSystem<TweenSystem>() : nullptr;
}

}  // namespace

// One tween drives the whole vector, so each update writes all three axes, unlike the single-axis
// versions, which keep whatever the other two hold.
Tween DOMove(Transform* t, const Vector3& end, float duration) {
  if (!Check(t, "DOMove")) return {};
  return detail::MakeValueTween<Vector3>(
      t->world(), t, [t] { return t->position(); }, [t](const Vector3& v) { t->SetPosition(v); },
      end, duration);
}

Tween DOLocalMove(Transform* t, const Vector3& end, float duration) {
  if (!Check(t, "DOLocalMove")) return {};
  return detail::MakeValueTween<Vector3>(
      t->world(), t, [t] { return t->localPosition(); },
      [t](const Vector3& v) { t->SetLocalPosition(v); }, end, duration);
}

Tween DOMoveX(Transform* t, float end, float d) {
  return MoveAxis(t, 0, end, d, false, "DOMoveX");
}
Tween DOMoveY(Transform* t, float end, float d) {
  return MoveAxis(t, 1, end, d, false, "DOMoveY");
}
Tween DOMoveZ(Transform* t, float end, float d) {
  return MoveAxis(t, 2, end, d, false, "DOMoveZ");
}
Tween DOLocalMoveX(Transform* t, float end, float d) {
  return MoveAxis(t, 0, end, d, true, "DOLocalMoveX");
}
Tween DOLocalMoveY(Transform* t, float end, float d) {
  return MoveAxis(t, 1, end, d, true, "DOLocalMoveY");
}
Tween DOLocalMoveZ(Transform* t, float end, float d) {
  return MoveAxis(t, 2, end, d, true, "DOLocalMoveZ");
}

Tween DORotate(Transform* t, const Vector3& end, float d, RotateMode mode) {
  return Rotate(t, end, d, mode, false, "DORotate");
}
Tween DOLocalRotate(Transform* t, const Vector3& end, float d, RotateMode mode) {
  return Rotate(t, end, d, mode, true, "DOLocalRotate");
}

Tween DOScale(Transform* t, const Vector3& end, float duration) {
  if (!Check(t, "DOScale")) return {};
  return detail::MakeValueTween<Vector3>(
      t->world(), t, [t] { return t->localScale(); },
      [t](const Vector3& v) { t->SetLocalScale(v); }, end, duration);
}
Tween DOScale(Transform* t, float end, float duration) {
  // The null check is left to the vector overload.
  return DOScale(t, Vector3{end, end, end}, duration);
}
Tween DOScaleX(Transform* t, float end, float d) {
  return ScaleAxis(t, 0, end, d, "DOScaleX");
}
Tween DOScaleY(Transform* t, float end, float d) {
  return ScaleAxis(t, 1, end, d, "DOScaleY");
}
Tween DOScaleZ(Transform* t, float end, float d) {
  return ScaleAxis(t, 2, end, d, "DOScaleZ");
}

Tween DOFade(Material* m, float endAlpha, float duration) {
  if (!Check(m, "DOFade")) return {};
  World* w = World::Current();
  // Check is reused for the world pointer, with the reason carried in the name that goes into the
  // log.
  if (!Check(w, "DOFade (no running world)")) return {};
  return detail::MakeValueTween<float>(
      *w, m, [m] { return m->alpha(); }, [m](const float& a) { m->SetAlpha(a); }, endAlpha,
      duration);
}

Tween DOColor(Material* m, const Color& end, float duration) {
  if (!Check(m, "DOColor")) return {};
  World* w = World::Current();
  if (!Check(w, "DOColor (no running world)")) return {};
  return detail::MakeValueTween<Color>(
      *w, m, [m] { return m->color(); }, [m](const Color& c) { m->SetColor(c); }, end, duration);
}

// The unnamed type and mode change nothing here, as each enum has a single value: Linear and
// Full3D.
Tween DOPath(Transform* t, std::vector<Vector3> wps, float d, PathType, PathMode, int res) {
  return Path(t, std::move(wps), d, res, false, "DOPath");
}
Tween DOLocalPath(Transform* t, std::vector<Vector3> wps, float d, PathType, PathMode, int res) {
  return Path(t, std::move(wps), d, res, true, "DOLocalPath");
}

// Only the system of the target's own world is asked, here and in the controls that follow.
int DOKill(Object* target, bool complete) {
  TweenSystem* s = SystemOf(target);
  return s ? s->Kill(TweenFilter::Target(target), complete) : 0;
}
int DOComplete(Object* target) {
  TweenSystem* s = SystemOf(target);
  return s ? s->Complete(TweenFilter::Target(target)) : 0;
}
int DOPause(Object* target) {
  TweenSystem* s = SystemOf(target);
  return s ? s->Pause(TweenFilter::Target(target)) : 0;
}
int DOPlay(Object* target) {
  TweenSystem* s = SystemOf(target);
  return s ? s->Play(TweenFilter::Target(target)) : 0;
}
int DORestart(Object* target, bool includeDelay) {
  TweenSystem* s = SystemOf(target);
  return s ? s->Restart(TweenFilter::Target(target), includeDelay) : 0;
}
int DORewind(Object* target, bool includeDelay) {
  TweenSystem* s = SystemOf(target);
  return s ? s->Rewind(TweenFilter::Target(target), includeDelay) : 0;
}
int DOTogglePause(Object* target) {
  TweenSystem* s = SystemOf(target);
  return s ? s->TogglePause(TweenFilter::Target(target)) : 0;
}

}  // namespace tickle
