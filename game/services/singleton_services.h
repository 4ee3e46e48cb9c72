// SingletonServices<T>: the base of every service component. One live instance per service
// type, found in the scene or created on first use, kept for the whole run, and refused once the
// type has been torn down at quit. Each T has its own statics. A new world (a new run, as in
// tests) starts the type afresh.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tickle {

namespace detail {
/// The three statics of one service type and the find-or-create lookup they guard. `T` names
/// itself with `kFullName` ("KESTREL.AdsManager") and its object with `kObjectName`.
template <class T>
struct ServiceSlot {
  static inline std::atomic<T*> instance{nullptr};
  static inline std::recursive_mutex lockObject;  // the creation step runs inside the lookup
  static inline std::atomic<bool> applicationIsQuitting{false};
  static inline std::atomic<uint64_t> worldSerial{0};  // written under lockObject

  /// Forgets an instance of an earlier world. Call under lockObject.
  static void FollowWorldLocked(World* w) {
    if (w && w->serial() != worldSerial) {
      worldSerial = w->serial();
      instance = nullptr;
      applicationIsQuitting = false;
    }
  }

  static T* Lookup(LogLevel refusedLevel) {
    World* w = World::Current();
    if (w && w->serial() != worldSerial) {
      std::lock_guard lock(lockObject);
      FollowWorldLocked(w);
    }
    if (!w) {
      Log::Write(refusedLevel, std::string("[Singleton] Instance '") + T::kFullName +
                                   "' asked for while no world runs - returning null.");
      return nullptr;
    }
    if (applicationIsQuitting) {
      Log::Write(refusedLevel, std::string("[Singleton] Instance '") + T::kFullName +
                                   "' already destroyed on application quit. Won't create again - returning null.");
      return nullptr;
    }
    if (T* t = instance.load(std::memory_order_acquire)) return t;
    std::lock_guard lock(lockObject);
    if (!instance) {
      if (T* found = w->FindObjectOfType<T>()) {
        instance = found;
      } else {
        // AddComponent runs the creation step, which registers the new component.
        T* made = w->CreateGameObject(T::kObjectName)->template AddComponent<T>();
        instance = made;
      }
    }
    return instance;
  }

  static void Unregister(T* self) {
    std::lock_guard lock(lockObject);
    if (instance != self) return;
    applicationIsQuitting = true;
    instance = nullptr;
  }

  /// The creation step: false when another instance is registered (this object is destroyed).
  static bool Register(T* self) {
    std::lock_guard lock(lockObject);
    FollowWorldLocked(World::Current());
    T* current = instance.load();
    if (current && current != self) {
      Destroy(self->gameObject());
      return false;
    }
    instance = self;
    return true;
  }
};
}  // namespace detail

template <class T, class Base = Component>
class SingletonServices : public Base {
 public:
  using Base::Base;
  /// The one instance, found or created; null (after a warning) once the type was torn down.
  static T* Instance() { return detail::ServiceSlot<T>::Lookup(LogLevel::Warning); }

  /// Creation step; derived services run it first and stop when it returns false.
  bool AwakeService() { return detail::ServiceSlot<T>::Register(static_cast<T*>(this)); }
  /// Destruction step. Only the registered instance's destruction tears the type down: a
  /// duplicate that removed itself in its creation step leaves the service usable.
  void DestroyService() { detail::ServiceSlot<T>::Unregister(static_cast<T*>(this)); }

  void Awake() override { AwakeService(); }
  void OnDestroy() override { DestroyService(); }
};

}  // namespace tickle
