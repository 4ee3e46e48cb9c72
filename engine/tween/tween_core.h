// The tween records behind the handles: the shared playback state machine (TweenCore), value
// tweeners, path tweeners and sequences. Internal to the tween library and its shortcut files;
// game code uses tween.h, shortcuts.h and dotween.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_system.h"

namespace tickle {

class TweenSystem;
class SequenceCore;

/// Update: normal playback (every callback). Goto: a jump (no OnStart, no step or sequence
/// callbacks).
enum class UpdateMode : uint8_t { Update, Goto };

/// The callbacks a tween may carry (see TweenApi for when each fires).
struct TweenCallbacks {
  TweenCallback onStart, onPlay, onUpdate, onStepComplete, onComplete, onKill, onRewind, onPause;
  std::function<void(int)> onWaypointChange;
};

class TweenCore {
 public:
  enum class Kind : uint8_t { Tweener, Sequence };
  explicit TweenCore(Kind k) : kind(k) {}
  virtual ~TweenCore();
  TweenCore(const TweenCore&) = delete;
  TweenCore& operator=(const TweenCore&) = delete;

  /// Reads start values and prepares the change; false means the tween cannot run (it is then
  /// killed).
  virtual bool Startup() = 0;
  /// Writes the value for the current position/loops; true means the tween must be killed.
  virtual bool Apply(float prevPosition, int prevLoops, int newSteps, bool inverse,
                     UpdateMode mode) = 0;

  /// Both the filter target and the object the value lives on are still there (or were never
  /// set). One lookup when they are the same object (every shortcut until SetTarget).
  bool TargetsAlive() const {
    if (guard.WasSet() && !guard.get()) return false;
    return guardIsTarget || !target.WasSet() || target.get();
  }
  /// Moves to `toPosition` inside loop `toLoops`, applies the value and fires callbacks. Returns
  /// true when the tween must be killed (auto-kill at completion, failed startup, dead target).
  bool Goto(float toPosition, int toLoops, UpdateMode mode);
  /// Goto by seconds counted over all loops (what sequences drive their children with).
  bool GotoFull(float seconds, UpdateMode mode);
  /// Accumulates delay; returns the time left over once the delay is over (<= 0 while waiting).
  float UpdateDelay(float elapsed);
  /// Length of all loops (the value used inside sequences).
  float FullDuration() const;
  /// Runs a user callback, if set; exceptions are swallowed with a warning line.
  void Call(const TweenCallback& cb) {
    if (cb) CallGuarded(cb);
  }
  void Call(TweenCallback TweenCallbacks::*which) {
    if (callbacks && (*callbacks).*which) CallGuarded((*callbacks).*which);
  }
  void CallGuarded(const TweenCallback& cb);
  /// Tweeners only: turns the tween into a "from" tween (see TweenApi::From); false when the
  /// tween does not support it.
  virtual bool MakeFrom(bool /*relative*/) { return false; }
  /// The eased progress of `time` seconds into one loop.
  float EaseAt(float time) const {
    // The default ease, computed here exactly as EaseManager does: most tweens use it.
    if (ease == Ease::OutQuad && duration > 0) {
      const float t = time / duration;
      return -t * (t - 2);
    }
    return EaseManager::Evaluate(ease, time, duration, overshoot, period, curve.get());
  }

  // Read every update: kept together at the front of the record.
  const Kind kind;
  bool active = true;
  bool isPlaying = true;
  bool independent = false;
  bool delayComplete = true;
  bool startupDone = false;
  bool playedOnce = false;
  bool isComplete = false;
  bool autoKill = true;
  bool creationLocked = false;
  bool isRelative = false;
  bool guardIsTarget = false;  // target and guard name the same object
  UpdateType updateType = UpdateType::Normal;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  float position = 0;
  float duration = 0;
  float timeScale = 1;
  int completedLoops = 0;
  int loops = 1;
  float elapsedDelay = 0;
  float delay = 0;
  float overshoot = kDefaultOvershoot;
  float period = 0;
  Ref<Object> guard;   // the object the value lives on (shortcuts); the tween dies with it
  Ref<Object> target;  // filters, and the tween dies when it is destroyed
  SequenceCore* parent = nullptr;  // set while nested in a sequence
  std::unique_ptr<AnimationCurve> curve;

  TweenSystem* system = nullptr;
  TweenHandleId handle;
  int32_t listIndex = -1;  // index in the system's list of top-level tweens

  // Identity for filters.
  std::string stringId;
  bool hasStringId = false;
  bool hasIntId = false;
  int intId = 0;
  Ref<Object> objectId;

  // Placement inside a sequence (seconds on the parent's timeline).
  float sequencedPosition = 0;
  float sequencedEnd = 0;

  /// The user callbacks, made on first use (most tweens have none).
  TweenCallbacks& Callbacks() {
    if (!callbacks) callbacks = std::make_unique<TweenCallbacks>();
    return *callbacks;
  }
  std::unique_ptr<TweenCallbacks> callbacks;
};

namespace detail {
/// Frees a handle slot (the record is being destroyed).
void ReleaseTweenSlot(TweenHandleId id);

// Value arithmetic for the tweenable types (Color has no operators of its own).
inline float Add(float a, float b) {
  return a + b;
}
inline float Sub(float a, float b) {
  return a - b;
}
inline float Mul(float a, float s) {
  return a * s;
}
inline Vector2 Add(Vector2 a, Vector2 b) {
  return a + b;
}
inline Vector2 Sub(Vector2 a, Vector2 b) {
  return a - b;
}
inline Vector2 Mul(Vector2 a, float s) {
  return a * s;
}
inline Vector3 Add(const Vector3& a, const Vector3& b) {
  return a + b;
}
inline Vector3 Sub(const Vector3& a, const Vector3& b) {
  return a - b;
}
inline Vector3 Mul(const Vector3& a, float s) {
  return a * s;
}
inline Color Add(const Color& a, const Color& b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
inline Color Sub(const Color& a, const Color& b) {
  return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
inline Color Mul(const Color& a, float s) {
  return {a.r * s, a.g * s, a.b * s, a.a * s};
}

/// The change of a Euler rotation tween from `start` (each angle in [0,360)) to `end`.
Vector3 RotationChange(const Vector3& start, const Vector3& end, RotateMode mode, bool relative);
/// Of the two Euler triples describing the same rotation as `start`, the one whose shortest
/// per-axis route to `end` is smaller in total (avoids a wobble on single-axis swings).
Vector3 PreferredEulerStart(const Vector3& start, const Vector3& end);
}  // namespace detail

/// How a value tweener interprets its values.
enum class TweenerPlug : uint8_t { Plain, RotateFast, RotateBeyond360 };

/// A tween of one value of type T (float, Vector2, Vector3, Color) through a getter and a setter.
template <class T>
class Tweener final : public TweenCore {
 public:
  Tweener() : TweenCore(Kind::Tweener) {}

  bool Startup() override {
    if (!startValueSet) startValue = getter();
    if (isRelative && !startValueSet) endValue = detail::Add(startValue, endValue);
    ComputeChange();
    return true;
  }

  bool Apply(float, int, int, bool inverse, UpdateMode) override {
    T from = startValue;
    if (loopType == LoopType::Incremental)
      from = detail::Add(
          from, detail::Mul(changeValue, float(isComplete ? completedLoops - 1 : completedLoops)));
    const bool parentIncremental = ParentIncremental();
    if (parentIncremental) from = detail::Add(from, ParentIncrement());
    const float e = EaseAt(inverse ? duration - position : position);
    // The curve's ends land exactly on the given values (start + change can differ in the last
    // bit), so a finished tween reads back the very value it was asked for.
    const bool plain = loopType != LoopType::Incremental && !parentIncremental;
    if (plain && e == 1) {
      setter(endValue);
    } else if (plain && e == 0) {
      setter(startValue);
    } else {
      setter(detail::Add(from, detail::Mul(changeValue, e)));
    }
    return false;
  }

  /// The value jumps to the given end (or current + end when relative) now and the tween then
  /// goes back to the current value.
  bool MakeFrom(bool relative) override {
    const T current = getter();
    startValue = relative ? detail::Add(current, endValue) : endValue;
    endValue = current;
    startValueSet = true;
    setter(startValue);
    return true;
  }

  std::function<T()> getter;
  std::function<void(const T&)> setter;
  T startValue{}, endValue{}, changeValue{};
  TweenerPlug plug = TweenerPlug::Plain;
  RotateMode rotateMode = RotateMode::Fast;
  bool startValueSet = false;

 private:
  void ComputeChange();
  bool ParentIncremental() const;
  T ParentIncrement() const;
};

/// A tween along straight segments through waypoints, at constant speed over the whole length.
class PathTweener final : public TweenCore {
 public:
  PathTweener() : TweenCore(Kind::Tweener) {}
  bool Startup() override;
  bool Apply(float prevPosition, int prevLoops, int newSteps, bool inverse,
             UpdateMode mode) override;

  std::function<Vector3()> getter;
  std::function<void(const Vector3&)> setter;
  std::vector<Vector3> waypoints;  // as given; after startup the full path (start included)
  int resolution = 10;
  int lastWaypoint = -1;

 private:
  std::vector<float> cumulative_;  // length of the path up to each waypoint
};

/// A timeline of nested tweens and callbacks. Its playhead drives the children by absolute
/// time, in start order going forward and in reverse order going backward.
class SequenceCore final : public TweenCore {
 public:
  struct Item {
    float at = 0;
    std::unique_ptr<TweenCore> tween;  // null for a callback
    TweenCallback callback;
  };

  SequenceCore() : TweenCore(Kind::Sequence) { ease = Ease::Linear; }
  ~SequenceCore() override;
  bool Startup() override;
  bool Apply(float prevPosition, int prevLoops, int newSteps, bool inverse,
             UpdateMode mode) override;

  /// Adds a tween at `at` seconds (its own delay added); takes it from the system.
  bool InsertTween(float at, TweenCore* t);
  void InsertCallback(float at, TweenCallback cb);
  /// Shifts every element right by `seconds`.
  void ShiftAll(float seconds);
  bool HasAnyCallback() const;

  std::vector<Item> items;
  float lastInsertTime = 0;

 private:
  /// Plays the timeline from `from` to `to` (backwards when to < from). `includeFrom` lets a
  /// callback sitting exactly at `from` fire (a fresh start of the timeline).
  bool RunCycle(float from, float to, UpdateMode mode, bool includeFrom);
};

template <class T>
void Tweener<T>::ComputeChange() {
  changeValue = detail::Sub(endValue, startValue);
}

template <>
void Tweener<Vector3>::ComputeChange();

template <class T>
bool Tweener<T>::ParentIncremental() const {
  return parent && parent->loopType == LoopType::Incremental;
}

template <class T>
T Tweener<T>::ParentIncrement() const {
  // A tween nested in an incremental sequence goes on from where the previous sequence loop left
  // it: its whole change (all of its own loops when it is incremental too) per parent loop.
  const TweenCore* p = parent;
  const int parentLoops = p->isComplete ? p->completedLoops - 1 : p->completedLoops;
  const int own = loopType == LoopType::Incremental ? loops : 1;
  return detail::Mul(changeValue, float(own * parentLoops));
}

namespace detail {
/// Creates a playing value tween in `world`'s tween system. `guard` (may be null) is the object
/// the value lives on: it becomes the tween's target, and the tween dies with it.
template <class T>
Tween MakeValueTween(World& world, Object* guard, std::function<T()> getter,
                     std::function<void(const T&)> setter, const T& endValue, float duration,
                     TweenerPlug plug = TweenerPlug::Plain) {
  auto t = std::make_unique<Tweener<T>>();
  t->getter = std::move(getter);
  t->setter = std::move(setter);
  t->endValue = endValue;
  t->duration = duration > 0 ? duration : 0;
  t->plug = plug;
  if (guard) {
    t->guard = Ref<Object>(guard);
    t->target = Ref<Object>(guard);
    t->guardIsTarget = true;
  }
  return Tween(world.System<TweenSystem>()->Add(std::move(t)));
}
}  // namespace detail

extern template class Tweener<float>;
extern template class Tweener<Vector2>;
extern template class Tweener<Vector3>;
extern template class Tweener<Color>;

}  // namespace tickle
