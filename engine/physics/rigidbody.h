// Rigidbody: a 3D body simulated by the physics world (dynamic) or moved only by its transform
// and MovePosition (kinematic). Its colliders are those on its object and on descendants that
// have no nearer body.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/collision.h"

namespace tickle {

class PhysicsWorld;
struct BodyProxy;

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  // Serialized fields; they may be written at any time and take effect before the next step.
  /// Kilograms; values <= 0 read as 1e-4.
  float mass = 1.0f;
  /// Linear drag per second (0 = none): velocity shrinks by 1 / (1 + drag * dt) each step.
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  /// A kinematic body ignores forces, gravity and contacts; it follows its transform.
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;

  /// World velocity in m/s. Setting it wakes a dynamic body and replaces its velocity for the
  /// next step (frozen axes stay 0); it does nothing on a kinematic body.
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  /// Radians per second about the world axes.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);

  /// World pose of the body (the transform's, for a body not yet simulated).
  Vector3 position() const;
  Quaternion rotation() const;
  /// Moves a kinematic body to `p` during the next step, with the velocity that takes (so it
  /// pushes dynamic bodies on its way); a dynamic body is placed there at the next step.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);
  /// Applies a force at the centre of mass for the next step (dynamic bodies only).
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  const char* TypeName() const override { return "Rigidbody"; }

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  BodyProxy* proxy_ = nullptr;
  // Held here while the body is not in the simulation yet (first step after enabling).
  Vector3 pendingVelocity_;
  Vector3 pendingAngularVelocity_;
};

}  // namespace tickle
