// Animator: parameter storage, state machine stepping, clip sampling and event timing; and the
// system that steps every enabled animator of a world.
#include "engine/anim/animator.h"

#include <algorithm>

#include "engine/anim/animation_assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace tickle {

namespace {
using ParamType = AnimatorControllerParameterType;
// A single huge step (a stalled frame, a manual Update) walks at most this many cycles of events.
constexpr int kMaxEventCycles = 64;
// Lets parameters() return a reference when there is no controller.
const std::vector<AnimatorControllerParameter> kNoParameters;
}  // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const {
  const int h = AnimatorStringToHash(name);
  return h == shortNameHash || h == fullPathHash;
}

// ---- Controller and reset ----

void Animator::SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  controllerPath_.clear();
  // Forgetting the synced controller forces a full reset even when the same controller is set
  // again.
  syncedFor_ = nullptr;
  Sync();
}

void Animator::Sync() {
  // With no controller, both pointers are null and look synced, so leftover parameter values are
  // what shows that the old state still has to be cleared.
  if (synced() && !(controller_ == nullptr && !values_.empty())) return;
  syncedFor_ = controller_.get();
  bindings_.clear();
  bound_.clear();
  ResetState();
}

void Animator::SetRuntimeAnimatorController(std::string_view path) {
  SetRuntimeAnimatorController(path.empty() ? nullptr : AnimationAssets::LoadController(path));
  // Stored last, because the other overload clears the path. It is kept even when loading gave no
  // controller.
  controllerPath_ = std::string(path);
}

void Animator::ResetState() {
  // Moves first so that a FireEvents call further up the stack, whose handler caused this reset,
  // stops instead of going on with the old state.
  ++epoch_;
  // -1 makes the next Update enter the default state.
  current_ = -1;
  stateSeconds_ = 0;
  fresh_ = false;
  pending_ = {};
  values_.clear();
  if (!controller_) return;
  values_.resize(controller_->parameters.size());
  for (size_t i = 0; i < values_.size(); ++i) {
    const AnimatorControllerParameter& p = controller_->parameters[i];
    values_[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
  }
  bindings_.resize(controller_->states.size());
  // With every flag cleared, EnterState builds a new binding for each state when it is next
  // entered.
  bound_.assign(controller_->states.size(), false);
}

void Animator::Rebind() {
  Sync();
  bound_.assign(bound_.size(), false);
  ResetState();
}

void Animator::OnEnable() {
  world().System<AnimatorSystem>()->Add(this);
}

void Animator::OnDisable() {
  if (AnimatorSystem* s = world().GetSystem<AnimatorSystem>()) s->Remove(this);
  // A controller swapped in since the last sync is reset here even when the state is to be kept,
  // so what is kept belongs to the current controller.
  Sync();
  if (!keepAnimatorStateOnDisable) ResetState();
}

// ---- Parameters ----

void Animator::WarnOnce(std::string_view what, std::string_view name) const {
  std::string key = std::string(what) + ":" + std::string(name);
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  Log::Warning("[anim] Animator on \"" + (gameObject() ? gameObject()->name() : std::string()) +
               "\": " + std::string(what) + " \"" + std::string(name) + "\"");
}

// Returns an index valid for both the controller's parameters and values_, or -1. The getters are
// const and cannot sync, so before a sync they get -1 without a warning. With numeric set, Float
// and Int both fit.
int Animator::Parameter(std::string_view name, ParamType type, bool numeric) const {
  if (!controller_ || !synced()) return -1;
  const int i = controller_->FindParameter(name);
  if (i < 0) {
    WarnOnce("no parameter", name);
    return -1;
  }
  const ParamType actual = controller_->parameters[i].type;
  const bool fits =
      numeric ? (actual == ParamType::Float || actual == ParamType::Int) : actual == type;
  if (!fits) {
    WarnOnce("wrong parameter type for", name);
    return -1;
  }
  return i;
}

// Every setter syncs first: the controller can be assigned directly, and values_ would otherwise
// still have the layout of the previous one. A trigger shares the b field with Bool parameters.
void Animator::SetTrigger(std::string_view name) {
  Sync();
  if (int i = Parameter(name, ParamType::Trigger, false); i >= 0) values_[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  Sync();
  if (int i = Parameter(name, ParamType::Trigger, false); i >= 0) values_[i].b = false;
}
void Animator::SetBool(std::string_view name, bool value) {
  Sync();
  if (int i = Parameter(name, ParamType::Bool, false); i >= 0) values_[i].b = value;
}
void Animator::SetFloat(std::string_view name, float value) {
  Sync();
  if (int i = Parameter(name, ParamType::Float, false); i >= 0) values_[i].f = value;
}
void Animator::SetInteger(std::string_view name, int value) {
  Sync();
  if (int i = Parameter(name, ParamType::Int, false); i >= 0) values_[i].i = value;
}
// Does its own lookup because both Bool and Trigger are accepted, which IsTriggerSet relies on. An
// unknown name gives false without a warning.
bool Animator::GetBool(std::string_view name) const {
  if (!controller_ || !synced()) return false;
  const int i = controller_->FindParameter(name);
  if (i < 0) return false;
  const ParamType t = controller_->parameters[i].type;
  return (t == ParamType::Bool || t == ParamType::Trigger) && values_[i].b;
}
float Animator::GetFloat(std::string_view name) const {
  if (int i = Parameter(name, ParamType::Float, false); i >= 0) return values_[i].f;
  return 0;
}
int Animator::GetInteger(std::string_view name) const {
  if (int i = Parameter(name, ParamType::Int, false); i >= 0) return values_[i].i;
  return 0;
}
const std::vector<AnimatorControllerParameter>& Animator::parameters() const {
  return controller_ ? controller_->parameters : kNoParameters;
}

// ---- Playback ----

void Animator::Play(std::string_view stateName, int /*layer*/, float normalizedTime) {
  Sync();
  const int s = controller_ ? controller_->FindState(stateName) : -1;
  if (s < 0) {
    WarnOnce("no state", stateName);
    return;
  }
  pending_ = {s, normalizedTime};
}

void Animator::Play(int stateNameHash, int /*layer*/, float normalizedTime) {
  Sync();
  const int s = controller_ ? controller_->FindStateByHash(stateNameHash) : -1;
  if (s < 0) {
    WarnOnce("no state with hash", std::to_string(stateNameHash));
    return;
  }
  pending_ = {s, normalizedTime};
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int /*layer*/) const {
  AnimatorStateInfo info;
  if (!controller_ || !synced() || current_ < 0) return info;
  const AnimatorState& s = controller_->states[current_];
  info.fullPathHash = s.fullPathHash;
  info.shortNameHash = s.nameHash;
  info.length = s.length();
  // Counts cycles, so 3 seconds in a state of length 2 gives 1.5. The division needs a length
  // above zero.
  info.normalizedTime = stateSeconds_ / info.length;
  info.speed = s.speed;
  info.loop = s.loop;
  return info;
}

// An infinite time such as kKeepTime starts the state at 0; otherwise 0.25 of a 2 second state
// gives 0.5 seconds. The index must be valid for the controller's states. The binding is made on
// first entry and reused; without a transform it is left for a later entry.
void Animator::EnterState(int state, float normalizedTime) {
  current_ = state;
  const AnimatorState& s = controller_->states[state];
  stateSeconds_ = std::isfinite(normalizedTime) ? normalizedTime * s.length() : 0;
  fresh_ = true;
  if (!bound_[state] && transform()) {
    bindings_[state] = ClipBinding(s.clip, *transform());
    bound_[state] = true;
  }
}

// All conditions must hold, so a transition without any passes.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const Value& v = values_[c.parameter];
    const bool isInt = controller_->parameters[c.parameter].type == ParamType::Int;
    const float number = isInt ? float(v.i) : v.f;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        ok = v.b;
        break;
      case AnimatorConditionMode::IfNot:
        ok = !v.b;
        break;
      case AnimatorConditionMode::Greater:
        ok = number > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        ok = number < c.threshold;
        break;
      case AnimatorConditionMode::Equals:
        // Thresholds are stored as floats, so they are rounded to the nearest integer before the
        // exact comparison.
        ok = v.i == int(std::lround(c.threshold));
        break;
      case AnimatorConditionMode::NotEqual:
        ok = v.i != int(std::lround(c.threshold));
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// The exit time is a moment, not a window: it holds in the update in which the normalized time
// reaches it (each cycle for exit times below 1). A state just entered counts its start.
bool Animator::ExitTimeReached(const AnimatorTransition& t, float prevNorm, float nextNorm) const {
  if (!t.hasExitTime) return true;
  // Frozen or backward time reaches no exit time, except that a state just entered may still match
  // its starting point.
  if (nextNorm <= prevNorm && !(fresh_ && nextNorm == prevNorm)) return false;
  auto reached = [&](float mark) {
    // The span excludes its start and includes its end, so a mark exactly on an update's end
    // counts once, not again in the next update.
    return (fresh_ ? prevNorm <= mark : prevNorm < mark) && mark <= nextNorm;
  };
  if (t.exitTime >= 1) return reached(t.exitTime);
  // Finds the latest cycle whose mark is not past nextNorm. For exit time 0.75 and a step from 2.6
  // to 2.8, floor(2.05) = 2 gives the mark 2.75, which is reached. For a step to 2.7 it gives
  // 1.75, which is already behind. A negative cycle means the first mark is still ahead.
  const float cycle = std::floor(nextNorm - t.exitTime);
  return cycle >= 0 && reached(t.exitTime + cycle);
}

// The first match in list order wins, with any-state transitions taking their place in the same
// order. The self check applies only to those; a transition from the current state to itself is
// always considered.
int Animator::ChooseTransition(float prevNorm, float nextNorm) const {
  const auto& list = controller_->transitions;
  for (size_t i = 0; i < list.size(); ++i) {
    const AnimatorTransition& t = list[i];
    if (t.from == AnimatorTransition::kAnyState) {
      if (t.to == current_ && !t.canTransitionToSelf) continue;
    } else if (t.from != current_) {
      continue;
    }
    if (ConditionsHold(t) && ExitTimeReached(t, prevNorm, nextNorm)) return int(i);
  }
  return -1;
}

void Animator::Sample() {
  const AnimatorState& s = controller_->states[current_];
  if (!s.clip) return;
  const float len = s.clip->length;
  float t = 0;
  if (len > 0) {
    t = s.loop ? std::fmod(stateSeconds_, len) : Mathf::Clamp(stateSeconds_, 0.0f, len);
    // fmod keeps the sign of its input, so time run backwards needs a shift: -0.5 in a 2 second
    // clip becomes 1.5.
    if (t < 0) t += len;
  }
  bindings_[current_].Sample(t);
}

// Fires the current clip's events whose times lie in (from, to] of state time (or [from, to]
// when the state has just started), walking loop cycles in order.
void Animator::FireEvents(float from, float to, bool includeStart) {
  const AnimatorState& s = controller_->states[current_];
  // Backward playback sends no events.
  if (!s.clip || s.clip->events.empty() || to < from || !gameObject()) return;
  const float len = s.clip->length;
  std::shared_ptr<const AnimationClip> clip = s.clip;  // stays alive if a receiver swaps things
  const uint32_t epoch = epoch_;
  auto inRange = [&](float at) { return (includeStart ? at >= from : at > from) && at <= to; };
  if (!s.loop || len <= 0) {
    for (const AnimationEvent& e : clip->events) {
      if (!inRange(e.time)) continue;
      handlers_.Dispatch(*gameObject(), e);
      // A handler reset the animator, so the state and range being walked no longer apply. A
      // handler that only calls Play does not stop the walk, since that waits for the next Update.
      if (epoch != epoch_) return;
    }
    return;
  }
  const int first = int(std::floor(from / len));
  // With a length of 2, a step from 1.5 to 2.5 walks cycles 0 and 1, and an event at 0.25 fires at
  // 2.25. Cycles past the cap are not sent later.
  const int last = std::min(int(std::floor(to / len)), first + kMaxEventCycles);
  for (int c = first; c <= last; ++c) {
    for (const AnimationEvent& e : clip->events) {
      if (!inRange(float(c) * len + e.time)) continue;
      handlers_.Dispatch(*gameObject(), e);
      if (epoch != epoch_) return;
    }
  }
}

void Animator::Update(float deltaSeconds) {
  Sync();
  if (!controller_ || controller_->states.empty()) return;
  if (current_ < 0) EnterState(controller_->defaultState, 0);
  // Handled after the default state is entered, so a Play made before the first update wins.
  if (pending_.state >= 0) {
    const PendingPlay play = pending_;
    pending_ = {};
    // kKeepTime on the state already playing falls through and leaves its time alone.
    if (play.state != current_ || std::isfinite(play.normalizedTime))
      EnterState(play.state, play.normalizedTime);
  }
  const AnimatorState& s = controller_->states[current_];
  const float len = s.length();
  const float advance = deltaSeconds * speed * s.speed;
  // Transitions are judged on where this step would end, before stateSeconds_ moves.
  const float prevNorm = stateSeconds_ / len;
  const float nextNorm = (stateSeconds_ + advance) / len;

  const int chosen = ChooseTransition(prevNorm, nextNorm);
  if (chosen >= 0) {
    const AnimatorTransition& t = controller_->transitions[chosen];
    // Uses up only the triggers this transition tested; others stay set for later updates.
    for (const AnimatorCondition& c : t.conditions)
      if (controller_->parameters[c.parameter].type == ParamType::Trigger)
        values_[c.parameter].b = false;
    EnterState(t.to, t.offset);
    Sample();
    // The start moment is counted by the FireEvents call below, so the flag is cleared to keep the
    // next Update from firing those events again. The new state stays at its offset until then, as
    // the rest of this step's time is not carried over.
    fresh_ = false;
    FireEvents(stateSeconds_, stateSeconds_, true);
    return;
  }
  const float from = stateSeconds_;
  // Saved before the flag is cleared, so events at the very start of the state are still included.
  const bool includeStart = fresh_;
  stateSeconds_ += advance;
  fresh_ = false;
  Sample();
  // Comes last, after the pose is set: handlers see the new pose, and nothing here uses the state
  // after a handler may have reset it.
  FireEvents(from, stateSeconds_, includeStart);
}

// ---- System ----

void AnimatorSystem::Add(Animator* animator) {
  for (const Ref<Animator>& r : animators_)
    if (r.get() == animator) return;
  animators_.emplace_back(animator);
}

// Empties the slot instead of erasing it, since a pass may be walking the list by index. Step
// sweeps empty slots away and count() skips them.
void AnimatorSystem::Remove(Animator* animator) {
  for (Ref<Animator>& r : animators_)
    if (r.get() == animator) r.Reset();
}

size_t AnimatorSystem::count() const {
  return size_t(std::count_if(animators_.begin(), animators_.end(),
                              [](const Ref<Animator>& r) { return bool(r); }));
}

void AnimatorSystem::Step(bool physics, float dt) {
  // Counts nested passes, because an event handler may start another one. Only the outermost pass
  // erases empty slots; erasing earlier would shift the entries an outer pass has yet to reach.
  ++iterating_;
  // Animators enabled by an event during this pass wait for the next one.
  const size_t n = animators_.size();
  for (size_t i = 0; i < n; ++i) {
    // Read from the list on each turn, since events may empty later slots or grow the list.
    Animator* a = animators_[i].get();
    if (!a || !a->isActiveAndEnabled()) continue;
    const bool wantsPhysics = a->updateMode == AnimatorUpdateMode::AnimatePhysics;
    if (wantsPhysics != physics) continue;
    a->Update(a->updateMode == AnimatorUpdateMode::UnscaledTime ? world_.unscaledDeltaTime() : dt);
  }
  if (--iterating_ == 0) std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

void AnimatorSystem::Animate(float dt) {
  Step(false, dt);
}

void AnimatorSystem::FixedStep(float dt) {
  Step(true, dt);
}

}  // namespace tickle
