// Serialized fields of the physics components, as templates name them.
#include "engine/io/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/rigidbody2d.h"

namespace tickle {

namespace {
// What the physics engines take without losing the shape to float round-off or asserting:
// offsets within 100 units of the object, sizes up to 1000, masses up to a million.
constexpr FieldRange kOffset{-100, 100};
// Zero is allowed: MakeShape raises a radius or half extent below 1e-4 to that value, so a flat 3D
// collider still gets a shape.
constexpr FieldRange kExtent{0, 1000};
// A mass of 0 passes here. ApplyBodyFields gives such a 3D body 1e-4 instead, since Bullet takes
// mass 0 to mean static.
constexpr FieldRange kMass{0, 1e6};
// Zero means no damping. At the high end DampingFor clamps its result to 1, Bullet's full damping.
constexpr FieldRange kDrag{0, 1e6};
// Unlike mass and drag, the scale may be negative.
constexpr FieldRange kGravityScale{-1000, 1000};
// Overlapping colliders cost with the square of their number: 256 of each kind in one template
// (the largest shipped level has 26).
constexpr size_t kCollidersPerTemplate = 256;
}  // namespace

// ApplyBodyFields reads the value as bits: 2, 4 and 8 freeze the position on x, y and z, and 16,
// 32 and 64 the rotation. Renumbering the enum means changing those tests too.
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
// Rotation needs a single entry here, because a body in the plane turns about one axis.
TICKLE_ENUM(RigidbodyConstraints2D, {{"None", RigidbodyConstraints2D::None},
                                     {"FreezePositionX", RigidbodyConstraints2D::FreezePositionX},
                                     {"FreezePositionY", RigidbodyConstraints2D::FreezePositionY},
                                     {"FreezePosition", RigidbodyConstraints2D::FreezePosition},
                                     {"FreezeRotation", RigidbodyConstraints2D::FreezeRotation},
                                     {"FreezeAll", RigidbodyConstraints2D::FreezeAll}});
TICKLE_ENUM(RigidbodyType2D, {{"Dynamic", RigidbodyType2D::Dynamic},
                              {"Kinematic", RigidbodyType2D::Kinematic},
                              {"Static", RigidbodyType2D::Static}});

// ApplyBodyFields compares these fields with the body's copies at each sync, so a changed value
// reaches Bullet without a separate call.
TICKLE_COMPONENT(Rigidbody) {
  r.Field("mass", &Rigidbody::mass, kMass);
  r.Field("drag", &Rigidbody::drag, kDrag);
  r.Field("angularDrag", &Rigidbody::angularDrag, kDrag);
  r.Field("useGravity", &Rigidbody::useGravity);
  r.Field("isKinematic", &Rigidbody::isKinematic);
  r.Field("constraints", &Rigidbody::constraints);
}

TICKLE_ABSTRACT_COMPONENT(Collider) {
  // Declared once beside the shared fields rather than on each concrete collider; the 2D colliders
  // have a budget under their own label.
  r.Budget("colliders", kCollidersPerTemplate);
  r.Field("isTrigger", &Collider::isTrigger);
  r.Field("center", &Collider::center, kOffset);
}
TICKLE_COMPONENT(BoxCollider) {
  r.Base<Collider>();
  r.Field("size", &BoxCollider::size, kExtent);
}
TICKLE_COMPONENT(SphereCollider) {
  r.Base<Collider>();
  // A sphere stays round under uneven scale: MakeShape multiplies by the largest axis scale, so
  // (1, 2, 3) turns 0.5 into 1.5.
  r.Field("radius", &SphereCollider::radius, kExtent);
}
TICKLE_COMPONENT(CapsuleCollider) {
  r.Base<Collider>();
  r.Field("radius", &CapsuleCollider::radius, kExtent);
  // The full length, caps included. MakeShape takes off twice the radius, and a smaller height
  // leaves just a sphere.
  r.Field("height", &CapsuleCollider::height, kExtent);
  // No range is given here; MakeShape clamps the value to 0..2, the x, y and z axes.
  r.Field("direction", &CapsuleCollider::direction);
}

TICKLE_COMPONENT(Rigidbody2D) {
  r.Field("bodyType", &Rigidbody2D::bodyType);
  r.Field("simulated", &Rigidbody2D::simulated);
  r.Field("gravityScale", &Rigidbody2D::gravityScale, kGravityScale);
  r.Field("mass", &Rigidbody2D::mass, kMass);
  r.Field("drag", &Rigidbody2D::drag, kDrag);
  r.Field("angularDrag", &Rigidbody2D::angularDrag, kDrag);
  r.Field("constraints", &Rigidbody2D::constraints);
}

TICKLE_ABSTRACT_COMPONENT(Collider2D) {
  r.Budget("2D colliders", kCollidersPerTemplate);
  r.Field("isTrigger", &Collider2D::isTrigger);
  r.Field("offset", &Collider2D::offset, kOffset);
}
TICKLE_COMPONENT(BoxCollider2D) {
  r.Base<Collider2D>();
  r.Field("size", &BoxCollider2D::size, kExtent);
}
TICKLE_COMPONENT(CircleCollider2D) {
  r.Base<Collider2D>();
  r.Field("radius", &CircleCollider2D::radius, kExtent);
}
TICKLE_COMPONENT(PolygonCollider2D) {
  r.Base<Collider2D>();
  // Points are positions around the object, not sizes, so they take the signed offset range.
  r.Field("points", &PolygonCollider2D::points, kOffset);
}

}  // namespace tickle
