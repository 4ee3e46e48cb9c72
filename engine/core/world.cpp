// The world and its frame loop.
//
// One frame, in this order (World::Frame):
//   0. The begin-frame hook, with the frame's game time (SDK callbacks due by then run).
//   1. Pending Start calls of components enabled since the last flush.
//   2. Fixed loop, 0..n times while fixedTime + fixedDeltaTime <= time: pending Starts,
//      FixedUpdate on every live component, systems' FixedStep (physics step, then trigger and
//      collision messages), routines waiting for the fixed update.
//   3. The pointer takes this frame's state (PointerInput::BeginFrame).
//   4. Pending Starts, then Update on every live component that was started before the phase
//      began (a component enabled during Update gets its first Update next frame).
//   5. Systems' AfterUpdate (tweens).
//   6. Pending Starts, then routines waiting for the next frame, for seconds (game or real time)
//      or for a condition. A routine never resumes in the frame in which it waited.
//   7. Deferred destruction that is due.
//   8. Systems' Animate (animators, skeletons).
//   9. Pending Starts, then LateUpdate on every live component.
//  10. Deferred destruction that is due.
//  11. Systems' Render.
//  12. Routines waiting for the end of the frame.
//  13. The end-of-frame hook (the headless trace flushes there).
//
// Game time: deltaTime = min(real interval, maximumDeltaTime) * timeScale, and time is the sum of
// deltaTime including this frame's. In fixed-clock mode every real interval is exactly 1/60 s,
// so a run depends only on its inputs and seed.
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <limits>

#include "engine/core/log.h"

namespace tickle {

namespace {
World* currentWorld = nullptr;
constexpr double kTimeEpsilon = 1e-6;
constexpr int kFixedPhase = 0, kUpdatePhase = 1, kLatePhase = 2;
}  // namespace

uint8_t World::PhaseBit(int phase) {
  constexpr uint8_t bits[3] = {Component::kWantsFixedUpdate, Component::kWantsUpdate,
                               Component::kWantsLateUpdate};
  return bits[phase];
}

struct World::RoutineEntry {
  uint64_t id = 0;
  Ref<Component> host;
  const Component* hostPtr = nullptr;
  Routine::Handle handle;
  int64_t waitedFrame = 0;      // frame in which it last suspended
  int64_t waitedFixed = 0;      // fixed step count when it last suspended
  int64_t waitedEndPass = 0;    // end-of-frame passes when it last suspended
  double resumeAt = 0;          // game or real seconds, for timed waits
  bool running = false;
  bool finished = false;
};

int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint32_t span = uint32_t(int64_t(max) - int64_t(min));
  return int(int64_t(min) + int64_t(engine_() % span));
}

float Random::Range(float min, float max) {
  double u = double(engine_()) / double(std::mt19937::max());
  return float(min + (max - min) * u);
}

World::World() : previous_(currentWorld) {
  static std::atomic<uint64_t> nextSerial{1};
  serial_ = nextSerial++;
  currentWorld = this;
}

World::~World() {
  // Objects first (their OnDestroy may still talk to systems), then routines, then systems.
  while (!roots_.empty()) DestroyImmediate(roots_.back().get());
  DrainDeferredDestroys();
  for (auto& e : routines_)
    if (e->handle) e->handle.destroy();
  routines_.clear();
  systems_.clear();
  systemIndex_.clear();
  if (currentWorld == this) currentWorld = previous_;
}

World* World::Current() { return currentWorld; }

// ---------------------------------------------------------------------------------------------
// Objects

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* go = owned.get();
  GameObject* p = parent ? parent->gameObject() : nullptr;
  Attach(std::move(owned), p);
  go->PropagateActive(p ? p->activeInHierarchy() : true);
  return go;
}

void World::Attach(std::unique_ptr<GameObject> go, GameObject* parent, int index) {
  auto& list = parent ? parent->children_ : roots_;
  go->parent_ = parent;
  if (index < 0 || size_t(index) >= list.size()) {
    list.push_back(std::move(go));
  } else {
    list.insert(list.begin() + index, std::move(go));
  }
}

std::unique_ptr<GameObject> World::Detach(GameObject* go) {
  auto& list = go->parent_ ? go->parent_->children_ : roots_;
  auto it = std::find_if(list.begin(), list.end(), [go](auto& p) { return p.get() == go; });
  assert(it != list.end());
  std::unique_ptr<GameObject> owned = std::move(*it);
  list.erase(it);
  go->parent_ = nullptr;
  return owned;
}

GameObject* World::Find(std::string_view name) const {
  std::vector<const GameObject*> stack;
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    const GameObject* g = stack.back();
    stack.pop_back();
    if (!g->activeInHierarchy()) continue;
    if (g->name() == name) return const_cast<GameObject*>(g);
    for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
  }
  return nullptr;
}

void World::Destroy(GameObject* go, float delaySeconds) {
  if (!go || go->destroying_) return;
  if (delaySeconds <= 0) go->pendingDestroy_ = true;
  destroyQueue_.push_back({go, nullptr, time_ + std::max(0.0f, delaySeconds)});
}

void World::Destroy(Component* c, float delaySeconds) {
  if (!c || c->destroyed_) return;
  destroyQueue_.push_back({nullptr, c, time_ + std::max(0.0f, delaySeconds)});
}

void World::DestroyImmediate(GameObject* go) {
  if (!go || go->destroying_) return;
  if (destroyDepth_ > 0) {
    // Asked from a destruction callback: run it as soon as the current destruction is done, so
    // no tree is freed while a walk over it is still under way.
    deferredObjects_.emplace_back(go);
    return;
  }
  ++destroyDepth_;
  DestroyTree(go);
  --destroyDepth_;
  DrainDeferredDestroys();
}

void World::DestroyImmediate(Component* c) {
  if (!c || c->destroyed_) return;
  if (c == c->gameObject()->transform()) {
    Log::Error("[core] the transform of \"" + c->name() +
               "\" cannot be destroyed; destroy its game object instead");
    return;
  }
  if (destroyDepth_ > 0) {
    deferredComponents_.emplace_back(c);
    return;
  }
  ++destroyDepth_;
  DestroyComponentNow(c);
  --destroyDepth_;
  DrainDeferredDestroys();
}

void World::DrainDeferredDestroys() {
  while (!deferredObjects_.empty() || !deferredComponents_.empty()) {
    auto objects = std::move(deferredObjects_);
    auto comps = std::move(deferredComponents_);
    deferredObjects_.clear();
    deferredComponents_.clear();
    for (auto& c : comps)
      if (Component* p = c.get()) DestroyImmediate(p);
    for (auto& g : objects)
      if (GameObject* p = g.get()) DestroyImmediate(p);
  }
}

void World::DestroyComponentNow(Component* c) {
  Ref<Component> ref(c);
  Disable(c, true);
  if (!ref) return;
  if (c->awoken_) c->OnDestroy();
  if (!ref) return;
  c->destroyed_ = true;
  GameObject* go = c->gameObject();
  go->ForgetFoundComponents();
  StopRoutinesOf(c);
  auto& list = go->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
  go->ForgetFoundComponents();
}

void World::DestroyTree(GameObject* root) {
  // Children before parents, for both the disable and the destroy pass.
  std::vector<Ref<GameObject>> order;
  std::vector<std::pair<GameObject*, size_t>> stack{{root, 0}};
  root->destroying_ = true;
  while (!stack.empty()) {
    auto& [g, next] = stack.back();
    if (next < g->children_.size()) {
      GameObject* ch = g->children_[next++].get();
      ch->destroying_ = true;
      stack.push_back({ch, 0});
    } else {
      order.emplace_back(g);
      g->pendingDestroy_ = true;
      stack.pop_back();
    }
  }
  std::vector<Ref<Component>> comps;  // one object's at a time, the buffer kept for the next
  auto eachComponent = [&](auto&& fn) {
    for (auto& ref : order) {
      GameObject* g = ref.get();
      if (!g) continue;
      comps.clear();
      for (auto& c : g->components_) comps.emplace_back(c.get());
      for (auto& cr : comps)
        if (Component* c = cr.get()) fn(c);
    }
  };
  eachComponent([&](Component* c) { Disable(c, true); });
  for (auto& ref : order)
    if (GameObject* g = ref.get()) g->activeInHierarchy_ = false;
  eachComponent([&](Component* c) {
    if (c->awoken_ && !c->destroyed_) c->OnDestroy();
  });
  eachComponent([&](Component* c) {
    c->destroyed_ = true;
    c->gameObject()->ForgetFoundComponents();
    StopRoutinesOf(c);
  });
  for (auto& ref : order)
    if (GameObject* g = ref.get())
      for (auto& s : systems_) s->OnObjectDestroyed(*g);
  if (Ref<GameObject>(root)) Detach(root).reset();
}

void World::ProcessDestroyQueue() {
  for (;;) {
    std::vector<PendingDestroy> due;
    auto split = std::stable_partition(destroyQueue_.begin(), destroyQueue_.end(),
                                       [&](const PendingDestroy& p) { return p.at > time_ + kTimeEpsilon; });
    if (split == destroyQueue_.end()) return;
    due.assign(std::make_move_iterator(split), std::make_move_iterator(destroyQueue_.end()));
    destroyQueue_.erase(split, destroyQueue_.end());
    for (auto& p : due) {
      if (GameObject* g = p.go.get()) DestroyImmediate(g);
      if (Component* c = p.component.get()) DestroyImmediate(c);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Component lifecycle

void World::Activate(Component* c) {
  if (c->destroyed_) return;
  Ref<Component> ref(c);
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    if (!ref) return;
  }
  if (c->enabled_ && !c->live_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_) Enable(c);
}

void World::Enable(Component* c) {
  c->live_ = true;
  c->behaviourIndex_ = int32_t(behaviours_.size());
  behaviours_.push_back(c);
  for (int p = 0; p < 3; ++p) {
    if (!(c->wants_ & PhaseBit(p))) continue;
    c->phaseIndex_[p] = int32_t(phases_[p].size());
    phases_[p].push_back(c);
  }
  if (!c->started_) pendingStart_.emplace_back(c);
  c->OnEnable();
}

void World::Disable(Component* c, bool stopRoutines) {
  Ref<Component> ref(c);
  if (c->live_) {
    c->live_ = false;
    if (c->behaviourIndex_ >= 0) {
      behaviours_[size_t(c->behaviourIndex_)] = nullptr;
      ++behaviourHoles_;
      c->behaviourIndex_ = -1;
    }
    for (int p = 0; p < 3; ++p) {
      if (c->phaseIndex_[p] < 0) continue;
      phases_[p][size_t(c->phaseIndex_[p])] = nullptr;
      ++phaseHoles_[p];
      c->phaseIndex_[p] = -1;
    }
    c->OnDisable();
  }
  if (stopRoutines && ref) StopRoutinesOf(c);
}

void World::FlushPendingStarts() {
  if (pendingStart_.empty()) return;
  auto batch = std::move(pendingStart_);
  pendingStart_.clear();
  for (auto& ref : batch) {
    Component* c = ref.get();
    if (!c || c->started_ || !c->live_) continue;  // a disabled one is queued again on enable
    c->started_ = true;
    c->Start();
  }
}

void World::CompactBehaviours() {
  if (iterating_ > 0) return;
  if (behaviourHoles_ > 0 && behaviourHoles_ * 4 >= behaviours_.size()) {
    size_t out = 0;
    for (Component* c : behaviours_) {
      if (!c) continue;
      c->behaviourIndex_ = int32_t(out);
      behaviours_[out++] = c;
    }
    behaviours_.resize(out);
    behaviourHoles_ = 0;
  }
  for (int p = 0; p < 3; ++p) {
    auto& list = phases_[p];
    if (phaseHoles_[p] == 0 || phaseHoles_[p] * 4 < list.size()) continue;
    size_t out = 0;
    for (Component* c : list) {
      if (!c) continue;
      c->phaseIndex_[p] = int32_t(out);
      list[out++] = c;
    }
    list.resize(out);
    phaseHoles_[p] = 0;
  }
}

// Runs `call` on every started component of the phase's list as it was when the phase began.
// Holes (components disabled meanwhile) are skipped; a component whose call was the base
// version (it does not take the phase) leaves the list.
void World::RunPhase(int phase, void (Component::*call)()) {
  ++iterating_;
  auto& list = phases_[phase];
  const uint8_t bit = PhaseBit(phase);
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || !c->started_ || !(c->wants_ & bit)) continue;
    (c->*call)();
    // The slot is null when the call disabled or destroyed its component.
    if (list[i] == c && !(c->wants_ & bit)) {
      list[i] = nullptr;
      ++phaseHoles_[phase];
      c->phaseIndex_[phase] = -1;
    }
  }
  --iterating_;
}

void World::SetPaused(bool paused) {
  ++iterating_;
  for (size_t i = 0; i < behaviours_.size(); ++i)
    if (Component* c = behaviours_[i]) c->OnApplicationPause(paused);
  --iterating_;
}

void World::Quit() {
  ++iterating_;
  for (size_t i = 0; i < behaviours_.size(); ++i)
    if (Component* c = behaviours_[i]) c->OnApplicationQuit();
  --iterating_;
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineHandle World::StartRoutine(Component* host, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  if (!host || host->destroyed_ || !host->gameObject()->activeInHierarchy()) {
    h.destroy();
    Log::Error("[core] a timed routine couldn't be started because the game object '" +
               (host ? host->name() : std::string("null")) + "' is inactive");
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutineId_++;
  entry->host = host;
  entry->hostPtr = host;
  entry->handle = h;
  RoutineHandle out{entry->id};
  RoutineEntry* e = entry.get();
  routines_.push_back(std::move(entry));
  Resume(*e);
  return out;
}

void World::Resume(RoutineEntry& e) {
  auto& p = e.handle.promise();
  p.wait = WaitKind::None;
  p.until = nullptr;
  e.running = true;
  ++resumeDepth_;
  e.handle.resume();
  --resumeDepth_;
  e.running = false;
  if (e.handle.done()) {
    e.finished = true;
    return;
  }
  e.waitedFrame = frameCount_;
  e.waitedFixed = fixedStepCount_;
  e.waitedEndPass = endOfFramePasses_;
  if (p.wait == WaitKind::Seconds) e.resumeAt = time_ + p.waitSeconds;
  if (p.wait == WaitKind::Realtime) e.resumeAt = unscaledTime_ + p.waitSeconds;
}

void World::StopRoutine(RoutineHandle h) {
  if (!h) return;
  for (auto& e : routines_)
    if (e->id == h.id) e->finished = true;
}

void World::StopRoutinesOf(const Component* host) {
  for (auto& e : routines_)
    if (e->hostPtr == host) e->finished = true;
}

bool World::IsRoutineRunning(RoutineHandle h) const {
  for (auto& e : routines_)
    if (e->id == h.id) return !e->finished;
  return false;
}

size_t World::RoutineCount() const {
  return size_t(std::count_if(routines_.begin(), routines_.end(), [](auto& e) { return !e->finished; }));
}

void World::ResumeRoutines(bool endOfFrame) {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.finished || e.running) continue;
    if (!e.host) {
      e.finished = true;
      continue;
    }
    const auto& p = e.handle.promise();
    bool ready = false;
    if (endOfFrame) {
      ready = p.wait == WaitKind::EndOfFrame && endOfFramePasses_ > e.waitedEndPass;
    } else if (frameCount_ > e.waitedFrame) {
      switch (p.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame: ready = true; break;
        case WaitKind::Seconds: ready = time_ + kTimeEpsilon >= e.resumeAt; break;
        case WaitKind::Realtime: ready = unscaledTime_ + kTimeEpsilon >= e.resumeAt; break;
        case WaitKind::Until: ready = !p.until || p.until(); break;
        default: break;
      }
    }
    if (ready) Resume(*routines_[i]);
  }
  SweepRoutines();
}

void World::ResumeFixedRoutines() {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.finished || e.running) continue;
    if (!e.host) {
      e.finished = true;
      continue;
    }
    if (e.handle.promise().wait == WaitKind::FixedUpdate && fixedStepCount_ > e.waitedFixed)
      Resume(e);
  }
  SweepRoutines();
}

void World::SweepRoutines() {
  if (resumeDepth_ > 0) return;
  std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) {
    if (!e->finished || e->running) return false;
    e->handle.destroy();
    return true;
  });
}

// ---------------------------------------------------------------------------------------------
// The frame

void World::Frame(double realDeltaSeconds) {
  ++frameCount_;
  double real = fixedClock_ ? 1.0 / 60.0 : std::max(0.0, realDeltaSeconds);
  unscaledDeltaTime_ = float(real);
  unscaledTime_ += real;
  realtime_ += real;
  deltaTime_ = float(std::min(real, double(maximumDeltaTime_)) * timeScale_);
  time_ += deltaTime_;
  if (beginFrameHook_) beginFrameHook_(time_);

  FlushPendingStarts();
  while (fixedDeltaTime_ > 0 && fixedTime_ + fixedDeltaTime_ <= time_ + kTimeEpsilon) {
    fixedTime_ += fixedDeltaTime_;
    inFixed_ = true;
    FlushPendingStarts();
    RunPhase(kFixedPhase, &Component::FixedUpdate);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(fixedDeltaTime_);
    ++fixedStepCount_;
    ResumeFixedRoutines();
    inFixed_ = false;
  }

  input_.BeginFrame();
  FlushPendingStarts();
  RunPhase(kUpdatePhase, &Component::Update);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterUpdate();

  FlushPendingStarts();
  ResumeRoutines(false);
  ProcessDestroyQueue();

  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Animate(deltaTime_);
  FlushPendingStarts();
  RunPhase(kLatePhase, &Component::LateUpdate);
  ProcessDestroyQueue();

  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render();
  ++endOfFramePasses_;
  ResumeRoutines(true);
  if (endOfFrameHook_) endOfFrameHook_();
  CompactBehaviours();
}

void World::RunFor(double seconds) {
  // Fixed-clock frames of 1/60 s; rounding keeps "wait 0.5" at exactly 30 frames.
  int64_t frames = int64_t(seconds * 60.0 + 0.5);
  for (int64_t i = 0; i < frames; ++i) Frame();
}

}  // namespace tickle
