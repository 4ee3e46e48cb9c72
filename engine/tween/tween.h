// Tween handles: `Tween` (one animated value) and `Sequence` (a timeline of tweens, intervals and
// callbacks), with the fluent settings and the playback controls. A handle is an id plus a
// generation: it reads dead (IsActive() false, every call a no-op) once its tween is killed or
// has completed with auto-kill, so holding one across frames is always safe.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/ease.h"

namespace tickle {

class TweenCore;

using TweenCallback = std::function<void()>;

/// How a tween with several loops goes on after each loop: from its start again, back and forth
/// (odd loops play the forward curve backwards in time), or continuing from the last end value.
enum class LoopType { Restart, Yoyo, Incremental };

/// Which frame point advances the tween: after Update (Normal), at the animation pass before
/// LateUpdate (Late), or every fixed step with the fixed delta while time runs (Fixed).
enum class UpdateType { Normal, Late, Fixed };

/// Rotation tweens to Euler angles: Fast takes the shortest way on each axis (never more than
/// 180 degrees); FastBeyond360 goes exactly from the current angles to the given ones (720 from 0
/// is two whole turns).
enum class RotateMode { Fast, FastBeyond360 };

/// Path shapes: straight segments through the waypoints.
enum class PathType { Linear };
/// Full3D moves on every axis.
enum class PathMode { Full3D };

/// Raw slot and generation of a tween handle.
struct TweenHandleId {
  uint32_t slot = 0;
  uint32_t generation = 0;
  bool operator==(const TweenHandleId&) const = default;
};

/// The operations both handle types share; each setting returns the handle itself so calls
/// chain: `DOMove(t, v, 1).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo)`.
/// Settings marked "before start" are ignored once the tween has run its first update (or was
/// added to a sequence); the rest can change at any time. Main thread only.
template <class Self>
class TweenApi {
 public:
  // ---- State ----
  /// Alive: not killed and, with auto-kill, not complete.
  bool IsActive() const;
  /// Alive and not paused (a tween waiting on its delay is playing).
  bool IsPlaying() const;
  /// All loops done (never for endless loops).
  bool IsComplete() const;
  /// The start values have been read (first update after the delay, or a Restart/Goto).
  bool IsInitialized() const;
  /// Seconds played, without the delay; with `includeLoops` counting every completed loop.
  float Elapsed(bool includeLoops = true) const;
  /// Seconds of one loop, or of all loops with `includeLoops` (infinity for endless loops).
  float Duration(bool includeLoops = true) const;
  int CompletedLoops() const;
  int Loops() const;
  float Delay() const;
  float ElapsedDelay() const;
  /// True when this tween was added to a sequence (it then plays only through the sequence).
  bool IsSequenced() const;
  TweenHandleId handleId() const { return id_; }
  explicit operator bool() const { return IsActive(); }
  bool operator==(const TweenApi& o) const { return id_ == o.id_; }

  // ---- Settings ----
  /// Named ease; the overload with one value sets the Back overshoot or the Elastic amplitude,
  /// the one with two sets amplitude and period (seconds) of Elastic eases.
  Self& SetEase(Ease ease);
  Self& SetEase(Ease ease, float overshoot);
  Self& SetEase(Ease ease, float amplitude, float period);
  /// Eases with a curve: its time axis is scaled to the tween's duration (by its last key time).
  Self& SetEase(const AnimationCurve& curve);
  /// Before start. `loops` -1 is endless; 0 counts as 1, below -1 as -1.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart);
  /// Before start. Seconds waited before the tween starts. On a sequence the delay is, by
  /// default, an interval put in front of the timeline (so it repeats every loop);
  /// `asPrependedIntervalIfSequence` false makes it a one-time delay instead.
  Self& SetDelay(float seconds, bool asPrependedIntervalIfSequence = true);
  /// Ids for the DOTween-style filters (Kill, Restart, Play... by id). A tween has at most one
  /// id of each kind.
  Self& SetId(std::string id);
  Self& SetId(int id);
  Self& SetId(Object* id);
  /// Target used by filters (and by DOKill on that object). A tween whose target is destroyed
  /// dies quietly at its next update.
  Self& SetTarget(Object* target);
  /// Before start. The end value is an offset from the start value.
  Self& SetRelative(bool relative = true);
  /// Before start. Whether the tween is killed when it completes (default true).
  Self& SetAutoKill(bool autoKill = true);
  /// `independent` true: runs on unscaled time (keeps going while the world's timeScale is 0).
  Self& SetUpdate(bool independent);
  Self& SetUpdate(UpdateType type, bool independent = false);
  /// Speed factor of this tween alone (1 = normal); negative values are ignored.
  Self& SetTimeScale(float scale);
  /// Before start, tweeners only: jumps to the given end value now and tweens back to the
  /// current value. `relative`: the given value is an offset from the current one.
  Self& From(bool relative = false);

  // ---- Callbacks (replace any earlier one of the same kind) ----
  /// First time the tween starts playing, after its delay; before the first value is applied.
  Self& OnStart(TweenCallback cb);
  /// Each time the tween starts or resumes playing.
  Self& OnPlay(TweenCallback cb);
  /// Each time the value is applied.
  Self& OnUpdate(TweenCallback cb);
  /// Each completed loop (only during normal playback: not on Complete/Kill(true)).
  Self& OnStepComplete(TweenCallback cb);
  /// Once, when all loops are done (also on Complete and Kill(true); never for endless loops).
  Self& OnComplete(TweenCallback cb);
  /// When the tween is removed (killed, auto-killed at completion, or its target destroyed).
  Self& OnKill(TweenCallback cb);
  /// When the tween goes back to its start (Rewind, Restart).
  Self& OnRewind(TweenCallback cb);
  /// When the tween stops playing without being killed.
  Self& OnPause(TweenCallback cb);
  /// Path tweens: the index of the waypoint just reached (0 = the path's first point).
  Self& OnWaypointChange(std::function<void(int)> cb);

  // ---- Controls (no-ops on a dead handle or a tween inside a sequence) ----
  Self& Pause();
  Self& Play();
  Self& TogglePause();
  /// Stops the tween where it is (`complete` false) or after jumping to its end state (`complete`
  /// true: fires OnComplete, not OnStepComplete). Endless tweens are just killed.
  void Kill(bool complete = false);
  /// Jumps to the end state of the last loop and fires OnComplete; endless tweens ignore it.
  void Complete();
  /// Back to the start (the start values read at the first start) and playing again;
  /// `includeDelay` waits the delay again; `changeDelayTo` >= 0 sets a new delay first.
  void Restart(bool includeDelay = true, float changeDelayTo = -1);
  /// Back to the start, paused.
  void Rewind(bool includeDelay = true);
  /// Jumps to `seconds` (loops included) without firing step or sequence callbacks.
  void Goto(float seconds, bool andPlay = false);

 protected:
  TweenApi() = default;
  explicit TweenApi(TweenHandleId id) : id_(id) {}
  TweenCore* core() const;
  Self& self() { return static_cast<Self&>(*this); }
  TweenHandleId id_;
};

class Tween : public TweenApi<Tween> {
 public:
  Tween() = default;
  explicit Tween(TweenHandleId id) : TweenApi(id) {}
};

class Sequence : public TweenApi<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(TweenHandleId id) : TweenApi(id) {}
  operator Tween() const { return Tween(id_); }  // NOLINT: a sequence is a tween

  // Building (before the sequence starts; a tween can join one sequence only, and it must not
  // have started). Positions are seconds on the sequence's timeline. A nested tween keeps its
  // own ease, loops and callbacks; its delay shifts its insert position; endless loops become a
  // very large count. Invalid additions log a "[tween]" warning and are ignored.
  /// At the current end of the timeline.
  Sequence& Append(Tween t);
  /// At the same position as the element added last (tween, callback or interval start).
  Sequence& Join(Tween t);
  /// At `atSeconds`; the timeline grows if needed.
  Sequence& Insert(float atSeconds, Tween t);
  /// At the start, shifting everything else right by the tween's length.
  Sequence& Prepend(Tween t);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  /// Callbacks fire when playback crosses their position (both ways on Yoyo loops), never on
  /// Complete, Kill(true) or Goto.
  Sequence& AppendCallback(TweenCallback cb);
  Sequence& PrependCallback(TweenCallback cb);
  Sequence& InsertCallback(float atSeconds, TweenCallback cb);
};

extern template class TweenApi<Tween>;
extern template class TweenApi<Sequence>;

}  // namespace tickle
