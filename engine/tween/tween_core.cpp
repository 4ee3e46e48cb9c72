// The playback state machine shared by tweeners and sequences, the value tweeners' rotation
// rules, and the path tweener.
#include "engine/tween/tween_core.h"

#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/log.h"

namespace tickle {

// Playback runs on two numbers, the position within one loop and the count of finished loops.
// GotoFull turns seconds into that pair; Goto starts the tween up if needed, clamps and stores the
// pair, has the virtual Apply write the value, then fires callbacks. A true result from either
// asks the caller to kill the tween, since nothing here frees a record. The rotation helpers feed
// the Vector3 change computed at startup, and the path tweener supplies its own Startup and Apply.
// Destroying a record gives its handle slot back.
TweenCore::~TweenCore() {
  detail::ReleaseTweenSlot(handle);
}

void TweenCore::CallGuarded(const TweenCallback& cb) {
  // A throwing callback must not take the frame loop (or the other tweens) down with it. It runs
  // from a copy: it may replace itself (or its tween's other callbacks) while it runs.
  try {
    const TweenCallback copy = cb;
    copy();
  } catch (const std::exception& e) {
    Log::Warning(std::string("[tween] a tween callback threw: ") + e.what());
  } catch (...) {
    Log::Warning("[tween] a tween callback threw");
  }
}

float TweenCore::FullDuration() const {
  if (loops < 0) return std::numeric_limits<float>::infinity();
  return duration * float(loops);
}

// Takes the total time waited, not a frame's delta. With delay 0.5 and elapsed 0.6 it returns 0.1,
// which the caller plays at once, so no time is lost at the switch.
float TweenCore::UpdateDelay(float elapsed) {
  if (elapsed >= delay) {
    elapsedDelay = delay;
    delayComplete = true;
    return elapsed - delay;
  }
  elapsedDelay = elapsed;
  return 0;
}

// With duration 2 and loops 3, 5 seconds gives 2 finished loops and position 1; 6 seconds or more
// gives 3 loops and position 2, because a finished tween rests at the end of its last loop, not at
// 0.
bool TweenCore::GotoFull(float seconds, UpdateMode mode) {
  if (seconds < 0) seconds = 0;
  int toLoops = 0;
  float toPosition = 0;
  if (duration <= 0) {
    // Without a length there is nothing to divide by: a finite tween counts as finished, an
    // endless one as one loop in.
    toLoops = loops < 0 ? 1 : loops;
  } else {
    toLoops = int(std::floor(seconds / duration));
    toPosition = seconds - float(toLoops) * duration;
    // Rounding in the division and product can leave the remainder slightly below 0 or at a full
    // duration; both are pulled back into range.
    if (toPosition < 0) toPosition = 0;
    if (toPosition >= duration) {
      ++toLoops;
      toPosition = 0;
    }
    if (loops >= 0 && toLoops >= loops) {
      toLoops = loops;
      toPosition = duration;
    }
  }
  return Goto(toPosition, toLoops, mode);
}

bool TweenCore::Goto(float toPosition, int toLoops, UpdateMode mode) {
  if (!startupDone) {
    // Set before Startup runs, so a failed or throwing startup is not tried again; the tween is
    // reported for killing instead.
    startupDone = true;
    creationLocked = true;
    bool ok = false;
    try {
      ok = TargetsAlive() && Startup();
    } catch (...) {
      ok = false;
    }
    if (!ok) return true;
  }
  // A jump leaves playedOnce alone, so onStart and onPlay are still due at the first normal
  // update.
  if (!playedOnce && mode == UpdateMode::Update) {
    playedOnce = true;
    Call(&TweenCallbacks::onStart);
    // A callback may kill its own tween, which clears active at once; active is therefore tested
    // again after user code has run.
    if (!active) return true;
    Call(&TweenCallbacks::onPlay);
    if (!active) return true;
  }
  const float prevPosition = position;
  const int prevLoops = completedLoops;
  const bool wasRewound = prevPosition <= 0 && prevLoops <= 0;
  const bool wasComplete = isComplete;
  completedLoops = toLoops;
  isComplete = loops >= 0 && completedLoops >= loops;
  const int newSteps =
      mode == UpdateMode::Update && completedLoops > prevLoops ? completedLoops - prevLoops : 0;
  if (isComplete) {
    // The last loop is already counted while the position stays at its end, so the Yoyo test below
    // flips parity there. With loops 2 it ends at position = duration and completedLoops 2, which
    // is inverse, so the value is back at the start.
    position = duration;
  } else {
    position = toPosition < 0 ? 0 : (toPosition > duration ? duration : toPosition);
  }
  const bool wasPlaying = isPlaying;
  if (isPlaying) isPlaying = !isComplete;
  // The return leg of a Yoyo loop plays the forward curve backwards in time.
  const bool inverse = loopType == LoopType::Yoyo &&
                       (position < duration ? completedLoops % 2 != 0 : completedLoops % 2 == 0);

  if (!TargetsAlive()) return true;
  bool failed = false;
  try {
    failed = Apply(prevPosition, prevLoops, newSteps, inverse, mode);
  } catch (...) {
    failed = true;  // a getter or setter on a vanished target: the tween dies quietly
  }
  if (failed || !active) return true;
  // Without callbacks nothing below can run (and none can be added meanwhile).
  if (!callbacks) return autoKill && isComplete;

  Call(&TweenCallbacks::onUpdate);
  if (active && position <= 0 && completedLoops <= 0 && !wasRewound)
    Call(&TweenCallbacks::onRewind);
  for (int i = 0; i < newSteps && active; ++i) Call(&TweenCallbacks::onStepComplete);
  // Comparing with the earlier state makes this fire on the change to complete, not on later moves
  // that stay complete.
  if (active && isComplete && !wasComplete) Call(&TweenCallbacks::onComplete);
  // A tween that auto-kill is about to remove gets no onPause for stopping at its end.
  if (active && !isPlaying && wasPlaying && (!isComplete || !autoKill))
    Call(&TweenCallbacks::onPause);
  return !active || (autoKill && isComplete);
}

// ---------------------------------------------------------------------------------------------
// Rotations

namespace detail {

// Fast mode takes the shorter way round on each axis: from 350 to 10 the raw difference is -340,
// which becomes +20. Relative and beyond-360 changes keep the full difference, so they can turn
// more than once.
Vector3 RotationChange(const Vector3& start, const Vector3& end, RotateMode mode, bool relative) {
  if (relative || mode == RotateMode::FastBeyond360) return end - start;
  Vector3 change;
  for (int i = 0; i < 3; ++i) {
    float c = std::fmod(end[i], 360.0f) - start[i];
    const float a = std::fabs(c);
    if (a > 180) c = c > 0 ? -(360 - a) : 360 - a;
    change[i] = c;
  }
  return change;
}

Vector3 PreferredEulerStart(const Vector3& start, const Vector3& end) {
  // (x, y, z) and (180 - x, y + 180, z + 180) are the same rotation in z-x-y order; take the
  // one that reaches `end` with less turning.
  const Vector3 alt{Mathf::Repeat360(180 - start.x), Mathf::Repeat360(start.y + 180),
                    Mathf::Repeat360(start.z + 180)};
  auto cost = [&end](const Vector3& s) {
    const Vector3 c = RotationChange(s, end, RotateMode::Fast, false);
    return std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z);
  };
  // The small margin keeps the start as read when both routes cost the same but for rounding.
  return cost(alt) + 1e-3f < cost(start) ? alt : start;
}

}  // namespace detail

template <>
void Tweener<Vector3>::ComputeChange() {
  if (plug == TweenerPlug::Plain) {
    changeValue = endValue - startValue;
    return;
  }
  // Swaps the start for its equivalent triple only when it was read from the object; a start set
  // by MakeFrom stays as given.
  if (plug == TweenerPlug::RotateFast && !isRelative && !startValueSet)
    startValue = detail::PreferredEulerStart(startValue, endValue);
  changeValue = detail::RotationChange(
      startValue, endValue,
      plug == TweenerPlug::RotateFast ? RotateMode::Fast : RotateMode::FastBeyond360, isRelative);
}

// These match the extern template lines in the header; a new value type needs a line in both
// places.
template class Tweener<float>;
template class Tweener<Vector2>;
template class Tweener<Vector3>;
template class Tweener<Color>;

// ---------------------------------------------------------------------------------------------
// Paths

bool PathTweener::Startup() {
  if (waypoints.empty()) {
    Log::Error("[tween] DOPath: the path has no waypoints; the tween is dropped");
    return false;
  }
  const Vector3 current = getter();
  // The path starts where the object is, unless it already stands on the first waypoint.
  if (waypoints.size() == 1 || !NearlyEqual(current, waypoints.front(), 1e-4f))
    waypoints.insert(waypoints.begin(), current);
  // Running lengths: segments of 3 and 4 give {0, 3, 7}. Apply searches this table, so it must
  // match waypoints entry for entry.
  cumulative_.assign(waypoints.size(), 0.0f);
  for (size_t i = 1; i < waypoints.size(); ++i)
    cumulative_[i] = cumulative_[i - 1] + Vector3::Distance(waypoints[i - 1], waypoints[i]);
  return true;
}

bool PathTweener::Apply(float, int, int, bool inverse, UpdateMode mode) {
  const float total = cumulative_.back();
  float perc = EaseAt(inverse ? duration - position : position);
  // Eases that overshoot are cut off here, so the object does not leave the ends of the path.
  perc = perc < 0 ? 0 : (perc > 1 ? 1 : perc);
  const float distance = perc * total;
  size_t seg = 0;
  while (seg + 2 < waypoints.size() && cumulative_[seg + 1] <= distance) ++seg;
  Vector3 p = waypoints[seg];
  int reached = int(seg);
  if (waypoints.size() > 1) {
    const float len = cumulative_[seg + 1] - cumulative_[seg];
    // With lengths {0, 3, 7} and half progress, distance 3.5 falls in segment 1 at f = 0.5 / 4 =
    // 0.125. A segment of zero length counts as fully travelled, which avoids dividing by zero.
    const float f = len > 0 ? (distance - cumulative_[seg]) / len : 1.0f;
    p = Vector3::LerpUnclamped(waypoints[seg], waypoints[seg + 1], f);
    if (f >= 1) reached = int(seg) + 1;
  }
  // Each finished loop shifts the path by its start-to-end offset. On completion the last loop is
  // already counted, so one is taken off.
  if (loopType == LoopType::Incremental)
    p += (waypoints.back() - waypoints.front()) *
         float(isComplete ? completedLoops - 1 : completedLoops);
  setter(p);
  if (reached != lastWaypoint) {
    // Recorded on jumps too, so a later update does not report a waypoint that a jump already
    // reached.
    lastWaypoint = reached;
    if (mode == UpdateMode::Update && callbacks && callbacks->onWaypointChange) {
      try {
        const std::function<void(int)> cb = callbacks->onWaypointChange;
        cb(reached);
      } catch (...) {
        Log::Warning("[tween] a waypoint callback threw");
      }
    }
  }
  return false;
}

}  // namespace tickle
