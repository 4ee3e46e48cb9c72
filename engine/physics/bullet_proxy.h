// Private to the physics module: what the 3D physics world keeps per body and per collider in
// Bullet, plus the conversions between our value types and Bullet's.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"

namespace tickle {

class Collider;
class Rigidbody;
struct BodyProxy;

inline btVector3 ToBt(const Vector3& v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const Quaternion& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Vector3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quaternion FromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}

// Filter groups: which kinds of collision objects Bullet pairs up. Collision messages need a
// dynamic body on one side, trigger messages a trigger and a body on either side; everything
// else (static-static, static-kinematic, kinematic-kinematic, static trigger-static) is never
// paired. Queries carry their own bit that every object accepts.
namespace group {
inline constexpr int kStatic = 1 << 0;
inline constexpr int kKinematic = 1 << 1;
inline constexpr int kDynamic = 1 << 2;
inline constexpr int kStaticTrigger = 1 << 3;
inline constexpr int kBodyTrigger = 1 << 4;
inline constexpr int kQuery = 1 << 5;
inline constexpr int kAllKinds = kStatic | kKinematic | kDynamic | kStaticTrigger | kBodyTrigger;
int MaskOf(int g);
}  // namespace group

// userIndex of a btCollisionObject tells what its userPointer is.
inline constexpr int kOwnerCollider = 1;  // a ColliderProxy with its own object
inline constexpr int kOwnerBody = 2;      // a BodyProxy

/// World pose of a collider's shape: its transform's pose moved by the scaled centre.
btTransform ColliderWorldPose(const Collider* c);

struct ColliderProxy {
  Collider* col = nullptr;
  uint32_t serial = 0;
  BodyProxy* body = nullptr;  // attached body, null for a static collider
  enum class Placement : uint8_t { None, Own, Child } placement = Placement::None;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // Own placement only
  int ownGroup = 0;
  int childIndex = -1;        // Child placement: index in the body's solids
  bool onBodyObject = false;  // Child placement: on the body's own game object
  bool shapeDirty = true;
  // Values the Bullet side was built from.
  bool isTrigger = false;
  Vector3 center;
  Vector3 dims;  // box size, or (radius, height, direction)
  Vector3 scale{1, 1, 1};
  uint64_t syncedVersion = 0;
  size_t chainHash = 0;
  btTransform relPose = btTransform::getIdentity();  // pose in the body's frame (Child)
};

struct BodyProxy {
  Rigidbody* rb = nullptr;
  uint32_t serial = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderProxy*> solids;    // non-trigger colliders, in compound child order
  std::vector<ColliderProxy*> triggers;  // trigger colliders that follow this body
  bool shapeDirty = true;
  bool inWorld = false;
  int group = 0;
  // Values the Bullet side was built from.
  float mass = -1, drag = -1, angularDrag = -1;
  bool useGravity = true, isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  uint64_t syncedVersion = 0;
  Vector3 preStepVelocity;
  bool hasMovePosition = false, hasMoveRotation = false;
  Vector3 movePosition;
  Quaternion moveRotation;
  Vector3 pendingForce, pendingTorque;
};

// Group/mask test both ways, and never a body against its own triggers or parts.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    int b0 = o0->getUserIndex2(), b1 = o1->getUserIndex2();
    return b0 == 0 || b0 != b1;
  }
};

// A trigger and a collider whose shapes overlap at this step's collision pass. `dormant`: both
// objects slept, so nothing was tested and a pair that touched before still does (as a contact
// manifold would keep its points).
struct TriggerTouch {
  ColliderProxy* a;
  ColliderProxy* b;
  bool dormant;
};

// Pairs involving a trigger get an overlap test instead of a collision algorithm: no contact
// points, no penetration depth, no manifold. Every other pair goes through Bullet as usual.
struct Dispatcher : btCollisionDispatcher {
  explicit Dispatcher(btCollisionConfiguration* config);
  std::vector<TriggerTouch> triggerTouches;  // of the last step
};

/// Bullet's default pools hold 4,096 contact manifolds and as many collision algorithms (about
/// 4.4 MB, every byte written when the pool is built). A board has a few dozen bodies; past the
/// pool Bullet allocates as it goes, so a smaller pool changes nothing but the memory.
inline btDefaultCollisionConstructionInfo SmallPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 64;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
  return info;
}

struct BulletParts {
  btDefaultCollisionConfiguration config{SmallPools()};
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  btCompoundShape emptyShape{false, 0};
};

struct PhysicsWorld::Event {
  enum class Phase : uint8_t { Enter, Stay, Exit };
  Phase phase;
  bool trigger;
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  Vector3 relativeVelocity;  // of b relative to a
  uint32_t contactBegin = 0, contactCount = 0;
};

}  // namespace tickle
