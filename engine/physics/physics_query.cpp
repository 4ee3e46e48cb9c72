// Ray queries against the 3D world and the engine-style Physics helpers on the current world.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/bullet_proxy.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace tickle {

namespace {

// One raw hit, tied to a collider only after the ray test ends. `child` is -1 when Bullet passes
// no shape info, `fraction` runs from 0 at the ray's start to 1 at its end, and `normal` is in
// world space.
struct RawHit {
  const btCollisionObject* object;
  int child;
  float fraction;
  btVector3 normal;
};

// Keeps every hit, in the order Bullet walks its tree.
struct AllHits : btCollisionWorld::RayResultCallback {
  std::vector<RawHit> hits;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* o = r.m_collisionObject;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    hits.push_back({o, child, float(r.m_hitFraction), n});
    // The returned fraction is how far Bullet still searches. Nothing here lowers it from its
    // initial 1, so a near hit does not cut off the colliders behind it.
    return m_closestHitFraction;
  }
};

// A compound child's index is its place in `solids`, because RebuildBodyShape adds the children in
// that order. Null means that the object has neither owner kind, or that its body has no solids.
ColliderProxy* HitProxy(const RawHit& h) {
  if (h.object->getUserIndex() == kOwnerCollider)
    return static_cast<ColliderProxy*>(h.object->getUserPointer());
  if (h.object->getUserIndex() != kOwnerBody) return nullptr;
  auto* bp = static_cast<BodyProxy*>(h.object->getUserPointer());
  if (bp->solids.empty()) return nullptr;
  if (bp->compound && h.child >= 0 && size_t(h.child) < bp->solids.size())
    return bp->solids[size_t(h.child)];
  return bp->solids[0];
}

// A solid of a body has no object of its own, so its pose comes from the body: with the body at x
// = 5 and a `relPose` offset of 2, unrotated, it is at x = 7.
btTransform ShapePose(const ColliderProxy* cp) {
  if (cp->placement == ColliderProxy::Placement::Own) return cp->object->getWorldTransform();
  const btTransform& body = cp->body->body->getWorldTransform();
  return cp->body->compound ? body * cp->relPose : body;
}

// Rays do not report a collider that contains their origin.
bool Contains(const ColliderProxy* cp, const Vector3& worldPoint) {
  btVector3 p = ShapePose(cp).invXform(ToBt(worldPoint));
  const btCollisionShape* s = cp->shape.get();
  switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
      return std::fabs(p.x()) < h.x() && std::fabs(p.y()) < h.y() && std::fabs(p.z()) < h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      float r = static_cast<const btSphereShape*>(s)->getRadius();
      return p.length2() < r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(s);
      int axis = c->getUpAxis();
      float half = c->getHalfHeight(), r = c->getRadius();
      btVector3 q = p;
      // Clamping along the axis gives the nearest point of the capsule's core segment. With half 1
      // and radius 0.5, a point 1.4 up the axis clamps to 1, is 0.4 away and counts as inside.
      q[axis] = std::clamp(float(p[axis]), -half, half);
      return (p - q).length2() < r * r;
    }
    default:
      return false;
  }
}

PhysicsWorld* CurrentPhysics() {
  World* w = World::Current();
  return w ? w->System<PhysicsWorld>() : nullptr;
}

}  // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance) {
  std::vector<RaycastHit> out;
  Vector3 dir = ray.direction.Normalized();
  // The negated test also turns away a NaN distance, along with zero and negative ones.
  if (dir == Vector3::Zero() || !(maxDistance > 0)) return out;
  // Field and transform changes made since the last step must reach Bullet first, or the ray would
  // meet old poses.
  SyncTransforms();
  float length = maxDistance;
  if (!std::isfinite(length)) {
    // Clip an unlimited ray to the world's extent: a huge far point costs float precision.
    btVector3 mn, mx;
    bullet_->broadphase.getBroadphaseAabb(mn, mx);
    if (mn.x() > mx.x()) return out;
    btVector3 centre = (mn + mx) * 0.5f;
    // Distance to the centre plus half the diagonal reaches past the far side from wherever the
    // ray starts: 20 from the centre of a box with diagonal 10 gives 20 + 5 + 1 = 26.
    length = (ToBt(ray.origin) - centre).length() + (mx - mn).length() * 0.5f + 1.0f;
  }
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * length);
  AllHits cb;
  cb.m_collisionFilterGroup = group::kQuery;
  cb.m_collisionFilterMask = group::kAllKinds;
  bullet_->world.rayTest(from, to, cb);
  out.reserve(cb.hits.size());
  for (const RawHit& h : cb.hits) {
    ColliderProxy* cp = HitProxy(h);
    if (!cp || Contains(cp, ray.origin)) continue;
    RaycastHit hit;
    hit.collider = cp->col;
    // Fractions count along the ray as it was cast, so they scale by `length`, which differs from
    // an infinite maxDistance: 0.25 of 40 is 10.
    hit.distance = h.fraction * length;
    hit.point = ray.origin + dir * hit.distance;
    hit.normal = FromBt(h.normal.normalized());
    out.push_back(hit);
  }
  return out;
}

// RaycastAll returns hits unsorted, so the nearest has to be searched for. A miss leaves `hit` as
// it was, and callers who need only the answer may pass null.
bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance) {
  auto hits = RaycastAll(ray, maxDistance);
  if (hits.empty()) return false;
  auto nearest = std::min_element(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
    return a.distance < b.distance;
  });
  if (hit) *hit = *nearest;
  return true;
}

Rigidbody* RaycastHit::rigidbody() const {
  return collider ? collider->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
  if (Rigidbody* rb = rigidbody()) return rb->transform();
  return collider ? collider->transform() : nullptr;
}

namespace Physics {
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance) {
  PhysicsWorld* p = CurrentPhysics();
  return p ? p->RaycastAll(ray, maxDistance) : std::vector<RaycastHit>{};
}
bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance) {
  PhysicsWorld* p = CurrentPhysics();
  return p && p->Raycast(ray, hit, maxDistance);
}
Vector3 gravity() {
  PhysicsWorld* p = CurrentPhysics();
  return p ? p->gravity() : Vector3{0, -9.81f, 0};
}
void SetGravity(const Vector3& g) {
  if (PhysicsWorld* p = CurrentPhysics()) p->SetGravity(g);
}
void SyncTransforms() {
  if (PhysicsWorld* p = CurrentPhysics()) p->SyncTransforms();
}
}  // namespace Physics

}  // namespace tickle
