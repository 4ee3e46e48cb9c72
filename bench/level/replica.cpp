// The replica's copy of a game world's Bullet and Box2D contents, and its fixed-step clock.
#include "bench/level/replica.h"

#include "engine/core/world.h"
#include "engine/physics/physics2d_world.h"
#include "engine/physics/physics_world.h"

namespace tickle {

namespace {
// Rebuilds the Bullet and Box2D contents of a game world in private worlds and steps them on a
// fixed clock. The constructor installs the pairing filter, then copies whichever of the two
// physics systems the game world has. Copy3D clones each object's shape through CloneShape and
// re-creates the object around it, while Copy2D rebuilds bodies and fixtures from definitions.
// After that Frame alone moves time forward and steps both worlds together.
constexpr double kTimeEpsilon = 1e-6;
constexpr int32 kVelocityIterations = 8;
constexpr int32 kPositionIterations = 3;

// Turns Bullet's stored inverses back into the mass and inertia its constructors take. 0.5 gives
// 2, while 0 stays 0, which Bullet reads as immovable mass or a locked axis.
btScalar Inverse(btScalar v) {
  return v != 0 ? 1 / v : 0;
}
}  // namespace

// The game's pairing rule: filter groups both ways, and never a body against its own parts
// (objects of one body carry its number in userIndex2).
bool Replica::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  int b0 = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex2();
  int b1 = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex2();
  // Number 0 marks an object that belongs to no body, so two zeros may still pair. Numbers 3 and 4
  // pair; 3 and 3 do not.
  return b0 == 0 || b0 != b1;
}

// The filter goes in before the copies because the broadphase starts looking for pairs as objects
// are added. A missing system leaves its half empty, and world2d_ then stays null.
Replica::Replica(World& world) {
  world3d_.getPairCache()->setOverlapFilterCallback(&filter_);
  // Bullet now refreshes bounds of active objects only, so the copied activation states affect the
  // cost of a step.
  world3d_.setForceUpdateAllAabbs(false);
  fixedDt_ = world.fixedDeltaTime();
  if (auto* physics = world.GetSystem<PhysicsWorld>()) Copy3D(*physics->bulletWorld());
  if (auto* physics2d = world.GetSystem<Physics2DWorld>()) Copy2D(*physics2d->box2dWorld());
}

Replica::~Replica() {
  // Members are destroyed in reverse order, so objects_ goes before world3d_. Without this loop
  // the world's destructor would touch freed objects.
  for (auto& o : objects_) world3d_.removeCollisionObject(o.get());
}

// The returned pointer is borrowed, since shapes_ owns every clone. An unsupported type gives
// null, and Copy3D then leaves that object out.
btCollisionShape* Replica::CloneShape(const btCollisionShape* shape) {
  std::unique_ptr<btCollisionShape> copy;
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      copy = std::make_unique<btBoxShape>(
          static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
      break;
    case SPHERE_SHAPE_PROXYTYPE:
      copy = std::make_unique<btSphereShape>(static_cast<const btSphereShape*>(shape)->getRadius());
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(shape);
      // The capsule constructors take the full distance between the cap centres, so a half height
      // of 0.5 becomes 1.
      const btScalar r = c->getRadius(), h = 2 * c->getHalfHeight();
      switch (c->getUpAxis()) {
        case 0:
          copy = std::make_unique<btCapsuleShapeX>(r, h);
          break;
        case 2:
          copy = std::make_unique<btCapsuleShapeZ>(r, h);
          break;
        default:
          copy = std::make_unique<btCapsuleShape>(r, h);
          break;
      }
      break;
    }
    case COMPOUND_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCompoundShape*>(shape);
      // The false turns off the compound's internal bounding tree, and the second argument only
      // reserves room for the children.
      auto compound = std::make_unique<btCompoundShape>(false, c->getNumChildShapes());
      // A compound holds plain pointers to its children. Each recursive call stores its clone in
      // shapes_, which keeps the children alive.
      for (int i = 0; i < c->getNumChildShapes(); ++i)
        compound->addChildShape(c->getChildTransform(i), CloneShape(c->getChildShape(i)));
      copy = std::move(compound);
      break;
    }
    default:
      return nullptr;  // the game builds no other shapes
  }
  // A box keeps its outer size here: half extent 0.5 with margin 0.01 leaves a core of 0.49.
  copy->setMargin(shape->getMargin());
  copy->setLocalScaling(shape->getLocalScaling());
  shapes_.push_back(std::move(copy));
  return shapes_.back().get();
}

void Replica::Copy3D(btDiscreteDynamicsWorld& from) {
  world3d_.setGravity(from.getGravity());
  const btCollisionObjectArray& all = from.getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i) {
    const btCollisionObject* o = all[i];
    btCollisionShape* shape = CloneShape(o->getCollisionShape());
    if (!shape) continue;
    // Group and mask are stored on the broadphase proxy, not on the object itself.
    const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    const int group = proxy->m_collisionFilterGroup, mask = proxy->m_collisionFilterMask;
    if (const btRigidBody* src = btRigidBody::upcast(o)) {
      const btVector3& inv = src->getInvInertiaDiagLocal();
      btVector3 inertia(Inverse(inv.x()), Inverse(inv.y()), Inverse(inv.z()));
      auto body =
          std::make_unique<btRigidBody>(Inverse(src->getInvMass()), nullptr, shape, inertia);
      // Flags must be in place before addRigidBody, which reads them to tell static bodies from
      // moving ones and to decide on gravity.
      body->setCollisionFlags(src->getCollisionFlags());
      body->setFlags(src->getFlags());
      body->setWorldTransform(src->getWorldTransform());
      body->setInterpolationWorldTransform(src->getInterpolationWorldTransform());
      body->setLinearVelocity(src->getLinearVelocity());
      body->setAngularVelocity(src->getAngularVelocity());
      body->setLinearFactor(src->getLinearFactor());
      body->setAngularFactor(src->getAngularFactor());
      body->setDamping(src->getLinearDamping(), src->getAngularDamping());
      body->setFriction(src->getFriction());
      body->setRestitution(src->getRestitution());
      // Set before the body is added, because the pairing filter may read it during the add.
      body->setUserIndex2(src->getUserIndex2());
      world3d_.addRigidBody(body.get(), group, mask);
      // addRigidBody can overwrite a body's gravity with the world's and put static bodies to
      // sleep, so gravity and activation state are restored after it.
      body->setGravity(src->getGravity());
      // The forced form also replaces states that setActivationState refuses to leave, such as
      // disabled deactivation.
      body->forceActivationState(src->getActivationState());
      body->setDeactivationTime(src->getDeactivationTime());
      objects_.push_back(std::move(body));
    } else {
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(shape);
      object->setCollisionFlags(o->getCollisionFlags());
      object->setWorldTransform(o->getWorldTransform());
      object->setInterpolationWorldTransform(o->getWorldTransform());
      object->setFriction(o->getFriction());
      object->setRestitution(o->getRestitution());
      object->setUserIndex2(o->getUserIndex2());
      world3d_.addCollisionObject(object.get(), group, mask);
      object->forceActivationState(o->getActivationState());
      objects_.push_back(std::move(object));
    }
  }
}

void Replica::Copy2D(b2World& from) {
  world2d_ = std::make_unique<b2World>(from.GetGravity());
  world2d_->SetAllowSleeping(from.GetAllowSleeping());
  world2d_->SetWarmStarting(from.GetWarmStarting());
  world2d_->SetContinuousPhysics(from.GetContinuousPhysics());
  world2d_->SetSubStepping(from.GetSubStepping());
  for (b2Body* src = from.GetBodyList(); src; src = src->GetNext()) {
    b2BodyDef def;
    def.type = src->GetType();
    def.position = src->GetPosition();
    def.angle = src->GetAngle();
    def.linearVelocity = src->GetLinearVelocity();
    def.angularVelocity = src->GetAngularVelocity();
    def.linearDamping = src->GetLinearDamping();
    def.angularDamping = src->GetAngularDamping();
    def.allowSleep = src->IsSleepingAllowed();
    def.awake = src->IsAwake();
    def.fixedRotation = src->IsFixedRotation();
    def.bullet = src->IsBullet();
    def.enabled = src->IsEnabled();
    def.gravityScale = src->GetGravityScale();
    b2Body* body = world2d_->CreateBody(&def);
    for (b2Fixture* f = src->GetFixtureList(); f; f = f->GetNext()) {
      b2FixtureDef fd;
      // Pointing at the source's shape is enough, as CreateFixture makes its own clone.
      fd.shape = f->GetShape();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.restitutionThreshold = f->GetRestitutionThreshold();
      fd.density = f->GetDensity();
      fd.isSensor = f->IsSensor();
      fd.filter = f->GetFilterData();
      body->CreateFixture(&fd);
    }
    // Creating fixtures derives mass from their densities. The source's mass, centre and inertia
    // are written last so that they win.
    if (def.type == b2_dynamicBody) {
      b2MassData mass;
      src->GetMassData(&mass);
      body->SetMassData(&mass);
    }
  }
}

void Replica::Frame(double frameSeconds) {
  time_ += frameSeconds;
  // With a 0.02 s step and 1/60 s frames, the first frame runs no step and the next five run one
  // each. The epsilon keeps rounding from delaying a step that is just due, and the check for a
  // positive step prevents an endless loop.
  while (fixedDt_ > 0 && fixedTime_ + fixedDt_ <= time_ + kTimeEpsilon) {
    fixedTime_ += fixedDt_;
    // With zero substeps allowed, Bullet takes exactly one step of the given length and keeps no
    // time accumulator of its own.
    world3d_.stepSimulation(fixedDt_, 0, fixedDt_);
    if (world2d_) world2d_->Step(fixedDt_, kVelocityIterations, kPositionIterations);
  }
}

}  // namespace tickle
