// Rigidbody: joins the physics world while its object is active, and forwards velocity, forces
// and moves to the Bullet body (or holds them until the body exists).
#include "engine/physics/rigidbody.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_proxy.h"
#include "engine/physics/physics_world.h"

namespace tickle {

namespace {
// Calls split on whether proxy_ exists. With a proxy, velocities go straight to its Bullet body,
// while forces and moves are left on the proxy for the physics world to use in a step. Without
// one, velocities wait in the pending fields and moves change the transform at once. Impulses and
// velocity changes become velocity writes, so they share the kinematic check, frozen axes and
// wake-up of the setters. Whenever proxy_ is set, physics_ must be too, because the setters use it
// unchecked.
Vector3 MaskFrozen(Vector3 v, RigidbodyConstraints c, int xBit) {
  int bits = int(c);
  // The Y and Z flags are the two bits above xBit: 2 tests 2, 4 and 8, and 16 tests 16, 32 and 64.
  if (bits & xBit) v.x = 0;
  if (bits & (xBit << 1)) v.y = 0;
  if (bits & (xBit << 2)) v.z = 0;
  return v;
}
}  // namespace

Rigidbody::~Rigidbody() {
  if (physics_ && proxy_) physics_->RemoveBody(this);
}

void Rigidbody::OnEnable() {
  world().System<PhysicsWorld>()->AddBody(this);
}

void Rigidbody::OnDisable() {
  // A body has no switch of its own: it leaves the simulation only with its object.
  if (gameObject()->activeInHierarchy()) return;
  if (physics_) physics_->RemoveBody(this);
}

void Rigidbody::OnDestroy() {
  if (physics_) physics_->RemoveBody(this);
}

Vector3 Rigidbody::velocity() const {
  return proxy_ ? FromBt(proxy_->body->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  if (isKinematic) return;
  Vector3 masked = MaskFrozen(v, constraints, 2);
  if (!proxy_) {
    pendingVelocity_ = masked;
    return;
  }
  // Changed fields go in before the velocity, since Bullet may still hold the body as kinematic
  // when isKinematic was cleared just now.
  physics_->RefreshBody(this);
  proxy_->body->setLinearVelocity(ToBt(masked));
  // Writing a velocity does not wake a sleeping Bullet body, so it would stay still without this.
  proxy_->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
  return proxy_ ? FromBt(proxy_->body->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  if (isKinematic) return;
  Vector3 masked = MaskFrozen(w, constraints, 16);
  if (!proxy_) {
    pendingAngularVelocity_ = masked;
    return;
  }
  physics_->RefreshBody(this);
  proxy_->body->setAngularVelocity(ToBt(masked));
  proxy_->body->activate(true);
}

Vector3 Rigidbody::position() const {
  // A queued target is reported at once, so a read after MovePosition sees the new place before
  // the step has moved the body.
  if (proxy_ && proxy_->hasMovePosition) return proxy_->movePosition;
  return proxy_ ? FromBt(proxy_->body->getWorldTransform().getOrigin()) : transform()->position();
}

Quaternion Rigidbody::rotation() const {
  if (proxy_ && proxy_->hasMoveRotation) return proxy_->moveRotation;
  return proxy_ ? FromBt(proxy_->body->getWorldTransform().getRotation()) : transform()->rotation();
}

void Rigidbody::MovePosition(const Vector3& p) {
  if (!proxy_) {
    transform()->SetPosition(p);
    return;
  }
  proxy_->hasMovePosition = true;
  proxy_->movePosition = p;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  if (!proxy_) {
    transform()->SetRotation(q);
    return;
  }
  proxy_->hasMoveRotation = true;
  proxy_->moveRotation = q;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (isKinematic) return;
  float m = mass > 0 ? mass : 1e-4f;
  switch (mode) {
    case ForceMode::Force:
      // Forces add up on the proxy; one applied before the body exists is dropped, unlike an
      // impulse.
      if (proxy_) proxy_->pendingForce += force;
      break;
    case ForceMode::Acceleration:
      // Scaling by mass cancels the later division: 3 m/s² on 2 kg is queued as 6 N.
      if (proxy_) proxy_->pendingForce += force * m;
      break;
    case ForceMode::Impulse:
      // An impulse of 10 on 2 kg adds 5 m/s, or goes into the pending velocity when there is no
      // body.
      SetVelocity(velocity() + force / m);
      break;
    case ForceMode::VelocityChange:
      SetVelocity(velocity() + force);
      break;
  }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (isKinematic) return;
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration:
      if (proxy_) proxy_->pendingTorque += torque;
      break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange:
      SetAngularVelocity(angularVelocity() + torque);
      break;
  }
}

void Rigidbody::Sleep() {
  if (proxy_ && !isKinematic) {
    // Clearing both velocities makes them read zero at once and keeps a following WakeUp from
    // resuming the old motion.
    proxy_->body->setLinearVelocity(btVector3(0, 0, 0));
    proxy_->body->setAngularVelocity(btVector3(0, 0, 0));
    proxy_->body->setActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WakeUp() {
  if (proxy_ && !isKinematic) proxy_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  return proxy_ && !proxy_->isKinematic && !proxy_->body->isActive();
}

}  // namespace tickle
