// Rigidbody2D: a Box2D body driven by the 2D physics world. Dynamic bodies fall and collide,
// kinematic bodies move by their velocity (or transform), static ones stay put.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/collision2d.h"

namespace tickle {

class Physics2DWorld;
struct Body2DProxy;

class Rigidbody2D : public Component {
 public:
  ~Rigidbody2D() override;

  // Serialized fields; written at any time, applied before the next step.
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  /// Off: the body and its colliders leave the simulation (no contacts, not found by queries).
  bool simulated = true;
  float gravityScale = 1.0f;
  /// Kilograms (dynamic bodies); values <= 0 read as 1e-4.
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  RigidbodyConstraints2D constraints = RigidbodyConstraints2D::None;

  bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }

  /// m/s; kinematic bodies move by it too. Frozen axes stay 0.
  Vector2 velocity() const;
  void SetVelocity(Vector2 v);
  /// Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);

  Vector2 position() const;
  /// Degrees.
  float rotation() const;
  /// Places the body at `p` at the next step.
  void MovePosition(Vector2 p);
  void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

  void Sleep();
  void WakeUp();
  bool IsAwake() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  const char* TypeName() const override { return "Rigidbody2D"; }

 private:
  friend class Physics2DWorld;
  Physics2DWorld* physics_ = nullptr;
  Body2DProxy* proxy_ = nullptr;
  Vector2 pendingVelocity_;
  float pendingAngularVelocity_ = 0;
};

}  // namespace tickle
