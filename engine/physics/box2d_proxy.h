// Private to the physics module: what the 2D physics world keeps per body and per collider in
// Box2D, and the conversions between our types and Box2D's.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collision2d.h"

namespace tickle {

class Collider2D;
class Rigidbody2D;
class Transform;
struct Body2DProxy;

inline b2Vec2 ToB2(Vector2 v) {
  return {v.x, v.y};
}
inline Vector2 FromB2(const b2Vec2& v) {
  return {v.x, v.y};
}

/// Angle in radians of a transform's world rotation about z (its right axis in the x-y plane).
float PlanarAngle(const Transform* t);

struct Collider2DProxy {
  Collider2D* col = nullptr;
  Transform* transform = nullptr;  // the collider's own; a component never changes object
  uint32_t serial = 0;
  Body2DProxy* body = nullptr;  // attached body; null: the collider has its own static body
  b2Body* ownBody = nullptr;
  std::vector<b2Fixture*> fixtures;
  bool onBodyObject = false;
  bool dirty = true;  // fixtures must be rebuilt
  // Values the fixtures were built from.
  bool isTrigger = false;
  Vector2 offset;
  std::vector<float> dims;
  Vector3 scale{1, 1, 1};
  b2Transform rel;  // collider frame in its body's frame (attached colliders)
  uint64_t syncedVersion = 0;
  size_t chainHash = 0;
  b2Body* host() const;
};

struct Body2DProxy {
  Rigidbody2D* rb = nullptr;
  Transform* transform = nullptr;  // the body's own
  uint32_t serial = 0;
  b2Body* body = nullptr;
  std::vector<Collider2DProxy*> colliders;
  bool massDirty = true;
  bool rotationRefused = false;  // its shapes would give Box2D no inertia: held unrotating
  float heldAngularVelocity = 0;  // while held on fixed rotation for a fixture change
  // Values the body was built from.
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  bool simulated = true;
  float gravityScale = -1, mass = -1, drag = -1, angularDrag = -1;
  RigidbodyConstraints2D constraints = RigidbodyConstraints2D::None;
  uint64_t syncedVersion = 0;
  b2Vec2 syncedPosition{0, 0};
  float syncedAngle = 0;
  float syncedZ = 0;
  Quaternion syncedRotation;
  Vector2 preStepVelocity;
  bool hasMovePosition = false;
  Vector2 movePosition;
  b2Vec2 pendingForce{0, 0};
};

inline b2Body* Collider2DProxy::host() const {
  return body ? body->body : ownBody;
}

}  // namespace tickle
