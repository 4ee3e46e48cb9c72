// The tween system: the handle slot table, the per-frame advance, kills deferred to the end of
// whatever tween code is running, and the filtered operations.
#include "engine/tween/tween_system.h"

#include <cmath>

#include "engine/tween/tween_core.h"

namespace tickle {

namespace {

// Handle slots are shared by every world (like object slots): a slot's generation moves on when
// its tween is freed, so a stale handle never reaches a newer tween. Main thread only.
struct Slot {
  TweenCore* core = nullptr;
  // Starts at 1 and skips 0 when it wraps, so a handle with generation 0 matches no slot.
  uint32_t generation = 1;
};

std::vector<Slot>& Slots() {
  static std::vector<Slot> slots(1);  // slot 0 is never used: a zero handle is empty
  return slots;
}

std::vector<uint32_t>& FreeSlots() {
  static std::vector<uint32_t> free;
  return free;
}

// Takes the most recently freed slot first. If slot 3 was freed at generation 1, release moved it
// to 2, so the new tween gets {3, 2} and an old {3, 1} fails in Lookup.
TweenHandleId RegisterSlot(TweenCore* core) {
  auto& slots = Slots();
  auto& free = FreeSlots();
  uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = uint32_t(slots.size());
    slots.emplace_back();
  }
  slots[index].core = core;
  return {index, slots[index].generation};
}

// Step ignores smaller time steps, so at a time scale of zero a tween stands still and fires no
// callbacks.
constexpr float kMinDelta = 1e-6f;

}  // namespace

void detail::ReleaseTweenSlot(TweenHandleId id) {
  auto& slots = Slots();
  if (id.slot == 0 || id.slot >= slots.size()) return;
  Slot& s = slots[id.slot];
  // A handle that was already released no longer matches, so a slot cannot enter the free list
  // twice and be given to two tweens.
  if (s.generation != id.generation) return;
  s.core = nullptr;
  if (++s.generation == 0) s.generation = 1;
  FreeSlots().push_back(id.slot);
}

// Also refuses a tween that is killed but not yet freed, so its handle goes dead at the kill, not
// at the later flush.
TweenCore* TweenSystem::Lookup(TweenHandleId id) {
  const auto& slots = Slots();
  if (id.slot == 0 || id.slot >= slots.size()) return nullptr;
  const Slot& s = slots[id.slot];
  if (s.generation != id.generation || !s.core || !s.core->active) return nullptr;
  return s.core;
}

bool TweenFilter::Matches(const TweenCore& t) const {
  switch (kind) {
    case Kind::All:
      return true;
    case Kind::StringId:
      return t.hasStringId && t.stringId == stringId;
    case Kind::IntId:
      return t.hasIntId && t.intId == intId;
    case Kind::Object:
      // An object filter matches either the target or the object id; a null object matches
      // nothing, even tweens without a target.
      return object && (t.target.get() == object || t.objectId.get() == object);
    case Kind::TargetAndStringId:
      return object && t.target.get() == object && t.hasStringId && t.stringId == stringId;
  }
  return false;
}

// Operations nest when callbacks call back into the system. Only the outermost guard flushes, so
// records stay alive while code further up the stack still uses them.
TweenSystem::Busy::~Busy() {
  if (--s_->depth_ == 0) s_->FlushKills();
}

TweenSystem::TweenSystem(World& world) : world_(world) {}

TweenSystem::~TweenSystem() {
  // The world is going away: tweens are freed without callbacks.
  depth_ = 1;
  // With depth_ at 1, FlushKills returns early, so the raw pointers in killList_ are not followed
  // while their records are being destroyed.
  tweens_.clear();
  killList_.clear();
}

// The raw pointer stays valid after the move because only ownership changes hands. A callback may
// call this during Advance and reallocate the list, which is why the loops there go by index.
TweenHandleId TweenSystem::Add(std::unique_ptr<TweenCore> tween) {
  TweenCore* t = tween.get();
  t->system = this;
  t->handle = RegisterSlot(t);
  t->listIndex = int32_t(tweens_.size());
  tweens_.push_back(std::move(tween));
  return t->handle;
}

// Leaves an empty entry instead of erasing it, so the other tweens keep their listIndex and a
// running loop skips nothing. The index of -1 keeps FlushKills from touching the list for a tween
// that has moved out.
std::unique_ptr<TweenCore> TweenSystem::TakeForSequence(TweenCore* t) {
  if (t->listIndex < 0 || size_t(t->listIndex) >= tweens_.size()) return nullptr;
  std::unique_ptr<TweenCore> owned = std::move(tweens_[size_t(t->listIndex)]);
  t->listIndex = -1;
  ++holes_;
  return owned;
}

// ---------------------------------------------------------------------------------------------
// Per frame

void TweenSystem::AfterUpdate() {
  Advance(UpdateType::Normal, world_.deltaTime(), world_.unscaledDeltaTime());
}

void TweenSystem::Animate(float dt) {
  Advance(UpdateType::Late, dt, world_.unscaledDeltaTime());
}

void TweenSystem::FixedStep(float dt) {
  // Passes the same step twice, so independent tweens also move by the fixed step here, and not at
  // all while the world's time scale is zero.
  if (world_.timeScale() > 0) Advance(UpdateType::Fixed, dt, dt);
}

void TweenSystem::Advance(UpdateType type, float scaledDt, float unscaledDt) {
  // Entries may shift only when no tween code is running, since an outer loop would otherwise miss
  // or repeat tweens.
  if (depth_ == 0 && holes_ > 0) Compact();
  Busy busy(this);
  // Tweens created while this runs (in callbacks) sit past `count` and wait for the next frame.
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    TweenCore* t = tweens_[i].get();
    if (!t || !t->active || !t->isPlaying || t->updateType != type) continue;
    Step(t, t->independent ? unscaledDt : scaledDt);
  }
}

void TweenSystem::Step(TweenCore* t, float dt) {
  dt *= timeScale_ * t->timeScale;
  if (std::fabs(dt) < kMinDelta) return;
  if (!t->delayComplete) {
    // Goto checks the targets of running tweens; a waiting one is checked here.
    if (!t->TargetsAlive()) {
      MarkKilled(t);
      return;
    }
    // Whatever the delay leaves over is played in this same step: delay 0.5, 0.45 already waited
    // and dt 0.1 leave 0.05.
    dt = t->UpdateDelay(t->elapsedDelay + dt);
    if (dt <= 0) return;
    // This serves a tween that has run before and waited again, as after a restart with its delay.
    // On a first run Goto fires onPlay itself, right after onStart.
    if (t->playedOnce) t->Call(&TweenCallbacks::onPlay);
    if (!t->active) return;
  }
  float toPosition = t->position;
  int toLoops = t->completedLoops;
  if (t->duration <= 0) {
    toPosition = 0;
    // A finite tween without length finishes all its loops in one step; an endless one advances a
    // single loop per step.
    toLoops = t->loops < 0 ? toLoops + 1 : t->loops;
  } else {
    toPosition += dt;
    if (toPosition >= t->duration) {
      // One long step can cross several loops: with duration 1, position 0.8 and dt 1.5 the sum is
      // 2.3, giving 2 wraps and position 0.3. Goto then fires onStepComplete twice.
      int wraps = std::max(1, int(std::floor(toPosition / t->duration)));
      // The quotient can round up to the next whole number; a negative remainder shows this, and
      // one wrap is given back.
      if (toPosition - float(wraps) * t->duration < 0) --wraps;
      if (wraps < 1) wraps = 1;
      // Stops at the last loop: with 3 loops and 2 finished, at most 1 more is added, and the
      // position is then set to the end.
      if (t->loops >= 0) wraps = std::min(wraps, t->loops - toLoops);
      toLoops += wraps;
      toPosition -= float(wraps) * t->duration;
      if (t->loops >= 0 && toLoops >= t->loops) {
        toPosition = t->duration;
      } else if (toPosition >= t->duration || toPosition < 0) {
        toPosition = 0;
      }
    }
  }
  if (t->Goto(toPosition, toLoops, UpdateMode::Update)) MarkKilled(t);
}

// ---------------------------------------------------------------------------------------------
// Kills

void TweenSystem::MarkKilled(TweenCore* t) {
  // The active flag lets a tween join the list just once, so repeated kills cannot fire onKill
  // twice.
  if (!t->active) return;
  t->active = false;
  t->isPlaying = false;
  killList_.push_back(t);
  if (depth_ == 0) FlushKills();
}

namespace {
// Sequences own their nested tweens, which are freed along with them, so the children's onKill is
// called from here, parent first.
void CallOnKill(TweenCore& t) {
  t.Call(&TweenCallbacks::onKill);
  if (t.kind == TweenCore::Kind::Sequence)
    for (auto& item : static_cast<SequenceCore&>(t).items)
      if (item.tween) CallOnKill(*item.tween);
}
}  // namespace

void TweenSystem::FlushKills() {
  if (depth_ > 0 || killList_.empty()) return;
  // Holding the depth above zero makes a kill made inside onKill append to the list instead of
  // starting a second flush.
  ++depth_;
  // OnKill may kill further tweens: they join the list and are handled in this same pass.
  for (size_t i = 0; i < killList_.size(); ++i) CallOnKill(*killList_[i]);
  // Freeing waits until every onKill has run, so callbacks never meet a half-freed batch.
  // Resetting the entry destroys the record, which also releases its handle slot.
  for (TweenCore* t : killList_) {
    if (t->listIndex >= 0 && size_t(t->listIndex) < tweens_.size() &&
        tweens_[size_t(t->listIndex)].get() == t) {
      tweens_[size_t(t->listIndex)].reset();
      ++holes_;
    }
  }
  killList_.clear();
  --depth_;
}

// Closes the gaps and keeps the order, so tweens still update in the order they were added. For
// {A, empty, B}, B moves from index 2 to 1, and its listIndex must follow because taking and
// freeing look it up.
void TweenSystem::Compact() {
  size_t out = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    if (!tweens_[i]) continue;
    if (out != i) tweens_[out] = std::move(tweens_[i]);
    tweens_[out]->listIndex = int32_t(out);
    ++out;
  }
  tweens_.resize(out);
  holes_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Per-tween operations

void TweenSystem::KillTween(TweenCore* t, bool complete) {
  // A nested tween belongs to its sequence's timeline, so it cannot be killed alone; the other
  // per-tween operations refuse it too.
  if (!t->active || t->parent) return;
  Busy busy(this);
  if (complete) CompleteTween(t);
  // Does nothing if completing has already killed the tween through auto-kill.
  MarkKilled(t);
}

void TweenSystem::CompleteTween(TweenCore* t) {
  // An endless tween has no end to jump to, so it is left as it is.
  if (!t->active || t->parent || t->loops < 0 || t->isComplete) return;
  Busy busy(this);
  t->delayComplete = true;
  t->elapsedDelay = t->delay;
  // Jumping in Goto mode still fires onUpdate and onComplete, but not onStart or onStepComplete.
  const bool kill = t->Goto(t->duration, t->loops, UpdateMode::Goto);
  t->isPlaying = false;
  if (kill) MarkKilled(t);
}

bool TweenSystem::PlayTween(TweenCore* t) {
  if (!t->active || t->parent || t->isPlaying || t->isComplete) return false;
  Busy busy(this);
  t->isPlaying = true;
  // Before the first update, or while the delay runs, onPlay is held back; Goto or Step fires it
  // once movement really begins.
  if (t->playedOnce && t->delayComplete) t->Call(&TweenCallbacks::onPlay);
  return true;
}

bool TweenSystem::PauseTween(TweenCore* t) {
  if (!t->active || t->parent || !t->isPlaying) return false;
  Busy busy(this);
  t->isPlaying = false;
  t->Call(&TweenCallbacks::onPause);
  return true;
}

bool TweenSystem::RewindTween(TweenCore* t, bool includeDelay) {
  if (!t->active || t->parent) return false;
  Busy busy(this);
  const bool wasPlaying = t->isPlaying;
  // Cleared before the jump so that Goto sees a tween that was not playing and fires no onPause of
  // its own; the call below reports it once.
  t->isPlaying = false;
  if (t->delay > 0) {
    t->elapsedDelay = includeDelay ? 0 : t->delay;
    t->delayComplete = !includeDelay;
  }
  // A tween that has not started up goes through Goto even at position 0, so its start values are
  // read and written.
  if (t->position > 0 || t->completedLoops > 0 || !t->startupDone) {
    if (t->Goto(0, 0, UpdateMode::Goto)) {
      MarkKilled(t);
      return false;
    }
    if (wasPlaying && t->active) t->Call(&TweenCallbacks::onPause);
  }
  return t->active;
}

bool TweenSystem::RestartTween(TweenCore* t, bool includeDelay, float changeDelayTo) {
  if (!t->active || t->parent) return false;
  Busy busy(this);
  const bool wasPaused = !t->isPlaying;
  // A negative value keeps the present delay, and sequences keep theirs in either case.
  if (changeDelayTo >= 0 && t->kind == TweenCore::Kind::Tweener) t->delay = changeDelayTo;
  if (t->delay > 0) {
    t->elapsedDelay = includeDelay ? 0 : t->delay;
    t->delayComplete = !includeDelay;
  }
  t->isPlaying = false;
  if (t->position > 0 || t->completedLoops > 0 || !t->startupDone) {
    if (t->Goto(0, 0, UpdateMode::Goto)) {
      MarkKilled(t);
      return false;
    }
  }
  if (!t->active) return false;
  t->isPlaying = true;
  // A completed tween also counts as paused here, since completion clears isPlaying.
  if (wasPaused && t->playedOnce && t->delayComplete) t->Call(&TweenCallbacks::onPlay);
  return true;
}

// Seconds run over all loops and do not include the delay, which is treated as already over.
void TweenSystem::GotoTween(TweenCore* t, float seconds, bool andPlay) {
  if (!t->active || t->parent) return;
  Busy busy(this);
  t->delayComplete = true;
  t->elapsedDelay = t->delay;
  if (t->GotoFull(seconds, UpdateMode::Goto)) {
    MarkKilled(t);
    return;
  }
  if (t->active) t->isPlaying = andPlay && !t->isComplete;
}

// ---------------------------------------------------------------------------------------------
// Filtered operations

namespace {
// Visits only the tweens present at the start, so ones created by callbacks are left out. Callers
// hold a Busy guard, which keeps entries from being freed or moved during the loop. The result
// counts the tweens for which fn returned true.
template <class Fn>
int ForEachMatch(std::vector<std::unique_ptr<TweenCore>>& tweens, const TweenFilter& filter,
                 Fn&& fn) {
  int n = 0;
  const size_t count = tweens.size();
  for (size_t i = 0; i < count; ++i) {
    TweenCore* t = tweens[i].get();
    if (!t || !t->active || !filter.Matches(*t)) continue;
    if (fn(t)) ++n;
  }
  return n;
}
}  // namespace

int TweenSystem::Kill(const TweenFilter& filter, bool complete) {
  Busy busy(this);
  return ForEachMatch(tweens_, filter, [&](TweenCore* t) {
    KillTween(t, complete);
    return true;
  });
}

int TweenSystem::Complete(const TweenFilter& filter) {
  Busy busy(this);
  return ForEachMatch(tweens_, filter, [&](TweenCore* t) {
    // Repeats the tests of CompleteTween, which returns nothing, so that tweens it would leave
    // alone are not counted.
    if (t->loops < 0 || t->isComplete) return false;
    CompleteTween(t);
    return true;
  });
}

int TweenSystem::Play(const TweenFilter& filter) {
  Busy busy(this);
  return ForEachMatch(tweens_, filter, [&](TweenCore* t) { return PlayTween(t); });
}

int TweenSystem::Pause(const TweenFilter& filter) {
  Busy busy(this);
  return ForEachMatch(tweens_, filter, [&](TweenCore* t) { return PauseTween(t); });
}

int TweenSystem::TogglePause(const TweenFilter& filter) {
  Busy busy(this);
  // A finished tween is not playing, so it goes to PlayTween, which refuses it, and it is not
  // counted.
  return ForEachMatch(tweens_, filter,
                      [&](TweenCore* t) { return t->isPlaying ? PauseTween(t) : PlayTween(t); });
}

int TweenSystem::Restart(const TweenFilter& filter, bool includeDelay) {
  Busy busy(this);
  return ForEachMatch(tweens_, filter, [&](TweenCore* t) { return RestartTween(t, includeDelay); });
}

int TweenSystem::Rewind(const TweenFilter& filter, bool includeDelay) {
  Busy busy(this);
  return ForEachMatch(tweens_, filter, [&](TweenCore* t) { return RewindTween(t, includeDelay); });
}

// An empty entry was freed or moved into a sequence, and an inactive one awaits the flush; both
// are passed over here and in the queries below. Nested tweens are not in this list, so only their
// sequence is seen.
bool TweenSystem::IsTweening(const TweenFilter& filter, bool alsoPlaying) const {
  for (const auto& t : tweens_)
    if (t && t->active && filter.Matches(*t) && (!alsoPlaying || t->isPlaying)) return true;
  return false;
}

int TweenSystem::TotalActiveTweens() const {
  int n = 0;
  for (const auto& t : tweens_)
    if (t && t->active) ++n;
  return n;
}

int TweenSystem::TotalPlayingTweens() const {
  int n = 0;
  for (const auto& t : tweens_)
    if (t && t->active && t->isPlaying) ++n;
  return n;
}

// Returns handles, not pointers, so a result kept after its tween dies fails in Lookup instead of
// reaching freed memory.
std::vector<Tween> TweenSystem::Find(const TweenFilter& filter) const {
  std::vector<Tween> out;
  for (const auto& t : tweens_)
    if (t && t->active && filter.Matches(*t)) out.emplace_back(t->handle);
  return out;
}

}  // namespace tickle
