// InputManager: picks what lies under the pointer (through the main camera) and recognises
// swipes during the first moments of a press.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace tickle {

class InputManager : public Component {
 public:
  using Handlers = std::vector<std::function<void()>>;

  float swipeThreshold = 10.0f;  // screen pixels per frame
  float timeThreshold = 0.3f;    // seconds after the press
  Handlers OnSwipeLeft, OnSwipeRight, OnSwipeUp, OnSwipeDown, OnMouseDown, OnMouseEnter, OnMouseUp;
  Vector3 fingerDown;
  double fingerDownTime = 0;  // seconds, on the world's real-time clock
  Vector2 fingerUp;
  double fingerUpTime = 0;
  Vector3 initialWorldFingerDown;
  Vector3 runtimeWorldFingerDown;

  void Update() override;

  /// The first T on the object of a collider hit by a ray from the main camera through the
  /// pointer, in the order the physics query reports hits; null when none carries a T.
  template <class T>
  T* GetTouchObject() const {
    for (GameObject* go : TouchedObjects())
      if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
  }
  /// The same over the 2D colliders containing (x, y) of `worldPos`.
  template <class T>
  T* GetTouchObject(const Vector3& worldPos) const {
    for (GameObject* go : TouchedObjects2D(worldPos))
      if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
  }
  /// The main camera's world point of the pointer at depth 0, with z = 80.
  Vector3 MousePosToWorld() const;

 private:
  std::vector<GameObject*> TouchedObjects() const;
  std::vector<GameObject*> TouchedObjects2D(const Vector3& worldPos) const;
  void CheckSwipe();
  static void Raise(const Handlers& handlers);
};

}  // namespace tickle
