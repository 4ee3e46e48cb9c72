// Sequences: building the timeline and playing it. The playhead moves from the previous to the
// new position; every child whose span it touches is sent to the matching local time, and every
// callback it crosses fires (in normal playback only).
#include <algorithm>
#include <climits>

#include "engine/core/log.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_system.h"

namespace tickle {

namespace {

// Seconds a child has played over all its loops (its own delay is not part of it here).
float ChildElapsed(const TweenCore& c) {
  if (c.duration <= 0) return 0;
  // A child resting at the end of a loop has already counted that loop, so one is taken off. With
  // duration 2, three completed loops and position 2, the result is 2 x 2 + 2 = 6, not 8.
  const int done =
      c.position >= c.duration && c.completedLoops > 0 ? c.completedLoops - 1 : c.completedLoops;
  return float(done) * c.duration + c.position;
}

}  // namespace

SequenceCore::~SequenceCore() = default;

bool SequenceCore::HasAnyCallback() const {
  if (!callbacks) return false;
  const TweenCallbacks& c = *callbacks;
  return c.onStart || c.onPlay || c.onUpdate || c.onStepComplete || c.onComplete || c.onKill ||
         c.onRewind || c.onPause;
}

bool SequenceCore::Startup() {
  // A sequence holding nothing but intervals has no items and refuses to start, unless a callback
  // is set on it.
  if (items.empty() && !HasAnyCallback()) return false;
  // RunCycle relies on ascending times, while Insert and Prepend add items out of order. The sort
  // must be stable so that items at the same time keep the order they were added in.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.at < b.at; });
  return true;
}

bool SequenceCore::InsertTween(float at, TweenCore* t) {
  // Ownership moves from the system to this sequence; t stays usable below because owned, and
  // later the item, keeps it alive. On failure nothing has been changed yet.
  std::unique_ptr<TweenCore> owned = system->TakeForSequence(t);
  if (!owned) return false;
  // The child's delay becomes part of its start time and is zeroed below, or it would count twice.
  // Appending a child with delay 0.5 and FullDuration 2 to a 3 second sequence gives start 3.5 and
  // end 5.5, and a following Join also starts at 3.5.
  at += t->delay;
  lastInsertTime = at;
  t->parent = this;
  t->creationLocked = true;
  // Done before FullDuration is read, so the span is computed from a positive loop count.
  if (t->loops < 0) t->loops = INT_MAX;
  // The child has to survive its own completion, because a looping or rewound sequence plays it
  // again.
  t->autoKill = false;
  t->delay = 0;
  t->elapsedDelay = 0;
  t->delayComplete = true;
  t->sequencedPosition = at;
  t->sequencedEnd = at + t->FullDuration();
  duration = std::max(duration, t->sequencedEnd);
  items.push_back(Item{at, std::move(owned), {}});
  return true;
}

void SequenceCore::InsertCallback(float at, TweenCallback cb) {
  lastInsertTime = at;
  duration = std::max(duration, at);
  items.push_back(Item{at, nullptr, std::move(cb)});
}

// Moves the item times and the children's copies of them together. lastInsertTime is left alone,
// so both callers set it afterwards.
void SequenceCore::ShiftAll(float seconds) {
  for (auto& it : items) {
    it.at += seconds;
    if (it.tween) {
      it.tween->sequencedPosition += seconds;
      it.tween->sequencedEnd += seconds;
    }
  }
  duration += seconds;
}

bool SequenceCore::Apply(float prevPosition, int prevLoops, int newSteps, bool inverse,
                         UpdateMode mode) {
  float prevT = prevPosition;
  float newT = position;
  if (ease != Ease::Linear) {
    // Both ends are eased, so successive updates cover the eased timeline without gaps.
    prevT = duration * EaseAt(prevT);
    newT = duration * EaseAt(newT);
  }
  const bool yoyo = loopType == LoopType::Yoyo;
  // Finds the direction of the leg the playhead was on. At prevPosition == duration the finished
  // loop is already counted, so the parity test flips: one completed loop there still means the
  // forward leg.
  bool legInverse =
      yoyo && duration > 0 && (prevPosition < duration ? prevLoops % 2 != 0 : prevLoops % 2 == 0);
  float cur = legInverse ? duration - prevT : prevT;
  // True at the very start, so that callbacks at time 0 fire; later updates leave out their
  // starting point, which has already been handled.
  bool fresh = prevPosition <= 0 && prevLoops == 0;

  // Finish each loop that ended during this update before playing into the new one.
  for (int step = 0; step < newSteps; ++step) {
    const float end = legInverse ? 0 : duration;
    if (RunCycle(cur, end, mode, fresh) || !active) return true;
    if (yoyo) {
      legInverse = !legInverse;
      cur = end;
      fresh = false;
      continue;
    }
    // The final loop stays at its end instead of rewinding, so the children keep their end values.
    if (step == newSteps - 1 && isComplete) {
      cur = end;
      fresh = false;
      continue;
    }
    // Restart (and Incremental, whose children offset themselves) rewinds every child quietly.
    if (RunCycle(duration, 0, UpdateMode::Goto, false) || !active) return true;
    // For a 2 second Restart loop going from 1.5 to 0.5, the runs are 1.5 to 2, a quiet 2 to 0,
    // then 0 to 0.5 with callbacks at 0 included.
    cur = 0;
    fresh = true;
  }
  const float target = inverse ? duration - newT : newT;
  return RunCycle(cur, target, mode, fresh);
}

// Moves the children from one timeline position to another and returns true once the sequence is
// no longer active, which tells Apply to stop. Forward, callbacks fire after from and up to to;
// backward, before from and down to to.
bool SequenceCore::RunCycle(float from, float to, UpdateMode mode, bool includeFrom) {
  const bool update = mode == UpdateMode::Update;
  // The startupDone test matters at local time 0: an unstarted child also has 0 elapsed but must
  // still be started.
  auto drive = [&](TweenCore& c, float local) {
    // Already there (a child that ended earlier, or one not reached again): nothing to redo.
    if (c.startupDone && ChildElapsed(c) == local) return;
    // A child whose target vanished (or that cannot start) is dropped; the rest plays on.
    if (c.GotoFull(local, mode)) c.active = false;
  };
  if (to >= from) {
    for (size_t i = 0; i < items.size(); ++i) {
      Item& it = items[i];
      if (!it.tween) {
        if (update && (it.at > from || (includeFrom && it.at == from)) && it.at <= to) {
          Call(it.callback);
          // The callback may have killed the sequence, so this is checked before the next item is
          // touched.
          if (!active) return true;
        }
        continue;
      }
      TweenCore& c = *it.tween;
      if (!c.active || it.at > to || c.sequencedEnd < from) continue;
      // Capped at the child's length, so a playhead jumping past its end still lands it on its
      // last value.
      drive(c, std::min(to - it.at, c.FullDuration()));
      if (!active) return true;
    }
  } else {
    // Later children are undone first, so where two overlap on one property the earlier child has
    // the last word. The decrement sits in the test because i is unsigned.
    for (size_t i = items.size(); i-- > 0;) {
      Item& it = items[i];
      if (!it.tween) {
        if (update && it.at < from && it.at >= to) {
          Call(it.callback);
          if (!active) return true;
        }
        continue;
      }
      TweenCore& c = *it.tween;
      if (!c.active || it.at > from || c.sequencedEnd < to) continue;
      // The lower bound catches children that start after to: one at 3 with the playhead at 1
      // would get -2 and is sent to 0.
      drive(c, std::clamp(to - it.at, 0.0f, c.FullDuration()));
      if (!active) return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Building through the handle

namespace {

// Gives the core while it may still be edited. A dead handle or another kind of tween yields null
// silently; a locked sequence logs a warning. The builder methods return *this either way, so a
// chain carries on.
SequenceCore* Building(TweenCore* c, const char* what) {
  if (!c) return nullptr;
  if (c->kind != TweenCore::Kind::Sequence) return nullptr;
  if (c->creationLocked) {
    Log::Warning(std::string("[tween] Sequence.") + what +
                 ": the sequence has already started or is nested; ignored");
    return nullptr;
  }
  return static_cast<SequenceCore*>(c);
}

TweenCore* Addable(SequenceCore* s, const Tween& t, const char* what) {
  TweenCore* c = TweenSystem::Lookup(t.handleId());
  const char* problem = nullptr;
  // Liveness comes first because the other tests read through c.
  if (!c) {
    problem = "the tween is not alive";
  } else if (c == s) {
    problem = "a sequence cannot contain itself";
  } else if (c->parent || c->listIndex < 0) {
    problem = "the tween is already nested in a sequence";
  } else if (c->creationLocked || c->startupDone) {
    problem = "the tween has already started";
  } else if (c->system != s->system) {
    problem = "the tween belongs to another world";
  }
  if (problem) {
    Log::Warning(std::string("[tween] Sequence.") + what + ": " + problem + "; ignored");
    return nullptr;
  }
  return c;
}

}  // namespace

Sequence& Sequence::Append(Tween t) {
  if (SequenceCore* s = Building(core(), "Append"))
    if (TweenCore* c = Addable(s, t, "Append")) s->InsertTween(s->duration, c);
  return *this;
}

Sequence& Sequence::Join(Tween t) {
  // lastInsertTime is the start of the latest addition, after its delay, so the joined tween runs
  // alongside it.
  if (SequenceCore* s = Building(core(), "Join"))
    if (TweenCore* c = Addable(s, t, "Join")) s->InsertTween(s->lastInsertTime, c);
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween t) {
  if (SequenceCore* s = Building(core(), "Insert"))
    if (TweenCore* c = Addable(s, t, "Insert")) s->InsertTween(std::max(0.0f, atSeconds), c);
  return *this;
}

Sequence& Sequence::Prepend(Tween t) {
  if (SequenceCore* s = Building(core(), "Prepend")) {
    if (TweenCore* c = Addable(s, t, "Prepend")) {
      // Read before InsertTween, which clears the delay and replaces an endless loop count. An
      // endless child adds no length here; otherwise the other items would be pushed out of reach.
      const float loopsLength = c->loops < 0 ? 0 : c->FullDuration();
      s->ShiftAll(c->delay + loopsLength);
      s->InsertTween(0, c);
      // InsertTween left the child's delay in this field; resetting it makes a following Join
      // start at 0.
      s->lastInsertTime = 0;
    }
  }
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (SequenceCore* s = Building(core(), "AppendInterval")) {
    // An interval adds length but no item. A Join after it starts where the interval begins, an
    // Append where it ends.
    s->lastInsertTime = s->duration;
    s->duration += std::max(0.0f, seconds);
  }
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (SequenceCore* s = Building(core(), "PrependInterval")) {
    s->ShiftAll(std::max(0.0f, seconds));
    s->lastInsertTime = 0;
  }
  return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback cb) {
  if (SequenceCore* s = Building(core(), "AppendCallback")) s->InsertCallback(s->duration, cb);
  return *this;
}

Sequence& Sequence::PrependCallback(TweenCallback cb) {
  // Nothing is shifted, and the stable sort places this callback after items already at time 0.
  if (SequenceCore* s = Building(core(), "PrependCallback")) s->InsertCallback(0, cb);
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, TweenCallback cb) {
  if (SequenceCore* s = Building(core(), "InsertCallback")) {
    s->InsertCallback(std::max(0.0f, atSeconds), cb);
  }
  return *this;
}

}  // namespace tickle
