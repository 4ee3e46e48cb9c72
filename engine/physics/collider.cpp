// Collider: joins the physics world while enabled on an active object; the world builds and moves
// its Bullet shape.
#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_proxy.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace tickle {

// A proxy holds a raw pointer back to its collider, so one still registered here has to be removed
// before the memory goes.
Collider::~Collider() {
  if (physics_ && proxy_) physics_->RemoveCollider(this);
}

void Collider::OnEnable() {
  world().System<PhysicsWorld>()->AddCollider(this);
}

void Collider::OnDisable() {
  if (physics_) physics_->RemoveCollider(this);
}

void Collider::OnDestroy() {
  if (physics_) physics_->RemoveCollider(this);
}

// With a proxy, the answer is the body found at the last sync; without one, the hierarchy is
// searched on the spot.
Rigidbody* Collider::attachedRigidbody() const {
  if (proxy_) return proxy_->body ? proxy_->body->rb : nullptr;
  return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

Bounds Collider::bounds() const {
  if (!proxy_ || !proxy_->shape) return {transform()->position(), {}};
  btVector3 mn, mx;
  proxy_->shape->getAabb(ColliderWorldPose(this), mn, mx);
  // Corners become centre and half size: 1 and 5 on an axis give centre 3, extent 2.
  return {FromBt((mn + mx) * 0.5f), FromBt((mx - mn) * 0.5f)};
}

}  // namespace tickle
