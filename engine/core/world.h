// World: the tree of game objects, the frame loop, game time, timed routines, deferred
// destruction, the pointer, the seeded random generator, and the systems (physics, tweens,
// animators, renderer) that plug into fixed points of the frame. The order of one frame is
// written once, at the top of world.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/routine.h"

namespace tickle {

/// A subsystem driven by the frame loop. Each hook runs at its point of the frame; a system does
/// only what it overrides.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  /// After FixedUpdate of every component, `dt` = the fixed step (physics step, contact messages).
  virtual void FixedStep(float /*dt*/) {}
  /// After Update of every component (tweens).
  virtual void AfterUpdate() {}
  /// After the routine phase (animators), `dt` = the frame's game time.
  virtual void Animate(float /*dt*/) {}
  /// After LateUpdate and destruction (rendering, screen capture).
  virtual void Render() {}
  /// A game object is about to be destroyed (systems drop what they hold of it).
  virtual void OnObjectDestroyed(GameObject& /*go*/) {}
};

/// Seeded generator with the engine's ranges.
class Random {
 public:
  explicit Random(uint32_t seed = 1) : engine_(seed) {}
  void Seed(uint32_t seed) { engine_.seed(seed); }
  /// Whole number in [min, max) (max exclusive); min when max <= min.
  int Range(int min, int max);
  /// Real number in [min, max] (both inclusive).
  float Range(float min, float max);
  /// Real number in [0, 1].
  float value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937 engine_;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world the app runs (the most recently constructed one still alive). Engine-wide helpers
  /// (tweens, Destroy) that are given no world use it.
  static World* Current();

  // ---- Objects ----
  /// Creates an active object as a root (parent null) or as the parent's last child.
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  /// Marks an object for destruction at the end of the update phase (or after `delaySeconds` of
  /// game time). It stays fully usable until then.
  void Destroy(GameObject* go, float delaySeconds = 0);
  void Destroy(Component* c, float delaySeconds = 0);
  /// Destroys now: OnDisable then OnDestroy, children first, then the objects are freed.
  void DestroyImmediate(GameObject* go);
  void DestroyImmediate(Component* c);
  /// Every live component of type T on active objects, in tree order.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& r : roots_) {
      auto v = r->GetComponentsInChildren<T>(includeInactive);
      out.insert(out.end(), v.begin(), v.end());
    }
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& r : roots_)
      if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  /// First active object with that name (depth-first), or null.
  GameObject* Find(std::string_view name) const;

  // ---- Frame loop ----
  /// Runs one frame. `realDeltaSeconds` is the wall-clock interval since the previous frame; in
  /// fixed-clock mode it is ignored and every frame is exactly 1/60 s.
  void Frame(double realDeltaSeconds = 1.0 / 60.0);
  /// Runs frames until `seconds` of game time have passed (fixed clock assumed).
  void RunFor(double seconds);
  void SetFixedClock(bool fixed) { fixedClock_ = fixed; }
  bool fixedClock() const { return fixedClock_; }
  /// Frame-rate cap in frames per second, -1 for none; the window loop reads it.
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  /// Called when the app goes to the background (true) or comes back (false).
  void SetPaused(bool paused);
  /// Tells every component the app is quitting.
  void Quit();

  // ---- Time (inside FixedUpdate, time and deltaTime read the fixed clock) ----
  float time() const { return float(inFixed_ ? fixedTime_ : time_); }
  double timeExact() const { return inFixed_ ? fixedTime_ : time_; }
  float deltaTime() const { return inFixed_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledTime() const { return float(unscaledTime_); }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float realtimeSinceStartup() const { return float(realtime_); }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = dt; }
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  void SetMaximumDeltaTime(float dt) { maximumDeltaTime_ = dt < fixedDeltaTime_ ? fixedDeltaTime_ : dt; }
  float timeScale() const { return timeScale_; }
  /// Negative values are ignored; takes effect from the next frame.
  void SetTimeScale(float s) {
    if (s >= 0) timeScale_ = s;
  }
  int64_t frameCount() const { return frameCount_; }

  Random& random() { return random_; }
  PointerInput& input() { return input_; }

  // ---- Systems ----
  template <class T, class... Args>
  T* AddSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = s.get();
    systemIndex_[typeid(T)] = raw;
    systems_.push_back(std::move(s));
    return raw;
  }
  template <class T>
  T* GetSystem() const {
    auto it = systemIndex_.find(typeid(T));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }
  /// Gets the system of type T, creating it (constructed with this world) on first use.
  template <class T>
  T* System() {
    if (T* s = GetSystem<T>()) return s;
    return AddSystem<T>(*this);
  }

  // ---- Routines (use Component::StartRoutine) ----
  RoutineHandle StartRoutine(Component* host, Routine routine);
  void StopRoutine(RoutineHandle h);
  void StopRoutinesOf(const Component* host);
  /// True while the routine has neither finished nor been stopped.
  bool IsRoutineRunning(RoutineHandle h) const;
  /// Routines not yet finished or stopped.
  size_t RoutineCount() const;

  /// Sink called at the very end of each frame (the trace flushes there).
  void SetEndOfFrameHook(std::function<void()> hook) { endOfFrameHook_ = std::move(hook); }
  /// Called at the start of each frame, once the frame's game time is set and before any
  /// callback runs, with that time (the SDK simulations' clock advances there).
  void SetBeginFrameHook(std::function<void(double)> hook) { beginFrameHook_ = std::move(hook); }
  /// A number no other world of this process has had: tells one run from the next.
  uint64_t serial() const { return serial_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  struct RoutineEntry;

  // Lifecycle plumbing used by GameObject/Component.
  void Activate(Component* c);    // object became active: Awake (once) + OnEnable
  void Enable(Component* c);      // OnEnable + join the live list
  void Disable(Component* c, bool stopRoutines);
  void DestroyTree(GameObject* go);
  std::unique_ptr<GameObject> Detach(GameObject* go);
  void Attach(std::unique_ptr<GameObject> go, GameObject* parent, int index = -1);

  void FlushPendingStarts();
  void RunPhase(int phase, void (Component::*call)());
  static uint8_t PhaseBit(int phase);  // the Component::wants_ bit of phases_[phase]
  void ResumeRoutines(bool endOfFrame);
  void ResumeFixedRoutines();
  void Resume(RoutineEntry& e);
  void SweepRoutines();
  void DrainDeferredDestroys();
  void DestroyComponentNow(Component* c);
  void ProcessDestroyQueue();
  void CompactBehaviours();

  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> behaviours_;  // live components in enable order (null = removed)
  size_t behaviourHoles_ = 0;
  // Per frame phase (FixedUpdate, Update, LateUpdate), the live components that still take it,
  // in enable order (null = removed): most components override none of them, and a walk over
  // every live one to find the few that do cost more than the calls.
  std::vector<Component*> phases_[3];
  size_t phaseHoles_[3] = {};
  int iterating_ = 0;
  std::vector<Ref<Component>> pendingStart_;

  struct PendingDestroy {
    Ref<GameObject> go;
    Ref<Component> component;
    double at;
  };
  std::vector<PendingDestroy> destroyQueue_;

  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  uint64_t nextRoutineId_ = 1;
  int resumeDepth_ = 0;
  int64_t fixedStepCount_ = 0;
  int64_t endOfFramePasses_ = 0;
  int destroyDepth_ = 0;
  std::vector<Ref<GameObject>> deferredObjects_;     // DestroyImmediate asked during a destruction
  std::vector<Ref<Component>> deferredComponents_;

  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::unordered_map<std::type_index, WorldSystem*> systemIndex_;

  double time_ = 0, fixedTime_ = 0, unscaledTime_ = 0, realtime_ = 0;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0;
  float fixedDeltaTime_ = 0.02f, maximumDeltaTime_ = 0.33333334f, timeScale_ = 1.0f;
  bool inFixed_ = false;
  bool fixedClock_ = false;
  int targetFrameRate_ = -1;
  int64_t frameCount_ = 0;
  Random random_;
  PointerInput input_;
  std::function<void()> endOfFrameHook_;
  std::function<void(double)> beginFrameHook_;
  uint64_t serial_;
  World* previous_ = nullptr;
};

/// Resume once the routine `h` has finished or was stopped (a routine waiting on another).
inline detail::WaitAwaiter WaitForRoutine(RoutineHandle h) {
  World* w = World::Current();
  return {WaitKind::Until, 0, [w, h] { return !w || !w->IsRoutineRunning(h); }};
}

/// Engine-style helpers on the current world.
inline void Destroy(GameObject* go, float delaySeconds = 0) {
  if (go) go->world().Destroy(go, delaySeconds);
}
inline void Destroy(Component* c, float delaySeconds = 0) {
  if (c) c->world().Destroy(c, delaySeconds);
}

}  // namespace tickle
