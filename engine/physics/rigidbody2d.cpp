// Rigidbody2D: joins the 2D world while its object is active and forwards velocity, forces and
// moves to its Box2D body (or holds them until the body exists).
#include "engine/physics/rigidbody2d.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box2d_proxy.h"
#include "engine/physics/physics2d_world.h"

namespace tickle {

// Velocity, force and move calls use the Box2D body once proxy_ exists; until then velocities are
// kept in pending fields and a move goes to the transform. Angles are degrees for callers and
// radians in Box2D, with conversion only at the body, so the pending angular velocity stays in
// degrees. Impulses pass through SetVelocity and obey its frozen axes, while plain forces collect
// on the proxy.
Rigidbody2D::~Rigidbody2D() {
  if (physics_ && proxy_) physics_->RemoveBody(this);
}

void Rigidbody2D::OnEnable() {
  world().System<Physics2DWorld>()->AddBody(this);
}

void Rigidbody2D::OnDisable() {
  if (gameObject()->activeInHierarchy()) return;  // bodies leave only with their object
  if (physics_) physics_->RemoveBody(this);
}

void Rigidbody2D::OnDestroy() {
  if (physics_) physics_->RemoveBody(this);
}

Vector2 Rigidbody2D::velocity() const {
  return proxy_ ? FromB2(proxy_->body->GetLinearVelocity()) : pendingVelocity_;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
  // Bits 1 and 2 freeze X and Y, and 4 freezes rotation, so a value of 3 stops all linear motion.
  if (int(constraints) & 1) v.x = 0;
  if (int(constraints) & 2) v.y = 0;
  if (!proxy_) {
    pendingVelocity_ = v;
    return;
  }
  // Box2D ignores velocities set on a static body, so a changed bodyType has to arrive before the
  // write.
  physics_->RefreshBody(this);
  // Box2D wakes the body itself for a nonzero velocity; setting zero leaves a sleeping body
  // asleep.
  proxy_->body->SetLinearVelocity(ToB2(v));
}

float Rigidbody2D::angularVelocity() const {
  return proxy_ ? proxy_->body->GetAngularVelocity() * Mathf::Rad2Deg : pendingAngularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (int(constraints) & 4) degreesPerSecond = 0;
  if (!proxy_) {
    pendingAngularVelocity_ = degreesPerSecond;
    return;
  }
  physics_->RefreshBody(this);
  // 90 degrees per second reaches Box2D as about 1.571 radians per second.
  proxy_->body->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

Vector2 Rigidbody2D::position() const {
  if (proxy_ && proxy_->hasMovePosition) return proxy_->movePosition;
  if (proxy_) return FromB2(proxy_->body->GetPosition());
  return Vector2(transform()->position());
}

float Rigidbody2D::rotation() const {
  return (proxy_ ? proxy_->body->GetAngle() : PlanarAngle(transform())) * Mathf::Rad2Deg;
}

void Rigidbody2D::MovePosition(Vector2 p) {
  if (!proxy_) {
    Vector3 old = transform()->position();
    // The move is planar, so the object keeps its depth.
    transform()->SetPosition({p.x, p.y, old.z});
    return;
  }
  proxy_->hasMovePosition = true;
  proxy_->movePosition = p;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
  if (bodyType != RigidbodyType2D::Dynamic) return;
  if (mode == ForceMode2D::Force) {
    if (proxy_) proxy_->pendingForce += ToB2(force);
    return;
  }
  float m = mass > 0 ? mass : 1e-4f;
  // An impulse of 6 on 2 kg adds 3 m/s; the mass floor above avoids division by zero.
  SetVelocity(velocity() + force / m);
}

void Rigidbody2D::Sleep() {
  // Box2D also clears velocities and accumulated forces when a body is put to sleep.
  if (proxy_) proxy_->body->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
  if (proxy_) proxy_->body->SetAwake(true);
}

bool Rigidbody2D::IsAwake() const {
  return proxy_ && proxy_->body->IsAwake();
}

}  // namespace tickle
