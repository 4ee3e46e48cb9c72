// Trigger pairs in Bullet's collision pass: an overlap test of the trigger against each collider
// of the other object, recorded for the step's messages, instead of a collision algorithm with
// its contact points. The test runs where the algorithm would have run, on the poses the step
// starts from, so triggers enter and exit at the same steps as collisions would.
#include "engine/physics/bullet_proxy.h"
#include "engine/physics/shape_overlap.h"

namespace tickle {

namespace {

bool IsTrigger(const btCollisionObject* o) {
  return o->getUserIndex() == kOwnerCollider &&
         static_cast<const ColliderProxy*>(o->getUserPointer())->isTrigger;
}

// Calls fn(collider, shape, world pose) for each collider that a collision object stands for:
// its own collider, or the solids of a body (a compound's children in the body's solid order).
template <class Fn>
void ForEachCollider(const btCollisionObject* o, Fn&& fn) {
  const btCollisionShape& shape = *o->getCollisionShape();
  if (o->getUserIndex() == kOwnerCollider) {
    fn(static_cast<ColliderProxy*>(o->getUserPointer()), shape, o->getWorldTransform());
    return;
  }
  if (o->getUserIndex() != kOwnerBody) return;
  auto* bp = static_cast<BodyProxy*>(o->getUserPointer());
  if (shape.getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
    if (!bp->solids.empty()) fn(bp->solids[0], shape, o->getWorldTransform());
    return;
  }
  auto& compound = static_cast<const btCompoundShape&>(shape);
  const int children = std::min(compound.getNumChildShapes(), int(bp->solids.size()));
  for (int i = 0; i < children; ++i)
    fn(bp->solids[size_t(i)], *compound.getChildShape(i),
       o->getWorldTransform() * compound.getChildTransform(i));
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
  auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!IsTrigger(o0) && !IsTrigger(o1)) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  const bool dormant = !o0->isActive() && !o1->isActive();
  if (!dormant && !dispatcher.needsCollision(o0, o1)) return;
  auto& touches = static_cast<Dispatcher&>(dispatcher).triggerTouches;
  ForEachCollider(o0, [&](ColliderProxy* c0, const btCollisionShape& s0, const btTransform& t0) {
    ForEachCollider(o1, [&](ColliderProxy* c1, const btCollisionShape& s1, const btTransform& t1) {
      if (c0 != c1 && (dormant || ShapesOverlap(s0, t0, s1, t1)))
        touches.push_back({c0, c1, dormant});
    });
  });
}

}  // namespace

Dispatcher::Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  setNearCallback(&NearCallback);
}

}  // namespace tickle
