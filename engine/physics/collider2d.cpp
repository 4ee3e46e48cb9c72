// Collider2D: joins the 2D world while enabled on an active object; the world builds its fixtures.
#include "engine/physics/collider2d.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/box2d_proxy.h"
#include "engine/physics/physics2d_world.h"
#include "engine/physics/rigidbody2d.h"

namespace tickle {

// Leaves the world if a proxy still exists, since that proxy points back at this object.
Collider2D::~Collider2D() {
  if (physics_ && proxy_) physics_->RemoveCollider(this);
}

void Collider2D::OnEnable() {
  world().System<Physics2DWorld>()->AddCollider(this);
}

void Collider2D::OnDisable() {
  if (physics_) physics_->RemoveCollider(this);
}

void Collider2D::OnDestroy() {
  if (physics_) physics_->RemoveCollider(this);
}

// A registered collider reports the body its proxy was linked to; otherwise the parents are
// searched now.
Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (proxy_) return proxy_->body ? proxy_->body->rb : nullptr;
  return gameObject() ? gameObject()->GetComponentInParent<Rigidbody2D>() : nullptr;
}

// Does not sync first, unlike the world's own point query, so recent transform changes may not
// show.
bool Collider2D::OverlapPoint(Vector2 point) const {
  if (!proxy_) return false;
  for (b2Fixture* f : proxy_->fixtures)
    if (f->TestPoint(ToB2(point))) return true;
  return false;
}

}  // namespace tickle
