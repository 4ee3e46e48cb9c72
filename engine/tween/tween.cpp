// The handle operations: each looks its tween up by slot and generation and forwards to the
// record or to the tween's system; a dead handle does nothing.
#include "engine/tween/tween.h"

#include <limits>

#include "engine/core/log.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_system.h"

namespace tickle {

// Implements the operations shared by Tween and Sequence handles. Each one turns the stored id
// into a TweenCore pointer through this lookup, and null means the handle is dead: queries then
// return false or zero, and settings return the handle so that chains still run. Settings write
// the core's fields directly, and those that shape the tween's timing or values are refused once
// creationLocked is set. Playback controls go to the core's own system and skip a tween that has a
// parent. The pointer is fetched anew in every call and must not be stored, because a kill can end
// the tween between calls.
template <class Self>
TweenCore* TweenApi<Self>::core() const {
  return TweenSystem::Lookup(id_);
}

template <class Self>
bool TweenApi<Self>::IsActive() const {
  return core() != nullptr;
}

template <class Self>
bool TweenApi<Self>::IsPlaying() const {
  TweenCore* c = core();
  return c && c->isPlaying;
}

template <class Self>
bool TweenApi<Self>::IsComplete() const {
  TweenCore* c = core();
  return c && c->isComplete;
}

template <class Self>
bool TweenApi<Self>::IsInitialized() const {
  TweenCore* c = core();
  return c && c->startupDone;
}

template <class Self>
float TweenApi<Self>::Elapsed(bool includeLoops) const {
  TweenCore* c = core();
  if (!c) return 0;
  if (!includeLoops) return c->position;
  // At the end of a loop, position equals the duration while completedLoops already includes that
  // loop, so one is taken off to avoid counting it twice. With a duration of 2, three loops done
  // and position 2, this gives 2 * 2 + 2 = 6 rather than 8. In mid-loop, one loop done and
  // position 0.5 gives 2.5.
  const int done = c->position >= c->duration && c->completedLoops > 0 ? c->completedLoops - 1
                                                                       : c->completedLoops;
  return float(done) * c->duration + c->position;
}

template <class Self>
float TweenApi<Self>::Duration(bool includeLoops) const {
  TweenCore* c = core();
  if (!c) return 0;
  return includeLoops ? c->FullDuration() : c->duration;
}

template <class Self>
int TweenApi<Self>::CompletedLoops() const {
  TweenCore* c = core();
  return c ? c->completedLoops : 0;
}

template <class Self>
int TweenApi<Self>::Loops() const {
  TweenCore* c = core();
  return c ? c->loops : 0;
}

template <class Self>
float TweenApi<Self>::Delay() const {
  TweenCore* c = core();
  return c ? c->delay : 0;
}

template <class Self>
float TweenApi<Self>::ElapsedDelay() const {
  TweenCore* c = core();
  return c ? c->elapsedDelay : 0;
}

template <class Self>
bool TweenApi<Self>::IsSequenced() const {
  TweenCore* c = core();
  return c && c->parent;
}

// ---- Settings ----

template <class Self>
Self& TweenApi<Self>::SetEase(Ease ease) {
  if (TweenCore* c = core()) c->ease = ease;
  return self();
}

template <class Self>
Self& TweenApi<Self>::SetEase(Ease ease, float overshoot) {
  if (TweenCore* c = core()) {
    c->ease = ease;
    c->overshoot = overshoot;
  }
  return self();
}

template <class Self>
Self& TweenApi<Self>::SetEase(Ease ease, float amplitude, float period) {
  if (TweenCore* c = core()) {
    c->ease = ease;
    // Amplitude shares the field that the one-value overload fills with the overshoot, so the
    // later of the two calls wins.
    c->overshoot = amplitude;
    c->period = period;
  }
  return self();
}

template <class Self>
Self& TweenApi<Self>::SetEase(const AnimationCurve& curve) {
  if (TweenCore* c = core()) {
    c->ease = Ease::Custom;
    // The tween keeps its own copy, so the caller's curve may change or go away afterwards.
    c->curve = std::make_unique<AnimationCurve>(curve);
  }
  return self();
}

template <class Self>
Self& TweenApi<Self>::SetLoops(int loops, LoopType type) {
  TweenCore* c = core();
  if (!c || c->creationLocked) return self();
  // The count ends up as -1 or at least 1: -5 becomes -1 and 0 becomes 1.
  if (loops < -1) loops = -1;
  if (loops == 0) loops = 1;
  c->loops = loops;
  c->loopType = type;
  return self();
}

template <class Self>
Self& TweenApi<Self>::SetDelay(float seconds, bool asPrependedIntervalIfSequence) {
  TweenCore* c = core();
  if (!c || c->creationLocked) return self();
  if (!(seconds > 0)) seconds = 0;  // negative or NaN: no delay
  // The kind is tested at run time because a Sequence converts to a Tween, so a plain Tween handle
  // can also refer to a sequence.
  if (c->kind == TweenCore::Kind::Sequence && asPrependedIntervalIfSequence) {
    // The interval becomes part of the timeline, and the early return leaves the delay fields
    // alone, so Delay() does not report these seconds.
    Sequence(id_).PrependInterval(seconds);
    return self();
  }
  c->delay = seconds;
  c->elapsedDelay = 0;
  // A zero delay counts as already waited; otherwise the wait starts over from zero.
  c->delayComplete = seconds <= 0;
  return self();
}

template <class Self>
Self& TweenApi<Self>::SetId(std::string id) {
  if (TweenCore* c = core()) {
    c->stringId = std::move(id);
    // The flag, not the value, says that an id is set, so an empty string remains a usable id. The
    // same holds for 0 in the integer overload.
    c->hasStringId = true;
  }
  return self();
}

template <class Self>
Self& TweenApi<Self>::SetId(int id) {
  if (TweenCore* c = core()) {
    c->intId = id;
    c->hasIntId = true;
  }
  return self();
}

template <class Self>
Self& TweenApi<Self>::SetId(Object* id) {
  if (TweenCore* c = core()) c->objectId = Ref<Object>(id);
  return self();
}

template <class Self>
Self& TweenApi<Self>::SetTarget(Object* target) {
  if (TweenCore* c = core()) {
    c->target = Ref<Object>(target);
    // Target and guard may now differ. The guard is left as it was, since the getter and setter
    // still work on the original object.
    c->guardIsTarget = false;
  }
  return self();
}

template <class Self>
Self& TweenApi<Self>::SetRelative(bool relative) {
  TweenCore* c = core();
  if (c && !c->creationLocked) c->isRelative = relative;
  return self();
}

template <class Self>
Self& TweenApi<Self>::SetAutoKill(bool autoKill) {
  TweenCore* c = core();
  if (c && !c->creationLocked) c->autoKill = autoKill;
  return self();
}

// Leaves the update type as it is. The other overload sets both, so passing only a type there also
// switches back to scaled time, its default.
template <class Self>
Self& TweenApi<Self>::SetUpdate(bool independent) {
  if (TweenCore* c = core()) c->independent = independent;
  return self();
}

template <class Self>
Self& TweenApi<Self>::SetUpdate(UpdateType type, bool independent) {
  if (TweenCore* c = core()) {
    c->updateType = type;
    c->independent = independent;
  }
  return self();
}

template <class Self>
Self& TweenApi<Self>::SetTimeScale(float scale) {
  if (TweenCore* c = core())
    if (scale >= 0) c->timeScale = scale;
  return self();
}

template <class Self>
Self& TweenApi<Self>::From(bool relative) {
  TweenCore* c = core();
  // MakeFrom applies the start value at once instead of at the first update, so the targets must
  // be alive now.
  if (!c || c->creationLocked || !c->TargetsAlive()) return self();
  try {
    if (!c->MakeFrom(relative))
      Log::Warning("[tween] From: only value tweens can play from a value");
  } catch (...) {
    // An exception ends the tween without completing it and does not reach the caller. `c` must
    // not be used after this; the returned handle reads dead.
    c->system->KillTween(c, false);
  }
  return self();
}

// ---- Callbacks ----

template <class Self>
Self& TweenApi<Self>::OnStart(TweenCallback cb) {
  // As with the other callback setters, there is no creationLocked test, so a callback can be
  // replaced while the tween runs. On a dead handle the callback is dropped and never fires,
  // OnKill included.
  if (TweenCore* c = core()) c->Callbacks().onStart = std::move(cb);
  return self();
}
template <class Self>
Self& TweenApi<Self>::OnPlay(TweenCallback cb) {
  if (TweenCore* c = core()) c->Callbacks().onPlay = std::move(cb);
  return self();
}
template <class Self>
Self& TweenApi<Self>::OnUpdate(TweenCallback cb) {
  if (TweenCore* c = core()) c->Callbacks().onUpdate = std::move(cb);
  return self();
}
template <class Self>
Self& TweenApi<Self>::OnStepComplete(TweenCallback cb) {
  if (TweenCore* c = core()) c->Callbacks().onStepComplete = std::move(cb);
  return self();
}
template <class Self>
Self& TweenApi<Self>::OnComplete(TweenCallback cb) {
  if (TweenCore* c = core()) c->Callbacks().onComplete = std::move(cb);
  return self();
}
template <class Self>
Self& TweenApi<Self>::OnKill(TweenCallback cb) {
  if (TweenCore* c = core()) c->Callbacks().onKill = std::move(cb);
  return self();
}
template <class Self>
Self& TweenApi<Self>::OnRewind(TweenCallback cb) {
  if (TweenCore* c = core()) c->Callbacks().onRewind = std::move(cb);
  return self();
}
template <class Self>
Self& TweenApi<Self>::OnPause(TweenCallback cb) {
  if (TweenCore* c = core()) c->Callbacks().onPause = std::move(cb);
  return self();
}
template <class Self>
Self& TweenApi<Self>::OnWaypointChange(std::function<void(int)> cb) {
  if (TweenCore* c = core()) c->Callbacks().onWaypointChange = std::move(cb);
  return self();
}

// ---- Controls ----

template <class Self>
Self& TweenApi<Self>::Pause() {
  TweenCore* c = core();
  // A tween with a parent is moved by its sequence, so controlling it alone would put it out of
  // step with the timeline. The controls below share this test.
  if (c && !c->parent) c->system->PauseTween(c);
  return self();
}

template <class Self>
Self& TweenApi<Self>::Play() {
  TweenCore* c = core();
  if (c && !c->parent) c->system->PlayTween(c);
  return self();
}

template <class Self>
Self& TweenApi<Self>::TogglePause() {
  TweenCore* c = core();
  if (c && !c->parent) {
    // isPlaying is also true during the delay, so toggling then pauses the wait.
    if (c->isPlaying) {
      c->system->PauseTween(c);
    } else {
      c->system->PlayTween(c);
    }
  }
  return self();
}

template <class Self>
void TweenApi<Self>::Kill(bool complete) {
  TweenCore* c = core();
  if (c && !c->parent) c->system->KillTween(c, complete);
}

template <class Self>
void TweenApi<Self>::Complete() {
  TweenCore* c = core();
  if (c && !c->parent) c->system->CompleteTween(c);
}

template <class Self>
void TweenApi<Self>::Restart(bool includeDelay, float changeDelayTo) {
  TweenCore* c = core();
  // The default `changeDelayTo` of -1 keeps the current delay, while 0 is a real value that
  // removes it.
  if (c && !c->parent) c->system->RestartTween(c, includeDelay, changeDelayTo);
}

template <class Self>
void TweenApi<Self>::Rewind(bool includeDelay) {
  TweenCore* c = core();
  if (c && !c->parent) c->system->RewindTween(c, includeDelay);
}

template <class Self>
void TweenApi<Self>::Goto(float seconds, bool andPlay) {
  TweenCore* c = core();
  if (c && !c->parent) c->system->GotoTween(c, seconds, andPlay);
}

// The header declares these instantiations extern and the member bodies exist only here, so other
// source files link against these two lines. A further handle type would need its own line in both
// places.
template class TweenApi<Tween>;
template class TweenApi<Sequence>;

}  // namespace tickle
