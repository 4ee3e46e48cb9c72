/*
 * Turns the pointer's state into press, hold, release and swipe callbacks, and finds the objects
 * under it. Update handles one phase per frame and stores positions and times before raising a
 * callback, so handlers read current values. CheckSwipe runs on held frames and uses what the
 * press and the previous check recorded.
 */
#include "game/level/input_manager.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_world.h"
#include "engine/physics/physics_world.h"
#include "engine/view/camera.h"

namespace tickle {

TICKLE_COMPONENT(InputManager) {
  r.Field("swipeThreshold", &InputManager::swipeThreshold);
  r.Field("timeThreshold", &InputManager::timeThreshold);
}

std::vector<GameObject*> InputManager::TouchedObjects() const {
  std::vector<GameObject*> out;
  // Without a main camera there is no ray to cast, so the result is empty.
  Camera* cam = Camera::main();
  if (!cam) return out;
  Ray ray = cam->ScreenPointToRay(world().input().mousePosition());
  for (const RaycastHit& hit : world().System<PhysicsWorld>()->RaycastAll(ray))
    if (hit.collider) out.push_back(hit.collider->gameObject());
  return out;
}

std::vector<GameObject*> InputManager::TouchedObjects2D(const Vector3& worldPos) const {
  std::vector<GameObject*> out;
  for (Collider2D* c : world().System<Physics2DWorld>()->OverlapPointAll({worldPos.x, worldPos.y}))
    if (c) out.push_back(c->gameObject());
  return out;
}

Vector3 InputManager::MousePosToWorld() const {
  Camera* cam = Camera::main();
  if (!cam) return {0, 0, 80};
  Vector3 p = world().input().mousePosition();
  Vector3 w = cam->ScreenToWorldPoint({p.x, p.y, 0});
  // The depth is always 80, with or without a camera; only x and y follow the pointer.
  return {w.x, w.y, 80};
}

void InputManager::Raise(const Handlers& handlers) {
  // Handlers may add or remove handlers while running; looping over a copy keeps the iteration
  // valid.
  Handlers copy = handlers;
  for (auto& h : copy)
    if (h) h();
}

void InputManager::Update() {
  PointerInput& in = world().input();
  Camera* cam = Camera::main();
  Vector3 pointer = in.mousePosition();
  auto worldAtPointer = [&] {
    return cam ? cam->ScreenToWorldPoint({pointer.x, pointer.y, 0}) : Vector3{};
  };
  // Press times are read from the world's real-time clock: the wall clock in the window, the
  // fixed clock in headless runs.
  const double now = world().realtimeSinceStartup();
  if (in.GetMouseButtonDown()) {
    initialWorldFingerDown = worldAtPointer();
    fingerDown = pointer;
    // A press sets the point from which CheckSwipe measures the first movement.
    fingerUp = {pointer.x, pointer.y};
    fingerDownTime = now;
    Raise(OnMouseDown);
  } else if (in.GetMouseButton()) {
    runtimeWorldFingerDown = worldAtPointer();
    fingerDown = pointer;
    fingerUpTime = now;
    Raise(OnMouseEnter);
    CheckSwipe();
  } else if (in.GetMouseButtonUp()) {
    Raise(OnMouseUp);
  }
}

void InputManager::CheckSwipe() {
  // The limit counts from the press, so a long hold stops giving swipes until the next press.
  if (fingerUpTime - fingerDownTime > double(timeThreshold)) return;
  // During a hold fingerDown is the current position and fingerUp the previous reference. With a
  // threshold of 20, going from x = 100 to 130 between checks gives 30, a right swipe.
  const float dx = fingerDown.x - fingerUp.x;
  if (std::fabs(dx) > swipeThreshold) Raise(dx > 0 ? OnSwipeRight : OnSwipeLeft);
  const float dy = fingerDown.y - fingerUp.y;
  // Tested apart from x, so a diagonal move can raise two swipes.
  if (std::fabs(dy) > swipeThreshold) Raise(dy > 0 ? OnSwipeUp : OnSwipeDown);
  // The reference moves on after each check, so distance does not add up across frames.
  fingerUp = {fingerDown.x, fingerDown.y};
}

}  // namespace tickle
