// Components: the behaviour attached to a game object, with the engine's callbacks. The world
// calls them in the order written at the top of world.cpp; overriding a per-frame callback is all
// it takes to receive it (the base versions tell the world they are not wanted and are dropped).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace tickle {

class GameObject;
class Transform;
class World;
class Collider;
class Collider2D;
struct Collision;
struct Collision2D;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  World& world() const;
  const std::string& name() const;
  bool CompareTag(std::string_view tag) const;

  /// The behaviour switch: a disabled component gets no OnEnable, Start or per-frame calls, but
  /// keeps its timed routines and still receives physics messages.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  /// Starts a timed routine hosted on this component: it runs now until its first wait, then
  /// resumes in the frame loop. It is dropped when this component's object is deactivated or
  /// destroyed, or the component is destroyed. Fails with an error line (and returns an empty
  /// handle) when the object is inactive.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // ---- Engine callbacks. Each is called on the main thread. ----
  /// Once, when the object is first active in the hierarchy (inside Instantiate or SetActive).
  virtual void Awake() {}
  /// Each time the component becomes enabled and active.
  virtual void OnEnable() {}
  /// Once, before the component's first Update/FixedUpdate/LateUpdate.
  virtual void Start() {}
  /// Every frame; `world().deltaTime()` is the frame's game time.
  virtual void Update() { wants_ &= ~kWantsUpdate; }
  /// Every fixed step (0.02 s of game time by default), before the physics step.
  virtual void FixedUpdate() { wants_ &= ~kWantsFixedUpdate; }
  /// Every frame, after animation.
  virtual void LateUpdate() { wants_ &= ~kWantsLateUpdate; }
  virtual void OnDisable() {}
  /// Once, on destruction, only if Awake ran.
  virtual void OnDestroy() {}

  // Physics messages (raised by the physics layer after each step; sent to disabled components too).
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerStay(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionStay2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D*) {}
  virtual void OnTriggerStay2D(Collider2D*) {}
  virtual void OnTriggerExit2D(Collider2D*) {}
  /// The app went to the background (true) or came back (false).
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}

  /// Registered type name (set by the component registry, or the C++ type name otherwise).
  virtual const char* TypeName() const;

 private:
  friend class GameObject;
  friend class World;
  static constexpr uint8_t kWantsUpdate = 1, kWantsFixedUpdate = 2, kWantsLateUpdate = 4;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;
  uint8_t wants_ = kWantsUpdate | kWantsFixedUpdate | kWantsLateUpdate;
  int32_t behaviourIndex_ = -1;  // slot in the world's list of live components
  int32_t phaseIndex_[3] = {-1, -1, -1};  // slots in the world's lists per frame phase
};

}  // namespace tickle
