// 3D colliders: the shared Collider base (trigger switch, centre offset, attached body, bounds)
// and the box, sphere and capsule shapes. The physics world mirrors them into Bullet.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/collision.h"

namespace tickle {

class PhysicsWorld;
class Rigidbody;
struct ColliderProxy;

/// A collision shape on a game object. Without a Rigidbody on its object or an ancestor it is
/// static and follows its transform; otherwise it is part of that body (compound when on a child).
/// The serialized fields may be written at any time; the physics world picks changes up before
/// the next step or query. Sizes are in local units and scale with the transform's lossyScale.
class Collider : public Component {
 public:
  ~Collider() override;

  /// Triggers report overlaps (OnTrigger*) and never push anything.
  bool isTrigger = false;
  /// Shape centre in the object's local space.
  Vector3 center;

  /// The body this collider belongs to (the nearest Rigidbody on the object or an ancestor);
  /// null for a static collider. Reflects the hierarchy as of the last physics sync.
  Rigidbody* attachedRigidbody() const;
  /// World-space box around the shape (empty at the object's position when not simulated).
  Bounds bounds() const;

  enum class Kind : uint8_t { Box, Sphere, Capsule };
  Kind kind() const { return kind_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  explicit Collider(Kind kind) : kind_(kind) {}

 private:
  friend class PhysicsWorld;
  Kind kind_;
  PhysicsWorld* physics_ = nullptr;
  ColliderProxy* proxy_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}
  /// Edge lengths in local units.
  Vector3 size{1, 1, 1};
  const char* TypeName() const override { return "BoxCollider"; }
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  /// Local units; scaled by the largest axis of lossyScale.
  float radius = 0.5f;
  const char* TypeName() const override { return "SphereCollider"; }
};

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Kind::Capsule) {}
  float radius = 0.5f;
  /// Total length including both caps, along `direction`.
  float height = 2.0f;
  /// Axis of the capsule: 0 = X, 1 = Y, 2 = Z.
  int direction = 1;
  const char* TypeName() const override { return "CapsuleCollider"; }
};

}  // namespace tickle
