// DOTweenAnimation: turning the serialized description into a tween, and its controls.
#include "engine/tween/dotween_animation.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween_system.h"

namespace tickle {

namespace {
// Turns a component's serialized fields into one live tween and steers it afterwards. Awake runs
// CreateTween, which finds the object to animate, asks the registered builders, falls back to the
// transform tweens, and then applies the shared settings to whichever tween it got. The plain
// controls act on the stored handle, while the By-id controls filter the tweens of the component's
// world. The builder list is a function-local static, so it exists even when a builder is added
// during static initialization.
std::vector<DOTweenAnimation::Builder>& Builders() {
  static std::vector<DOTweenAnimation::Builder> builders;
  return builders;
}
}  // namespace

void DOTweenAnimation::AddBuilder(Builder builder) {
  // Empty functions are dropped because CreateTween calls the entries unchecked, and calling an
  // empty std::function throws.
  if (builder) Builders().push_back(std::move(builder));
}

GameObject* DOTweenAnimation::TargetObject() const {
  if (targetIsSelf) return gameObject();
  return targetGO.get();
}

Tween DOTweenAnimation::BuildTransformTween(GameObject& target) {
  Transform* t = target.transform();
  switch (animationType) {
    case AnimationType::Move:
      return DOMove(t, endValueV3, duration);
    case AnimationType::LocalMove:
      return DOLocalMove(t, endValueV3, duration);
    case AnimationType::Rotate:
      return DORotate(t, endValueV3, duration, optionalRotationMode);
    case AnimationType::LocalRotate:
      return DOLocalRotate(t, endValueV3, duration, optionalRotationMode);
    case AnimationType::Scale:
      // With the flag set, endValueFloat 2 scales to (2, 2, 2) and endValueV3 is ignored.
      return DOScale(
          t, optionalBool0 ? Vector3(endValueFloat, endValueFloat, endValueFloat) : endValueV3,
          duration);
    // Color and Fade end up here when no builder took them; the empty handle makes CreateTween log
    // its error.
    default:
      return {};
  }
}

void DOTweenAnimation::CreateTween() {
  if (tween_.IsActive()) tween_.Kill();
  // Cleared before the early returns, so a failed rebuild cannot leave the old handle behind.
  tween_ = Tween();
  if (animationType == AnimationType::None) return;
  GameObject* target = TargetObject();
  if (!target) {
    Log::Error("[tween] DOTweenAnimation on \"" + name() + "\": the target object is missing");
    return;
  }
  Tween t;
  // Builders go first so they can take over types the transform tweens also handle, such as Move
  // on UI elements. The first active tween wins.
  for (auto& b : Builders()) {
    t = b(*this, *target);
    if (t.IsActive()) break;
  }
  if (!t.IsActive()) t = BuildTransformTween(*target);
  if (!t.IsActive()) {
    Log::Error("[tween] DOTweenAnimation on \"" + name() +
               "\": this animation type has nothing to animate on \"" + target->name() + "\"");
    return;
  }
  if (isFrom) {
    t.From(isRelative);
  } else {
    t.SetRelative(isRelative);
  }
  t.SetTarget(target).SetDelay(delay).SetLoops(loops, loopType).SetAutoKill(autoKill);
  // Custom needs the overload that takes the curve: without one, EaseManager::Evaluate gives
  // linear progress.
  if (easeType == Ease::Custom) {
    t.SetEase(easeCurve);
  } else {
    t.SetEase(easeType);
  }
  if (!id.empty()) t.SetId(id);
  t.SetUpdate(isIndependentUpdate);
  if (!autoPlay) t.Pause();
  tween_ = t;
}

void DOTweenAnimation::Awake() {
  CreateTween();
}

void DOTweenAnimation::OnDestroy() {
  tween_.Kill();
  tween_ = Tween();
}

void DOTweenAnimation::DOPlay() {
  tween_.Play();
}
void DOTweenAnimation::DOPause() {
  tween_.Pause();
}
void DOTweenAnimation::DOTogglePause() {
  tween_.TogglePause();
}
void DOTweenAnimation::DORestart() {
  tween_.Restart();
}
void DOTweenAnimation::DORewind() {
  tween_.Rewind();
}
void DOTweenAnimation::DOComplete() {
  tween_.Complete();
}
void DOTweenAnimation::DOKill() {
  tween_.Kill();
  tween_ = Tween();
}

namespace {
// Uses the component's own world, not World::Current(); a null result turns the By-id controls
// into no-ops.
TweenSystem* SystemFor(const Component& c) {
  return c.world().GetSystem<TweenSystem>();
}
}  // namespace

void DOTweenAnimation::DOPlayById(std::string_view tweenId) {
  if (TweenSystem* s = SystemFor(*this)) s->Play(TweenFilter::TargetAndId(gameObject(), tweenId));
}
void DOTweenAnimation::DORestartById(std::string_view tweenId) {
  if (TweenSystem* s = SystemFor(*this))
    s->Restart(TweenFilter::TargetAndId(gameObject(), tweenId));
}
void DOTweenAnimation::DOPauseAllById(std::string_view tweenId) {
  // The id is the whole filter, so matching tweens on other objects are paused too.
  if (TweenSystem* s = SystemFor(*this)) s->Pause(TweenFilter::Id(tweenId));
}
void DOTweenAnimation::DOKillById(std::string_view tweenId) {
  if (TweenSystem* s = SystemFor(*this)) s->Kill(TweenFilter::TargetAndId(gameObject(), tweenId));
}
void DOTweenAnimation::DOPlayAllById(std::string_view tweenId) {
  if (TweenSystem* s = SystemFor(*this)) s->Play(TweenFilter::Id(tweenId));
}
void DOTweenAnimation::DORestartAllById(std::string_view tweenId) {
  if (TweenSystem* s = SystemFor(*this)) s->Restart(TweenFilter::Id(tweenId));
}
void DOTweenAnimation::DOKillAllById(std::string_view tweenId) {
  if (TweenSystem* s = SystemFor(*this)) s->Kill(TweenFilter::Id(tweenId));
}

}  // namespace tickle
