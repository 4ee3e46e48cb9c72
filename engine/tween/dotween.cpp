// Global tween entry points: everything forwards to the running world's tween system.
#include "engine/tween/dotween.h"

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_system.h"

namespace tickle {

namespace {

// Resolves the TweenSystem of the current world for the global calls and hands the work to it,
// keeping no state here. Calls that create a tween or set the speed use a lookup that logs an
// error when no world runs; queries and controls use a quiet one. A control wraps its work in a
// lambda around a TweenFilter, and OnSystem supplies the system or a zero result. DelayedCall and
// Float build on the same entry points, so they yield an ordinary sequence and an ordinary value
// tween.
TweenSystem* CreatingSystem(const char* what) {
  World* w = World::Current();
  if (!w) {
    Log::Error(std::string("[tween] ") + what + ": no running world; no tween was made");
    return nullptr;
  }
  return w->System<TweenSystem>();
}

TweenSystem* ExistingSystem() {
  World* w = World::Current();
  return w ? w->GetSystem<TweenSystem>() : nullptr;
}

// Runs fn before returning, so the lambdas below can capture their parameters by reference. The
// result type is taken from fn, and without a system the empty braces give its zero value: 0 for a
// count, false for IsTweening.
template <class Fn>
auto OnSystem(Fn&& fn) -> decltype(fn(std::declval<TweenSystem&>())) {
  TweenSystem* s = ExistingSystem();
  if (!s) return {};
  return fn(*s);
}

}  // namespace

// The body lives outside the header, so a value type needs an explicit instantiation below to
// link. The world is checked before the two functions, so without one only the world error is
// logged.
template <class T>
Tween detail::MakeTo(std::function<T()> getter, std::function<void(const T&)> setter,
                     const T& endValue, float duration) {
  TweenSystem* s = CreatingSystem("DOTween.To");
  if (!s) return {};
  if (!getter || !setter) {
    Log::Error("[tween] DOTween.To: a getter and a setter are needed; no tween was made");
    return {};
  }
  return MakeValueTween<T>(s->world(), nullptr, std::move(getter), std::move(setter), endValue,
                           duration);
}

template Tween detail::MakeTo<float>(std::function<float()>, std::function<void(const float&)>,
                                     const float&, float);
template Tween detail::MakeTo<Vector2>(std::function<Vector2()>,
                                       std::function<void(const Vector2&)>, const Vector2&, float);
template Tween detail::MakeTo<Vector3>(std::function<Vector3()>,
                                       std::function<void(const Vector3&)>, const Vector3&, float);
template Tween detail::MakeTo<Color>(std::function<Color()>, std::function<void(const Color&)>,
                                     const Color&, float);

tickle::Sequence DOTween::Sequence() {
  TweenSystem* s = CreatingSystem("DOTween.Sequence");
  if (!s) return {};
  // The qualification is required: inside DOTween, plain Sequence names this function and hides
  // the class.
  return tickle::Sequence(s->Add(std::make_unique<SequenceCore>()));
}

float DOTween::timeScale() {
  TweenSystem* s = ExistingSystem();
  // 1 is the neutral factor, since this speed multiplies the world's own timeScale.
  return s ? s->timeScale() : 1.0f;
}

void DOTween::SetTimeScale(float scale) {
  if (TweenSystem* s = CreatingSystem("DOTween.timeScale")) s->SetTimeScale(scale);
}

int DOTween::Kill(std::string_view id, bool complete) {
  return OnSystem([&](TweenSystem& s) { return s.Kill(TweenFilter::Id(id), complete); });
}
int DOTween::Kill(int id, bool complete) {
  return OnSystem([&](TweenSystem& s) { return s.Kill(TweenFilter::Id(id), complete); });
}
int DOTween::Kill(const Object* o, bool complete) {
  // Null stops here, before a target filter is built from it. Tweens made by MakeTo start without
  // a target, and a null object is not a way to select them.
  if (!o) return 0;
  return OnSystem([&](TweenSystem& s) { return s.Kill(TweenFilter::Target(o), complete); });
}
int DOTween::KillAll(bool complete) {
  return OnSystem([&](TweenSystem& s) { return s.KillAll(complete); });
}
int DOTween::Complete(std::string_view id) {
  return OnSystem([&](TweenSystem& s) { return s.Complete(TweenFilter::Id(id)); });
}
int DOTween::Complete(const Object* o) {
  if (!o) return 0;
  return OnSystem([&](TweenSystem& s) { return s.Complete(TweenFilter::Target(o)); });
}
int DOTween::Play(std::string_view id) {
  return OnSystem([&](TweenSystem& s) { return s.Play(TweenFilter::Id(id)); });
}
int DOTween::Play(const Object* o) {
  if (!o) return 0;
  return OnSystem([&](TweenSystem& s) { return s.Play(TweenFilter::Target(o)); });
}
int DOTween::Pause(std::string_view id) {
  return OnSystem([&](TweenSystem& s) { return s.Pause(TweenFilter::Id(id)); });
}
int DOTween::Pause(const Object* o) {
  if (!o) return 0;
  return OnSystem([&](TweenSystem& s) { return s.Pause(TweenFilter::Target(o)); });
}
int DOTween::Restart(std::string_view id, bool includeDelay) {
  return OnSystem([&](TweenSystem& s) { return s.Restart(TweenFilter::Id(id), includeDelay); });
}
int DOTween::Restart(const Object* o, bool includeDelay) {
  if (!o) return 0;
  return OnSystem([&](TweenSystem& s) { return s.Restart(TweenFilter::Target(o), includeDelay); });
}
int DOTween::Restart(const Object* target, std::string_view id, bool includeDelay) {
  if (!target) return 0;
  return OnSystem([&](TweenSystem& s) {
    return s.Restart(TweenFilter::TargetAndId(target, id), includeDelay);
  });
}
int DOTween::Rewind(std::string_view id, bool includeDelay) {
  return OnSystem([&](TweenSystem& s) { return s.Rewind(TweenFilter::Id(id), includeDelay); });
}
int DOTween::Rewind(const Object* o, bool includeDelay) {
  if (!o) return 0;
  return OnSystem([&](TweenSystem& s) { return s.Rewind(TweenFilter::Target(o), includeDelay); });
}
bool DOTween::IsTweening(std::string_view id, bool alsoPlaying) {
  return OnSystem([&](TweenSystem& s) { return s.IsTweening(TweenFilter::Id(id), alsoPlaying); });
}
bool DOTween::IsTweening(const Object* o, bool alsoPlaying) {
  if (!o) return false;
  return OnSystem(
      [&](TweenSystem& s) { return s.IsTweening(TweenFilter::Target(o), alsoPlaying); });
}
int DOTween::TotalPlayingTweens() {
  return OnSystem([](TweenSystem& s) { return s.TotalPlayingTweens(); });
}

// The callback hangs on the sequence, not on its timeline, so there are no items at all.
// SequenceCore::Startup accepts such a sequence because a callback is set. A negative delay is
// raised to 0 by AppendInterval.
Sequence DOVirtual::DelayedCall(float delaySeconds, TweenCallback callback, bool ignoreTimeScale) {
  tickle::Sequence s = DOTween::Sequence();
  s.AppendInterval(delaySeconds).OnStepComplete(std::move(callback)).SetUpdate(ignoreTimeScale);
  return s;
}

Tween DOVirtual::Float(float from, float to, float duration, std::function<void(float)> onUpdate) {
  // The getter is only read when the tween starts, so the start value is all it needs to know.
  return DOTween::To([from] { return from; },
                     [cb = std::move(onUpdate)](const float& v) {
                       // The lambda itself is a valid setter, so an empty onUpdate passes MakeTo's
                       // check and gives a tween that runs without reporting its values.
                       if (cb) cb(v);
                     },
                     to, duration);
}

float DOVirtual::EasedValue(float from, float to, float lifetimePercentage, Ease ease) {
  // With a duration of 1 the percentage serves directly as the time. From 10 to 20 at 0.5 with
  // InQuad gives 10 + 10 x 0.25 = 12.5. The percentage is not clamped, so values outside 0..1
  // extend the formula.
  return from + (to - from) * EaseManager::Evaluate(ease, lifetimePercentage, 1);
}

}  // namespace tickle
