// The 3D physics world: Bullet set-up, registration of bodies and colliders, and the sync that
// pushes component fields and moved transforms into Bullet before each step and query.
//
// Placement: a trigger, or a collider without a body, has a collision object of its own; a solid
// collider of a body is part of that body's shape (the shape itself when it is the body's only
// solid, on the body's object, uncentred; a compound otherwise). Shape or filter changes remove
// and re-add the Bullet object, because Bullet caches collision algorithms per pair and fixes
// filter groups when an object is added.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/bullet_proxy.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace tickle {

namespace group {
// Which groups a group may meet. The table is kept symmetric: if one group lists another, the
// other lists it back, so change entries in pairs. Static and kinematic solids skip each other and
// their own kind, since neither can be pushed. Every group admits kQuery, or rays would miss it.
int MaskOf(int g) {
  switch (g) {
    case kStatic:
      return kDynamic | kBodyTrigger | kQuery;
    case kKinematic:
      return kDynamic | kStaticTrigger | kBodyTrigger | kQuery;
    case kDynamic:
      return kAllKinds | kQuery;
    case kStaticTrigger:
      return kKinematic | kDynamic | kBodyTrigger | kQuery;
    case kBodyTrigger:
      return kAllKinds | kQuery;
    default:
      return kQuery;
  }
}
}  // namespace group

namespace {

// An upper limit: MakeShape uses a quarter of the smallest half extent when that is less, so a
// half extent of 0.02 gets a margin of 0.005.
constexpr float kBoxMargin = 0.01f;

Vector3 Abs(const Vector3& v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// A fingerprint of the path from `t` to the root, mixed from the transforms' addresses in order.
// SyncCollider compares it with the stored one to notice re-parenting anywhere above a collider
// without searching for its body on each move.
size_t ChainHash(const Transform* t) {
  size_t h = 1469598103934665603ull;
  for (const Transform* p = t; p; p = p->parent())
    h = (h ^ reinterpret_cast<uintptr_t>(p)) * 1099511628211ull;
  return h;
}

// Packs the size fields of any kind into one vector, so that SyncCollider finds a change with a
// single comparison. A capsule with radius 0.5, height 2 and direction 1 becomes (0.5, 2, 1);
// MakeShape unpacks it the same way.
Vector3 ShapeDims(const Collider* c) {
  switch (c->kind()) {
    case Collider::Kind::Box:
      return static_cast<const BoxCollider*>(c)->size;
    case Collider::Kind::Sphere:
      return {static_cast<const SphereCollider*>(c)->radius, 0, 0};
    case Collider::Kind::Capsule: {
      auto* cc = static_cast<const CapsuleCollider*>(c);
      return {cc->radius, cc->height, float(cc->direction)};
    }
  }
  return {};
}

// Builds the shape with the scale baked in, as a Bullet pose holds only rotation and position; a
// new scale therefore needs a new shape. Negative sizes and mirrored scales count by their
// absolute value.
std::unique_ptr<btCollisionShape> MakeShape(Collider::Kind kind, const Vector3& dims,
                                            const Vector3& scale) {
  Vector3 s = Abs(scale);
  switch (kind) {
    case Collider::Kind::Box: {
      Vector3 half = Vector3::Scale(Abs(dims), s) * 0.5f;
      half = {std::max(half.x, 1e-4f), std::max(half.y, 1e-4f), std::max(half.z, 1e-4f)};
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      box->setMargin(std::min(kBoxMargin, 0.25f * std::min({half.x, half.y, half.z})));
      return box;
    }
    case Collider::Kind::Sphere: {
      float r = std::max(std::fabs(dims.x) * std::max({s.x, s.y, s.z}), 1e-4f);
      return std::make_unique<btSphereShape>(r);
    }
    case Collider::Kind::Capsule: {
      int axis = std::clamp(int(dims.z), 0, 2);
      // The radius follows the larger scale of the two axes across the capsule; the scale along it
      // affects only the length.
      float radialScale = axis == 0   ? std::max(s.y, s.z)
                          : axis == 1 ? std::max(s.x, s.z)
                                      : std::max(s.x, s.y);
      float r = std::max(std::fabs(dims.x) * radialScale, 1e-4f);
      // Bullet wants the length between the cap centres. Radius 0.5 and height 2 along y with
      // scale (1, 2, 1) give 2 * 2 - 2 * 0.5 = 3. A capsule shorter than its two caps ends at 0, a
      // sphere.
      float h = std::max(std::fabs(dims.y) * s[axis] - 2 * r, 0.0f);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
  }
  return nullptr;
}

// Unity-style drag (v /= 1 + drag * dt per step) as Bullet damping (v *= (1 - d)^dt).
float DampingFor(float drag, float dt) {
  if (drag <= 0 || dt <= 0) return 0;
  // Solving (1 - d)^dt = 1 / (1 + drag * dt) for d. Drag 1 at dt 0.02 gives 1 - (1 / 1.02)^50,
  // about 0.63, and Bullet's per-step factor is then 0.37^0.02, about 0.98, as wanted.
  return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}

}  // namespace

btTransform ColliderWorldPose(const Collider* c) {  // declared in bullet_proxy.h
  const Transform* t = c->transform();
  Quaternion r = t->rotation();
  // The centre is in the object's local units, so it is scaled before it is rotated: centre (1, 0,
  // 0) under scale 2 lies 2 units from the object.
  Vector3 p = t->position() + r * Vector3::Scale(c->center, t->lossyScale());
  return btTransform(ToBt(r), ToBt(p));
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world), bullet_(std::make_unique<BulletParts>()) {
  auto& w = bullet_->world;
  w.setGravity(ToBt(gravity_));
  // Bullet now refreshes the boxes of active objects only. Code that moves an object itself must
  // call updateSingleAabb, or pairs and rays go by the old box.
  w.setForceUpdateAllAabbs(false);
  w.getPairCache()->setOverlapFilterCallback(&bullet_->filter);
}

PhysicsWorld::~PhysicsWorld() {
  // Components may outlive us; they must not reach back into freed Bullet objects.
  for (auto& cp : colliders_) {
    // Colliders go before bodies, because Unplace reaches into the body's lists.
    Unplace(cp.get());
    cp->col->physics_ = nullptr;
    cp->col->proxy_ = nullptr;
  }
  for (auto& bp : bodies_) {
    RemoveFromWorld(bp.get());
    bp->rb->physics_ = nullptr;
    bp->rb->proxy_ = nullptr;
  }
}

btDiscreteDynamicsWorld* PhysicsWorld::bulletWorld() const {
  return &bullet_->world;
}

void PhysicsWorld::SetGravity(const Vector3& g) {
  gravity_ = g;
  bullet_->world.setGravity(ToBt(g));
  // Bullet's own setter passes over sleeping bodies. The forced update gives them the new gravity
  // too and wakes the non-kinematic ones, which would otherwise stay where they rest.
  for (auto& bp : bodies_) ApplyBodyFields(bp.get(), true);
}

// ---- Registration -------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
  // Adding twice does nothing. `colliders_` owns the proxy and the component keeps a plain
  // pointer. No shape is made yet: the next SyncTransforms sees the placement None and calls
  // Place.
  if (c->proxy_) return;
  auto cp = std::make_unique<ColliderProxy>();
  cp->col = c;
  cp->serial = nextSerial_++;
  c->proxy_ = cp.get();
  c->physics_ = this;
  ResolveAttachment(cp.get());
  colliders_.push_back(std::move(cp));
}

void PhysicsWorld::RemoveCollider(Collider* c) {
  ColliderProxy* cp = c->proxy_;
  if (!cp) return;
  // Must come before the erase below, which frees the proxy that the body's lists and the Bullet
  // object point to.
  Unplace(cp);
  c->proxy_ = nullptr;
  auto it = std::find_if(colliders_.begin(), colliders_.end(),
                         [cp](const auto& p) { return p.get() == cp; });
  if (it != colliders_.end()) colliders_.erase(it);
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
  if (rb->proxy_) return;
  auto bp = std::make_unique<BodyProxy>();
  bp->rb = rb;
  bp->serial = nextSerial_++;
  // Mass 1 and the empty shape are placeholders until RebuildBodyShape and ApplyBodyFields run.
  // There is no motion state, so poses are passed by setting the world transform directly.
  bp->body = std::make_unique<btRigidBody>(
      btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &bullet_->emptyShape));
  bp->body->setUserIndex(kOwnerBody);
  bp->body->setUserIndex2(int(bp->serial));
  bp->body->setUserPointer(bp.get());
  Transform* t = rb->transform();
  bp->body->setWorldTransform(btTransform(ToBt(t->rotation()), ToBt(t->position())));
  bp->body->setInterpolationWorldTransform(bp->body->getWorldTransform());
  bp->syncedVersion = t->version();
  bp->body->setLinearVelocity(ToBt(rb->pendingVelocity_));
  bp->body->setAngularVelocity(ToBt(rb->pendingAngularVelocity_));
  rb->proxy_ = bp.get();
  rb->physics_ = this;
  bodies_.push_back(std::move(bp));
  // Colliders already registered at or below this object may now belong to it. The next
  // SyncTransforms resolves all of them again.
  attachDirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
  BodyProxy* bp = rb->proxy_;
  if (!bp) return;
  for (auto* list : {&bp->solids, &bp->triggers}) {
    // Walks a copy, because Unplace erases from the very list being walked. The body pointer is
    // cleared only afterwards, since Unplace needs it.
    for (ColliderProxy* cp : std::vector<ColliderProxy*>(*list)) {
      Unplace(cp);
      cp->body = nullptr;
    }
  }
  RemoveFromWorld(bp);
  // Saves the speed before the Bullet body is freed. AddBody starts from these values, so a body
  // taken out and put back carries on moving.
  rb->pendingVelocity_ = FromBt(bp->body->getLinearVelocity());
  rb->pendingAngularVelocity_ = FromBt(bp->body->getAngularVelocity());
  rb->proxy_ = nullptr;
  auto it =
      std::find_if(bodies_.begin(), bodies_.end(), [bp](const auto& p) { return p.get() == bp; });
  if (it != bodies_.end()) bodies_.erase(it);
  attachDirty_ = true;
}

void PhysicsWorld::RefreshBody(Rigidbody* rb) {
  if (rb->proxy_) ApplyBodyFields(rb->proxy_, false);
}

void PhysicsWorld::ResolveAttachment(ColliderProxy* cp) {
  // The nearest object up the chain that holds a simulated body; only objects that hold one
  // of ours are asked for their Rigidbody (a type test per component all the way up is dear).
  Rigidbody* rb = nullptr;
  for (GameObject* g = cp->col->gameObject(); g && !rb; g = g->parent()) {
    const bool holdsBody = std::any_of(bodies_.begin(), bodies_.end(),
                                       [g](const auto& b) { return b->rb->gameObject() == g; });
    // The collider's own object is tried first, so its own body wins over one further up.
    if (!holdsBody) continue;
    if (Rigidbody* r = g->GetComponent<Rigidbody>(); r && r->proxy_) rb = r;
  }
  BodyProxy* bp = rb ? rb->proxy_ : nullptr;
  // Stored even when the body turns out the same; otherwise each later move would repeat the whole
  // search.
  cp->chainHash = ChainHash(cp->col->transform());
  if (bp == cp->body) return;
  // Unplace must still see the old body to leave its lists. With the placement now None, the next
  // SyncCollider places the collider under the new one.
  Unplace(cp);
  cp->body = bp;
}

// ---- Placement ------------------------------------------------------------------------------

void PhysicsWorld::Unplace(ColliderProxy* cp) {
  if (cp->placement == ColliderProxy::Placement::Own) {
    if (!cp->body) {
      // Whatever rests on a vanishing static collider must not stay asleep in mid-air.
      btCollisionObject* o = cp->object.get();
      btVector3 mn, mx;
      o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
      WakeAround(cp, FromBt(mn), FromBt(mx));
    }
    // The world holds a plain pointer, so the object leaves it before being freed.
    bullet_->world.removeCollisionObject(cp->object.get());
    cp->object.reset();
    if (cp->body) {
      auto& v = cp->body->triggers;
      v.erase(std::remove(v.begin(), v.end(), cp), v.end());
    }
  } else if (cp->placement == ColliderProxy::Placement::Child && cp->body) {
    auto& v = cp->body->solids;
    v.erase(std::remove(v.begin(), v.end(), cp), v.end());
    // The body's Bullet shape still refers to this solid until SyncBody rebuilds it.
    cp->body->shapeDirty = true;
  }
  cp->placement = ColliderProxy::Placement::None;
}

void PhysicsWorld::Place(ColliderProxy* cp) {
  // The old object must go while its shape still exists: Unplace reads the box from it, and the
  // assignment to `cp->shape` below frees it.
  Unplace(cp);
  Collider* c = cp->col;
  Transform* t = c->transform();
  // Records the values the shape is built from. SyncCollider compares the component with them to
  // decide whether to build again.
  cp->isTrigger = c->isTrigger;
  cp->center = c->center;
  cp->dims = ShapeDims(c);
  cp->scale = t->lossyScale();
  cp->syncedVersion = t->version();
  cp->shape = MakeShape(c->kind(), cp->dims, cp->scale);
  cp->shapeDirty = false;
  if (cp->body && !cp->isTrigger) {
    cp->placement = ColliderProxy::Placement::Child;
    cp->body->solids.push_back(cp);
    cp->body->shapeDirty = true;
    // A solid gets no Bullet object. RebuildBodyShape works out its pose once all solids of the
    // body are known.
    return;
  }
  cp->placement = ColliderProxy::Placement::Own;
  cp->object = std::make_unique<btCollisionObject>();
  btCollisionObject* o = cp->object.get();
  o->setCollisionShape(cp->shape.get());
  o->setUserIndex(kOwnerCollider);
  o->setUserPointer(cp);
  o->setWorldTransform(ColliderWorldPose(c));
  int flags = 0;
  if (cp->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (cp->body) {
    o->setUserIndex2(int(cp->body->serial));
    cp->ownGroup = group::kBodyTrigger;
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // A body's trigger is moved by code and must stay active, so that its pairs are tested even
    // when the other object sleeps.
    o->forceActivationState(DISABLE_DEACTIVATION);
    cp->body->triggers.push_back(cp);
  } else {
    cp->ownGroup = cp->isTrigger ? group::kStaticTrigger : group::kStatic;
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    o->setUserIndex2(0);
    // Kept asleep on purpose: NearCallback then treats a sleeping body on it as dormant and keeps
    // the touch without testing again.
    o->forceActivationState(ISLAND_SLEEPING);
  }
  o->setCollisionFlags(flags);
  bullet_->world.addCollisionObject(o, cp->ownGroup, group::MaskOf(cp->ownGroup));
  bullet_->world.updateSingleAabb(o);
  btVector3 mn, mx;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
  WakeAround(cp, FromBt(mn), FromBt(mx));
}

void PhysicsWorld::RemoveFromWorld(BodyProxy* bp) {
  if (!bp->inWorld) return;
  bullet_->world.removeRigidBody(bp->body.get());
  bp->inWorld = false;
}

void PhysicsWorld::AddToWorld(BodyProxy* bp) {
  if (bp->inWorld) return;
  bp->group = bp->isKinematic ? group::kKinematic : group::kDynamic;
  // With mask 0 a body without solids meets nothing, yet still moves under gravity and forces.
  int mask = bp->solids.empty() ? 0 : group::MaskOf(bp->group);
  bullet_->world.addRigidBody(bp->body.get(), bp->group, mask);
  bp->inWorld = true;
}

// Gives the body a shape matching its present solids. The body is out of the world meanwhile and
// is added back at the end, with its group and mask chosen afresh.
void PhysicsWorld::RebuildBodyShape(BodyProxy* bp) {
  RemoveFromWorld(bp);
  btRigidBody* body = bp->body.get();
  bp->compound.reset();
  // The index must match the order of addChildShape below: updateChildTransform, ray hits and
  // trigger tests all find a child by it.
  for (size_t i = 0; i < bp->solids.size(); ++i) bp->solids[i]->childIndex = int(i);
  Transform* bt = bp->rb->transform();
  btTransform bodyPose(ToBt(bt->rotation()), ToBt(bt->position()));
  for (ColliderProxy* cp : bp->solids) {
    cp->onBodyObject = cp->col->gameObject() == bp->rb->gameObject();
    // Both poses come from the transforms, not from Bullet, so they belong to the same moment.
    // Body at x = 5 and collider at x = 7, unrotated, give an offset of 2.
    cp->relPose = bodyPose.inverse() * ColliderWorldPose(cp->col);
  }
  ColliderProxy* only = bp->solids.size() == 1 ? bp->solids[0] : nullptr;
  // The bare shape is used only where the relative pose is the identity, since it has no place to
  // store an offset.
  if (only && only->onBodyObject && only->center == Vector3::Zero()) {
    body->setCollisionShape(only->shape.get());
  } else if (bp->solids.empty()) {
    body->setCollisionShape(&bullet_->emptyShape);
  } else {
    bp->compound = std::make_unique<btCompoundShape>(false, int(bp->solids.size()));
    for (ColliderProxy* cp : bp->solids) bp->compound->addChildShape(cp->relPose, cp->shape.get());
    body->setCollisionShape(bp->compound.get());
  }
  bp->shapeDirty = false;
  // Forced because the inertia depends on the new shape. It runs before AddToWorld, which picks
  // the group by `isKinematic`.
  ApplyBodyFields(bp, true);
  AddToWorld(bp);
}

// Copies the component's fields to Bullet, and returns early if none changed unless `force` is
// set. A full run also wakes a non-kinematic body, so forcing it at each sync would keep bodies
// from sleeping.
void PhysicsWorld::ApplyBodyFields(BodyProxy* bp, bool force) {
  Rigidbody* rb = bp->rb;
  bool kinematicChanged = rb->isKinematic != bp->isKinematic;
  if (!force && !kinematicChanged && rb->mass == bp->mass && rb->drag == bp->drag &&
      rb->angularDrag == bp->angularDrag && rb->useGravity == bp->useGravity &&
      rb->constraints == bp->constraints)
    return;
  bool wasInWorld = bp->inWorld;
  // The filter group depends on being kinematic and is fixed on adding, so the body leaves here
  // and comes back at the end.
  if (kinematicChanged) RemoveFromWorld(bp);
  btRigidBody* body = bp->body.get();
  bp->mass = rb->mass;
  bp->drag = rb->drag;
  bp->angularDrag = rb->angularDrag;
  bp->useGravity = rb->useGravity;
  bp->isKinematic = rb->isKinematic;
  bp->constraints = rb->constraints;

  int c = int(rb->constraints);
  // A set bit means frozen, factor 0. Constraints 10 = 2 | 8 freeze x and z and give (0, 1, 0).
  btVector3 linear(c & 2 ? 0 : 1, c & 4 ? 0 : 1, c & 8 ? 0 : 1);
  btVector3 angular(c & 16 ? 0 : 1, c & 32 ? 0 : 1, c & 64 ? 0 : 1);
  body->setLinearFactor(linear);
  body->setAngularFactor(angular);
  body->setDamping(DampingFor(rb->drag, lastDt_), DampingFor(rb->angularDrag, lastDt_));

  // setMassProps(0) marks the body static; a kinematic body must stay in the moving list, so
  // the flags are set after it.
  int flags = body->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb->isKinematic) {
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // Bullet would make a body of mass 0 static, so zero and negative masses become a tiny
    // positive one.
    float mass = rb->mass > 0 ? rb->mass : 1e-4f;
    btVector3 inertia(0, 0, 0);
    if (!bp->solids.empty()) body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    // Bullet reads a zero inertia component as one that cannot turn, so frozen axes are locked
    // here as well as by the angular factor. A body without solids has zero inertia and does not
    // turn under torque.
    body->setMassProps(mass, inertia * angular);
    body->setCollisionFlags(flags);
    body->updateInertiaTensor();
    if (kinematicChanged) {
      // A body coming off its transform starts at rest, not with the speed of its last move.
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
    }
    // Forced, because the plain setter does not leave DISABLE_DEACTIVATION, the state a kinematic
    // body was in.
    body->forceActivationState(ACTIVE_TAG);
    body->setDeactivationTime(0);
  }
  // After setMassProps, since Bullet stores gravity as a force worked out from the mass. The flag
  // matters too: addRigidBody gives world gravity to any dynamic body without it.
  if (rb->useGravity) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(ToBt(gravity_));
  } else {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  // The factors hold back only new impulses. Speed already present on a newly frozen axis has to
  // be removed here.
  btVector3 v = body->getLinearVelocity() * linear;
  body->setLinearVelocity(v);
  body->setAngularVelocity(body->getAngularVelocity() * angular);
  if (kinematicChanged && wasInWorld) AddToWorld(bp);
}

// Wakes sleeping dynamic bodies whose broadphase box meets the given one. Boxes are coarser than
// shapes, so a close neighbour may wake without touching.
void PhysicsWorld::WakeAround(ColliderProxy* cp, const Vector3& mn, const Vector3& mx) {
  (void)cp;
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!o->isStaticOrKinematicObject() && !o->isActive()) o->activate(true);
      return true;
    }
  } waker;
  bullet_->broadphase.aabbTest(ToBt(mn), ToBt(mx), waker);
}

void PhysicsWorld::MoveOwnObject(ColliderProxy* cp) {
  btCollisionObject* o = cp->object.get();
  btVector3 oldMin, oldMax;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), oldMin, oldMax);
  o->setWorldTransform(ColliderWorldPose(cp->col));
  o->setInterpolationWorldTransform(o->getWorldTransform());
  bullet_->world.updateSingleAabb(o);
  if (!cp->body) {
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    // The joined box covers both places: bodies that rested on the old one must fall, and bodies
    // at the new one must react. A move from 0..2 to 5..7 wakes all of 0..7.
    mn.setMin(oldMin);
    mx.setMax(oldMax);
    WakeAround(cp, FromBt(mn), FromBt(mx));
  }
}

// ---- Sync -----------------------------------------------------------------------------------

void PhysicsWorld::SyncCollider(ColliderProxy* cp) {
  Collider* c = cp->col;
  Transform* t = c->transform();
  bool moved = t->version() != cp->syncedVersion;
  if (moved) {
    cp->syncedVersion = t->version();
    // May unplace the collider when it now belongs to another body; the placement test below then
    // places it again.
    if (ChainHash(t) != cp->chainHash) ResolveAttachment(cp);
    Vector3 s = t->lossyScale();
    if (!(s == cp->scale)) cp->shapeDirty = true;
  }
  if (c->isTrigger != cp->isTrigger || !(c->center == cp->center) || !(ShapeDims(c) == cp->dims))
    cp->shapeDirty = true;
  if (cp->placement == ColliderProxy::Placement::None || cp->shapeDirty) {
    Place(cp);
    return;
  }
  if (!moved) return;
  if (cp->placement == ColliderProxy::Placement::Own) {
    // Reached by solids on another object than their body's. A solid on the body's own object
    // keeps its relative pose when that object moves.
    MoveOwnObject(cp);
  } else if (!cp->onBodyObject) {
    // A child collider moved relative to its body (animation, re-parenting inside the body).
    Transform* bt = cp->body->rb->transform();
    btTransform bodyPose(ToBt(bt->rotation()), ToBt(bt->position()));
    btTransform rel = bodyPose.inverse() * ColliderWorldPose(c);
    // A move of the whole body leaves the relative pose about the same, and the tolerance on the
    // offset ignores round-off from working it out again.
    if (!(rel.getOrigin() - cp->relPose.getOrigin()).fuzzyZero() ||
        !(rel.getBasis() == cp->relPose.getBasis())) {
      cp->relPose = rel;
      if (cp->body->compound) {
        // Updating the child in place spares a full rebuild, which would take the body out of the
        // world and lose its cached pairs.
        cp->body->compound->updateChildTransform(cp->childIndex, rel, true);
        if (cp->body->inWorld) bullet_->world.updateSingleAabb(cp->body->body.get());
      } else {
        cp->body->shapeDirty = true;
      }
    }
  }
}

void PhysicsWorld::SyncBody(BodyProxy* bp) {
  Rigidbody* rb = bp->rb;
  // The shape first: a collider that went away since the last step must not be seen by Bullet
  // when a field change puts the body back into the world.
  if (bp->shapeDirty) RebuildBodyShape(bp);
  ApplyBodyFields(bp, false);
  btRigidBody* body = bp->body.get();
  Transform* t = rb->transform();
  if (t->version() != bp->syncedVersion) {
    // Moved by code (tween, swap, re-parent): teleport, keeping the velocity.
    btTransform pose(ToBt(t->rotation()), ToBt(t->position()));
    body->setWorldTransform(pose);
    // Setting both transforms alike makes this a jump: Bullet sees no distance covered and derives
    // no speed from it.
    body->setInterpolationWorldTransform(pose);
    bp->syncedVersion = t->version();
    if (bp->inWorld) {
      bullet_->world.updateSingleAabb(body);
      if (!bp->isKinematic) body->activate(true);
    }
  }
  if (bp->hasMovePosition || bp->hasMoveRotation) {
    btTransform pose = body->getWorldTransform();
    if (bp->hasMovePosition) pose.setOrigin(ToBt(bp->movePosition));
    if (bp->hasMoveRotation) pose.setRotation(ToBt(bp->moveRotation));
    body->setWorldTransform(pose);
    // A kinematic body keeps its old interpolation pose, because Bullet derives its velocity from
    // the gap between the two, and so it can push what it meets.
    if (!bp->isKinematic) body->setInterpolationWorldTransform(pose);
    body->activate(true);
  }
  if (!bp->isKinematic) {
    if (!(bp->pendingForce == Vector3::Zero()) || !(bp->pendingTorque == Vector3::Zero())) {
      body->applyCentralForce(ToBt(bp->pendingForce));
      body->applyTorque(ToBt(bp->pendingTorque));
      body->activate(true);
    }
    // Kept from before the step, because solving the contacts changes the velocity.
    bp->preStepVelocity = FromBt(body->getLinearVelocity());
  } else {
    bp->preStepVelocity = {};
  }
  // Cleared at once, since queries sync too: a ray cast before the step would otherwise add the
  // same force twice. Forces on a kinematic body are dropped.
  bp->pendingForce = bp->pendingTorque = {};
}

void PhysicsWorld::SyncTransforms() {
  if (attachDirty_) {
    attachDirty_ = false;
    for (auto& cp : colliders_) ResolveAttachment(cp.get());
  }
  // All colliders before any body: placing or removing a solid marks its body's shape dirty, and
  // SyncBody rebuilds it in the same pass.
  for (auto& cp : colliders_) SyncCollider(cp.get());
  for (auto& bp : bodies_) SyncBody(bp.get());
}

}  // namespace tickle
