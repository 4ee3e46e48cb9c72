// Serialized fields of the physics components, as templates name them.
#include "engine/io/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/rigidbody2d.h"

namespace tickle {

TICKLE_ENUM(RigidbodyConstraints, {{"None", RigidbodyConstraints::None},
                                   {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
                                   {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
                                   {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
                                   {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
                                   {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
                                   {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
                                   {"FreezePosition", RigidbodyConstraints::FreezePosition},
                                   {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
                                   {"FreezeAll", RigidbodyConstraints::FreezeAll}});
TICKLE_ENUM(RigidbodyConstraints2D, {{"None", RigidbodyConstraints2D::None},
                                     {"FreezePositionX", RigidbodyConstraints2D::FreezePositionX},
                                     {"FreezePositionY", RigidbodyConstraints2D::FreezePositionY},
                                     {"FreezePosition", RigidbodyConstraints2D::FreezePosition},
                                     {"FreezeRotation", RigidbodyConstraints2D::FreezeRotation},
                                     {"FreezeAll", RigidbodyConstraints2D::FreezeAll}});
TICKLE_ENUM(RigidbodyType2D, {{"Dynamic", RigidbodyType2D::Dynamic},
                              {"Kinematic", RigidbodyType2D::Kinematic},
                              {"Static", RigidbodyType2D::Static}});

TICKLE_COMPONENT(Rigidbody) {
  r.Field("mass", &Rigidbody::mass);
  r.Field("drag", &Rigidbody::drag);
  r.Field("angularDrag", &Rigidbody::angularDrag);
  r.Field("useGravity", &Rigidbody::useGravity);
  r.Field("isKinematic", &Rigidbody::isKinematic);
  r.Field("constraints", &Rigidbody::constraints);
}

TICKLE_ABSTRACT_COMPONENT(Collider) {
  r.Field("isTrigger", &Collider::isTrigger);
  r.Field("center", &Collider::center);
}
TICKLE_COMPONENT(BoxCollider) {
  r.Base<Collider>();
  r.Field("size", &BoxCollider::size);
}
TICKLE_COMPONENT(SphereCollider) {
  r.Base<Collider>();
  r.Field("radius", &SphereCollider::radius);
}
TICKLE_COMPONENT(CapsuleCollider) {
  r.Base<Collider>();
  r.Field("radius", &CapsuleCollider::radius);
  r.Field("height", &CapsuleCollider::height);
  r.Field("direction", &CapsuleCollider::direction);
}

TICKLE_COMPONENT(Rigidbody2D) {
  r.Field("bodyType", &Rigidbody2D::bodyType);
  r.Field("simulated", &Rigidbody2D::simulated);
  r.Field("gravityScale", &Rigidbody2D::gravityScale);
  r.Field("mass", &Rigidbody2D::mass);
  r.Field("drag", &Rigidbody2D::drag);
  r.Field("angularDrag", &Rigidbody2D::angularDrag);
  r.Field("constraints", &Rigidbody2D::constraints);
}

TICKLE_ABSTRACT_COMPONENT(Collider2D) {
  r.Field("isTrigger", &Collider2D::isTrigger);
  r.Field("offset", &Collider2D::offset);
}
TICKLE_COMPONENT(BoxCollider2D) {
  r.Base<Collider2D>();
  r.Field("size", &BoxCollider2D::size);
}
TICKLE_COMPONENT(CircleCollider2D) {
  r.Base<Collider2D>();
  r.Field("radius", &CircleCollider2D::radius);
}
TICKLE_COMPONENT(PolygonCollider2D) {
  r.Base<Collider2D>();
  r.Field("points", &PolygonCollider2D::points);
}

}  // namespace tickle
