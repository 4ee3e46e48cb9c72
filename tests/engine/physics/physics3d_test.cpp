// 3D physics: which pairs send which messages, Enter/Stay/Exit timing, compound bodies,
// transform sync both ways, constraints, ray queries and teardown safety.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "tests/engine/physics/physics_test_util.h"

namespace tickle {
namespace {

using test::CountOf;
using test::Has;
using test::Journal;
using test::Recorder;

class Physics3D : public ::testing::Test {
 protected:
  void SetUp() override { world.SetFixedClock(true); }

  GameObject* Box(const std::string& name, Vector3 pos, Vector3 size = {1, 1, 1},
                  Transform* parent = nullptr) {
    GameObject* go = world.CreateGameObject(name, parent);
    go->transform()->SetPosition(pos);
    go->AddComponent<BoxCollider>()->size = size;
    go->AddComponent<Recorder>(&journal);
    return go;
  }
  GameObject* Ball(const std::string& name, Vector3 pos, float radius = 0.5f) {
    GameObject* go = world.CreateGameObject(name);
    go->transform()->SetPosition(pos);
    go->AddComponent<SphereCollider>()->radius = radius;
    go->AddComponent<Rigidbody>();
    go->AddComponent<Recorder>(&journal);
    return go;
  }
  PhysicsWorld& physics() { return *world.System<PhysicsWorld>(); }

  World world;
  Journal journal;
};

// ---- The message matrix ----------------------------------------------------------------------

enum class Kind { Static, StaticTrigger, Kinematic, KinematicTrigger, Dynamic, DynamicTrigger };
const char* Name(Kind k) {
  static const char* names[] = {"Static",           "StaticTrigger", "Kinematic",
                                "KinematicTrigger", "Dynamic",       "DynamicTrigger"};
  return names[int(k)];
}
bool IsTrigger(Kind k) {
  return k == Kind::StaticTrigger || k == Kind::KinematicTrigger || k == Kind::DynamicTrigger;
}
bool HasBody(Kind k) {
  return k != Kind::Static && k != Kind::StaticTrigger;
}
bool IsDynamic(Kind k) {
  return k == Kind::Dynamic || k == Kind::DynamicTrigger;
}

TEST_F(Physics3D, MessageMatrixDecidesWhichPairsReport) {
  const Kind kinds[] = {Kind::Static,           Kind::StaticTrigger, Kind::Kinematic,
                        Kind::KinematicTrigger, Kind::Dynamic,       Kind::DynamicTrigger};
  physics().SetGravity({0, 0, 0});
  float x = 0;
  struct Case {
    Kind a, b;
    std::string nameA, nameB;
  };
  std::vector<Case> cases;
  for (size_t i = 0; i < 6; ++i) {
    for (size_t j = i; j < 6; ++j) {
      Case c{kinds[i], kinds[j], std::string("A_") + Name(kinds[i]) + "_" + Name(kinds[j]),
             std::string("B_") + Name(kinds[i]) + "_" + Name(kinds[j])};
      // Pairs are 10 units apart so that only the two boxes of a case overlap.
      for (int side = 0; side < 2; ++side) {
        Kind k = side ? c.b : c.a;
        GameObject* go = Box(side ? c.nameB : c.nameA, {x + side * 0.5f, 0, 0});
        go->GetComponent<BoxCollider>()->isTrigger = IsTrigger(k);
        if (HasBody(k)) go->AddComponent<Rigidbody>()->isKinematic = !IsDynamic(k);
      }
      cases.push_back(c);
      x += 10;
    }
  }
  world.RunFor(0.1);
  for (const Case& c : cases) {
    bool collision = !IsTrigger(c.a) && !IsTrigger(c.b) && (IsDynamic(c.a) || IsDynamic(c.b));
    bool trigger = (IsTrigger(c.a) || IsTrigger(c.b)) && (HasBody(c.a) || HasBody(c.b));
    for (int side = 0; side < 2; ++side) {
      const std::string& self = side ? c.nameB : c.nameA;
      const std::string& other = side ? c.nameA : c.nameB;
      SCOPED_TRACE(self);
      EXPECT_EQ(CountOf(journal, self + " CollisionEnter " + other), collision ? 1u : 0u);
      EXPECT_EQ(CountOf(journal, self + " TriggerEnter " + other), trigger ? 1u : 0u);
      if (!collision && !trigger) {
        EXPECT_FALSE(Has(journal, self + " ")) << "unexpected message";
      }
    }
  }
}

// ---- Enter / Stay / Exit ---------------------------------------------------------------------

TEST_F(Physics3D, BallOnFloorEntersOnceStaysAndExitsWhenFloorLeaves) {
  GameObject* floor = Box("Floor", {0, 0, 0}, {10, 1, 10});
  GameObject* ball = Ball("Ball", {0, 3, 0});
  auto* rec = ball->GetComponent<Recorder>();
  float yAtEnter = 0;
  for (int frame = 0; frame < 120 && !Has(journal, "CollisionEnter"); ++frame) world.Frame();
  ASSERT_TRUE(Has(journal, "Ball CollisionEnter Floor"));
  EXPECT_TRUE(Has(journal, "Floor CollisionEnter Ball"));
  yAtEnter = ball->transform()->position().y;
  EXPECT_NEAR(yAtEnter, 1.0f, 0.15f);
  const Collision& c = rec->lastCollision;
  EXPECT_EQ(c.gameObject, floor);
  EXPECT_EQ(c.collider, floor->GetComponent<BoxCollider>());
  EXPECT_EQ(c.rigidbody, nullptr);
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f);  // from the floor towards the ball
  EXPECT_NEAR(c.contacts[0].point.y, 0.5f, 0.05f);
  EXPECT_GT(c.relativeVelocity.y, 1.0f);  // the floor rushes up at the falling ball

  journal.clear();
  world.RunFor(1.0);
  EXPECT_EQ(CountOf(journal, "Ball CollisionEnter Floor"), 0u);
  EXPECT_GE(CountOf(journal, "Ball CollisionStay Floor"), 40u);
  EXPECT_EQ(CountOf(journal, "Ball CollisionExit Floor"), 0u);
  EXPECT_NEAR(ball->transform()->position().y, 1.0f, 0.05f);

  // The floor is moved away by code: the (possibly sleeping) ball wakes, falls and exits once.
  journal.clear();
  floor->transform()->SetPosition({50, 0, 0});
  world.RunFor(0.5);
  EXPECT_EQ(CountOf(journal, "Ball CollisionExit Floor"), 1u);
  EXPECT_EQ(CountOf(journal, "Floor CollisionExit Ball"), 1u);
  EXPECT_LT(ball->transform()->position().y, 0.0f);
}

class Mover : public Component {
 public:
  Vector3 step;
  void FixedUpdate() override { transform()->SetPosition(transform()->position() + step); }
};

TEST_F(Physics3D, KinematicBodyCrossingStaticTriggerEntersAndLeaves) {
  GameObject* zone = Box("Zone", {0, 0, 0});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  GameObject* walker = Box("Walker", {-3, 0, 0}, {0.5f, 0.5f, 0.5f});
  walker->AddComponent<Rigidbody>()->isKinematic = true;
  walker->AddComponent<Mover>()->step = {0.1f, 0, 0};
  world.RunFor(1.2);  // 60 steps: x goes from -3 to +3
  for (const char* side : {"Walker TriggerEnter Zone", "Zone TriggerEnter Walker",
                           "Walker TriggerExit Zone", "Zone TriggerExit Walker"})
    EXPECT_EQ(CountOf(journal, side), 1u) << side;
  EXPECT_GT(CountOf(journal, "Walker TriggerStay Zone"), 5u);
  auto at = [&](const std::string& l) { return std::find(journal.begin(), journal.end(), l); };
  EXPECT_LT(at("Walker TriggerEnter Zone"), at("Walker TriggerStay Zone"));
  EXPECT_LT(at("Walker TriggerStay Zone"), at("Walker TriggerExit Zone"));
  EXPECT_FALSE(Has(journal, "Collision"));
}

TEST_F(Physics3D, TriggerMessagesComeBeforeCollisionMessagesOfTheSameStep) {
  Box("Floor", {0, 0, 0}, {10, 1, 10});
  GameObject* zone = Box("Zone", {0, 0.5f, 0}, {4, 0.4f, 4});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  Ball("Ball", {0, 0.98f, 0});
  world.RunFor(0.05);
  auto at = [&](const std::string& l) { return std::find(journal.begin(), journal.end(), l); };
  ASSERT_NE(at("Ball TriggerEnter Zone"), journal.end());
  ASSERT_NE(at("Ball CollisionEnter Floor"), journal.end());
  EXPECT_LT(at("Ball TriggerEnter Zone"), at("Ball CollisionEnter Floor"));
}

// Notes the step of its first trigger Enter and Exit and counts the Stays between.
class TriggerSteps : public Component {
 public:
  uint64_t enter = 0, exit = 0;
  int enters = 0, stays = 0, exits = 0;
  void OnTriggerEnter(Collider*) override { enters++, enter = enter ? enter : Step(); }
  void OnTriggerStay(Collider*) override { stays++; }
  void OnTriggerExit(Collider*) override { exits++, exit = exit ? exit : Step(); }

 private:
  uint64_t Step() { return world().System<PhysicsWorld>()->stepCount(); }
};

TEST_F(Physics3D, TriggersEnterAndExitAtTheStepTheShapesMeetAndPart) {
  // A trigger box of half size 1 turned 45 degrees about z: a diamond reaching sqrt(2) along x
  // and y. Kinematic movers cross it in steps; each row's steps follow from its geometry.
  struct Row {
    const char* what;
    Collider::Kind kind;
    Vector3 start, step;
    uint64_t enter, exit;
  };
  const Row rows[] = {
      // Radius 0.3 down the diagonal from (1, 1): touches the face x + y = sqrt(2) once
      // t <= 1.3 sqrt(2) / 2 = 0.919 (step 5) and leaves it at t < -0.919 (step 96). Its
      // bounds overlap the trigger's from the start.
      {"sphere", Collider::Kind::Sphere, {1, 1, 0}, {-0.02f, -0.02f, 0}, 5, 96},
      // Capsule along x (radius 0.25, segment +-0.5) falling on the top corner, which the
      // box's margin rounds to y 1.410: enters at y <= 1.660 (step 18 from 2.005).
      {"capsule", Collider::Kind::Capsule, {0, 2.005f, 0}, {0, -0.02f, 0}, 18, 0},
      // A box of half 0.25 turned like the trigger, face to face along x: enters at
      // x <= 1.25 sqrt(2) = 1.768 (step 12 from 2).
      {"box", Collider::Kind::Box, {2, 0, 0}, {-0.02f, 0, 0}, 12, 0},
  };
  std::vector<TriggerSteps*> steps;
  float z = 0;
  for (const Row& row : rows) {
    // Each row has a zone of its own, 10 units apart along z.
    GameObject* zone = Box("Zone", {0, 0, z}, {2, 2, 2});
    zone->transform()->SetRotation(Quaternion::Euler(0, 0, 45));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    GameObject* go = world.CreateGameObject(row.what);
    go->transform()->SetPosition(row.start + Vector3{0, 0, z});
    switch (row.kind) {
      case Collider::Kind::Sphere:
        go->AddComponent<SphereCollider>()->radius = 0.3f;
        break;
      case Collider::Kind::Capsule: {
        auto* c = go->AddComponent<CapsuleCollider>();
        c->radius = 0.25f;
        c->height = 1.5f;
        c->direction = 0;
        break;
      }
      case Collider::Kind::Box:
        go->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        go->transform()->SetRotation(Quaternion::Euler(0, 0, 45));
        break;
    }
    go->AddComponent<Rigidbody>()->isKinematic = true;
    go->AddComponent<Mover>()->step = row.step;
    steps.push_back(go->AddComponent<TriggerSteps>());
    z += 10;
  }
  while (physics().stepCount() < 100) world.Frame();
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(rows[i].what);
    EXPECT_EQ(steps[i]->enters, 1);
    EXPECT_EQ(steps[i]->enter, rows[i].enter);
    EXPECT_EQ(steps[i]->exit, rows[i].exit);
  }
  EXPECT_EQ(steps[0]->stays, 90);  // steps 6 to 95
}

TEST_F(Physics3D, TriggerTellsWhichPartOfACompoundBodyIsInside) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  GameObject* body = world.CreateGameObject("Body");
  body->AddComponent<Rigidbody>()->isKinematic = true;
  body->AddComponent<Recorder>(&journal);
  body->transform()->SetPosition({-2.5f, 0, 0});
  Box("Near", {-0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, body->transform());  // inside the zone
  Box("Far", {-2.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, body->transform());   // outside it
  world.RunFor(0.1);
  EXPECT_EQ(CountOf(journal, "Zone TriggerEnter Near"), 1u);
  EXPECT_EQ(CountOf(journal, "Near TriggerEnter Zone"), 1u);
  EXPECT_EQ(CountOf(journal, "Body TriggerEnter Zone"), 1u);  // through its part
  EXPECT_FALSE(Has(journal, "Far"));
  journal.clear();
  body->transform()->SetPosition({0, 0, 0});  // now Far is in and Near is out
  world.RunFor(0.05);
  EXPECT_EQ(CountOf(journal, "Zone TriggerEnter Far"), 1u);
  EXPECT_EQ(CountOf(journal, "Zone TriggerExit Near"), 1u);
}

TEST_F(Physics3D, ASleepingBodyInATriggerStaysInsideWithoutStayMessages) {
  Box("Floor", {0, 0, 0}, {10, 1, 10});
  GameObject* zone = Box("Zone", {0, 1, 0}, {4, 2, 4});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  GameObject* ball = Ball("Ball", {0, 1.0f, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  world.RunFor(3.0);
  ASSERT_TRUE(rb->IsSleeping());
  ASSERT_EQ(CountOf(journal, "Ball TriggerEnter Zone"), 1u);
  journal.clear();
  world.RunFor(0.5);
  EXPECT_FALSE(Has(journal, "Trigger"));  // asleep: neither Stay nor Exit
  rb->WakeUp();
  world.RunFor(0.1);
  EXPECT_GE(CountOf(journal, "Ball TriggerStay Zone"), 4u);
  EXPECT_FALSE(Has(journal, "TriggerEnter"));
  EXPECT_FALSE(Has(journal, "TriggerExit"));
}

// ---- Compound bodies -------------------------------------------------------------------------

TEST_F(Physics3D, ChildColliderReportsTheBodyObjectAsCollisionGameObject) {
  GameObject* floor = Box("Floor", {0, 0, 0}, {10, 1, 10});
  GameObject* body = world.CreateGameObject("Body");
  body->transform()->SetPosition({0, 2, 0});
  body->AddComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
  body->AddComponent<Recorder>(&journal);
  GameObject* part = Box("Part", {0, 2, 0}, {1, 1, 1}, body->transform());
  world.RunFor(1.0);
  auto* floorRec = floor->GetComponent<Recorder>();
  EXPECT_TRUE(Has(journal, "Floor CollisionEnter Body"));
  EXPECT_EQ(floorRec->lastCollision.gameObject, body);
  EXPECT_EQ(floorRec->lastCollision.collider->gameObject(), part);
  EXPECT_EQ(floorRec->lastCollision.rigidbody, body->GetComponent<Rigidbody>());
  // Both the collider's object and the body's object hear about it.
  EXPECT_TRUE(Has(journal, "Body CollisionEnter Floor"));
  EXPECT_TRUE(Has(journal, "Part CollisionEnter Floor"));
  EXPECT_EQ(part->GetComponent<BoxCollider>()->attachedRigidbody(),
            body->GetComponent<Rigidbody>());
  // The child rides with the body: resting with its bottom on the floor top (y = 0.5).
  EXPECT_NEAR(part->transform()->position().y, 1.0f, 0.05f);
}

// Listens to nothing but the two Stay messages, so a Stay reaching it proves it was not passed
// over with the components that keep the base callbacks.
class StayCounter : public Component {
 public:
  int collisionStays = 0, triggerStays = 0;
  size_t lastContacts = 0;
  void OnCollisionStay(const Collision& c) override {
    ++collisionStays;
    lastContacts = c.contacts.size();
  }
  void OnTriggerStay(Collider*) override { ++triggerStays; }
};

TEST_F(Physics3D, StayReachesEveryListenerWhereverItSits) {
  // The floor and the body's part have no listener; one counter sits on the body's object,
  // another on a trigger zone the part rests in.
  world.CreateGameObject("Floor")->AddComponent<BoxCollider>()->size = {10, 1, 10};
  GameObject* body = world.CreateGameObject("Body");
  body->transform()->SetPosition({0, 1.5f, 0});
  body->AddComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
  auto* bodyCounter = body->AddComponent<StayCounter>();
  GameObject* part = world.CreateGameObject("Part", body->transform());
  part->AddComponent<BoxCollider>();
  GameObject* zone = world.CreateGameObject("Zone");
  zone->transform()->SetPosition({0, 1, 0});
  auto* zoneCollider = zone->AddComponent<BoxCollider>();
  zoneCollider->size = {3, 3, 3};
  zoneCollider->isTrigger = true;
  auto* zoneCounter = zone->AddComponent<StayCounter>();

  world.RunFor(1.0);
  EXPECT_GT(bodyCounter->collisionStays, 5);
  EXPECT_GT(bodyCounter->lastContacts, 0u);
  EXPECT_GT(bodyCounter->triggerStays, 5);
  EXPECT_GT(zoneCounter->triggerStays, 5);
  EXPECT_EQ(zoneCounter->collisionStays, 0);
}

// ---- Transform sync --------------------------------------------------------------------------

TEST_F(Physics3D, StaticColliderFollowsItsTransform) {
  GameObject* wall = Box("Wall", {0, 0, 0});
  Ray ray{{0, 0, -10}, {0, 0, 1}};
  EXPECT_EQ(physics().RaycastAll(ray).size(), 1u);
  wall->transform()->SetPosition({5, 0, 0});
  EXPECT_TRUE(physics().RaycastAll(ray).empty());
  ray.origin = {5, 0, -10};
  ASSERT_EQ(physics().RaycastAll(ray).size(), 1u);

  // And a dynamic ball falling onto the moved wall lands on it.
  GameObject* ball = Ball("Ball", {5, 3, 0});
  world.RunFor(1.5);
  EXPECT_TRUE(Has(journal, "Ball CollisionEnter Wall"));
  EXPECT_NEAR(ball->transform()->position().y, 1.0f, 0.05f);
}

TEST_F(Physics3D, ScaleEnlargesTheShape) {
  GameObject* root = world.CreateGameObject("Root");
  root->transform()->SetLocalScale({4, 1, 1});
  GameObject* wall = Box("Wall", {0, 0, 0}, {1, 1, 1}, root->transform());
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({{1.5f, 0, -10}, {0, 0, 1}}, &hit));
  EXPECT_NEAR(wall->GetComponent<BoxCollider>()->bounds().extents.x, 2.0f, 1e-3f);
  EXPECT_FALSE(physics().Raycast({{2.5f, 0, -10}, {0, 0, 1}}, &hit));
}

TEST_F(Physics3D, DynamicBodyWritesItsTransformAndFollowsCodeMoves) {
  Box("Floor", {0, 0, 0}, {10, 1, 10});
  GameObject* ball = Ball("Ball", {0, 3, 0});
  world.RunFor(0.1);
  EXPECT_LT(ball->transform()->position().y, 3.0f);  // physics wrote the fall
  ball->transform()->SetPosition({2, 5, 0});         // code teleports it
  world.RunFor(0.05);
  EXPECT_NEAR(ball->transform()->position().x, 2.0f, 1e-3f);
  EXPECT_GT(ball->transform()->position().y, 4.5f);
}

TEST_F(Physics3D, KinematicTogglesBetweenFollowingAndSimulating) {
  Box("Floor", {0, 0, 0}, {10, 1, 10});
  GameObject* hero = Ball("Hero", {0, 3, 0});
  auto* rb = hero->GetComponent<Rigidbody>();
  rb->isKinematic = true;
  world.RunFor(0.5);
  EXPECT_FLOAT_EQ(hero->transform()->position().y, 3.0f);  // held by its transform
  rb->SetVelocity({5, 0, 0});                              // ignored while kinematic
  rb->isKinematic = false;
  rb->SetVelocity({1, 0, 0});
  world.RunFor(0.05);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-3f);
  EXPECT_LT(hero->transform()->position().y, 3.0f);
  world.RunFor(1.0);
  EXPECT_TRUE(Has(journal, "Hero CollisionEnter Floor"));
}

TEST_F(Physics3D, DisablingTheOnlyColliderWhileTurningKinematicIsSafe) {
  // The outcome poses do both in one step: the body must never reach Bullet with the shape of
  // the collider that just went away (ASan catches the use after free).
  Box("Floor", {0, 0, 0}, {10, 1, 10});
  GameObject* hero = Ball("Hero", {0, 3, 0});
  world.RunFor(0.1);
  hero->GetComponent<Rigidbody>()->isKinematic = true;
  hero->GetComponent<Collider>()->SetEnabled(false);
  world.RunFor(0.1);
  hero->GetComponent<Rigidbody>()->isKinematic = false;
  world.RunFor(0.1);
  EXPECT_LT(hero->transform()->position().y, 3.0f);  // falls through: nothing left to collide with
}

// ---- Constraints -----------------------------------------------------------------------------

TEST_F(Physics3D, ConstraintsFreezeWorldAxes) {
  struct Row {
    RigidbodyConstraints constraints;
    bool xMoves, yMoves, spins;
  };
  const Row rows[] = {
      {RigidbodyConstraints::None, true, true, true},
      {RigidbodyConstraints::FreezePositionX, false, true, true},
      {RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation, true, false,
       false},
      {RigidbodyConstraints(48), true, true, true},  // X and Y rotation frozen; Z still turns
      {RigidbodyConstraints::FreezeAll, false, false, false},
  };
  for (const Row& row : rows) {
    World w;
    w.SetFixedClock(true);
    GameObject* go = w.CreateGameObject("Box");
    go->AddComponent<BoxCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->constraints = row.constraints;
    rb->SetVelocity({2, 0, 0});
    rb->SetAngularVelocity({0, 0, 3});
    w.RunFor(0.5);
    Vector3 p = go->transform()->position();
    SCOPED_TRACE(int(row.constraints));
    EXPECT_EQ(std::fabs(p.x) > 0.5f, row.xMoves);
    EXPECT_EQ(std::fabs(p.y) > 0.5f, row.yMoves);
    EXPECT_EQ(Quaternion::Angle(go->transform()->rotation(), Quaternion::Identity()) > 10.0f,
              row.spins);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
  }
}

// ---- Queries ---------------------------------------------------------------------------------

TEST_F(Physics3D, RaycastAllReturnsEveryHitIncludingTriggers) {
  Box("Solid", {0, 0, 0});
  Box("Sensor", {0, 0, 3})->GetComponent<BoxCollider>()->isTrigger = true;
  Box("Mover", {0, 0, 6})->AddComponent<Rigidbody>()->isKinematic = true;
  Box("Off", {0, 0, 9})->GetComponent<BoxCollider>()->SetEnabled(false);
  Box("Around", {0, 0, -10}, {2, 2, 2});  // contains the ray origin: not reported
  Box("Aside", {3, 0, 0});
  auto hits = physics().RaycastAll({{0, 0, -10}, {0, 0, 1}});
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.collider->gameObject()->name());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Mover", "Sensor", "Solid"}));
  for (auto& h : hits) {
    float front = h.collider->transform()->position().z - 0.5f;
    EXPECT_NEAR(h.distance, front + 10, 1e-3f);
    EXPECT_NEAR(h.point.z, front, 1e-3f);
    EXPECT_NEAR(h.normal.z, -1.0f, 1e-3f);
  }
  RaycastHit nearest;
  ASSERT_TRUE(Physics::Raycast({{0, 0, -10}, {0, 0, 1}}, &nearest));
  EXPECT_EQ(nearest.collider->gameObject()->name(), "Solid");
  EXPECT_TRUE(physics().RaycastAll({{0, 0, -10}, {0, 0, 1}}, 5.0f).empty());
  EXPECT_TRUE(physics().RaycastAll({{0, 0, -10}, {0, 0, -1}}).empty());
}

// ---- Teardown --------------------------------------------------------------------------------

TEST_F(Physics3D, DeactivatedOrDestroyedObjectsSendNothing) {
  GameObject* floor = Box("Floor", {0, 0, 0}, {10, 1, 10});
  GameObject* ball = Ball("Ball", {0, 1.0f, 0});
  GameObject* other = Ball("Other", {3, 1.0f, 0});
  world.RunFor(0.1);
  ASSERT_TRUE(Has(journal, "Ball CollisionEnter Floor"));
  journal.clear();
  ball->SetActive(false);
  world.RunFor(0.2);
  EXPECT_FALSE(Has(journal, "Ball")) << journal.front();
  EXPECT_TRUE(physics().RaycastAll({{0, 5, 0}, {0, -1, 0}}, 2.0f).empty());

  ball->SetActive(true);  // back in: a fresh Enter
  world.RunFor(0.1);
  EXPECT_EQ(CountOf(journal, "Ball CollisionEnter Floor"), 1u);

  world.Destroy(other);
  world.Frame();  // still alive (and touching) until the end of this frame's update
  journal.clear();
  world.RunFor(0.2);
  EXPECT_FALSE(Has(journal, "Other"));
  world.RunFor(2.5);  // long enough for the ball to fall asleep on the floor
  world.DestroyImmediate(floor);
  journal.clear();
  world.RunFor(0.5);
  EXPECT_FALSE(Has(journal, "Exit"));
  EXPECT_LT(ball->transform()->position().y, 0.0f);  // woken: nothing holds it up any more
}

class DestroyOnContact : public Component {
 public:
  void OnCollisionEnter(const Collision& c) override {
    world().DestroyImmediate(c.gameObject);
    world().DestroyImmediate(gameObject());
  }
};

TEST_F(Physics3D, HandlerDestroyingBothSidesIsSafe) {
  Box("Floor", {0, 0, 0}, {10, 1, 10});
  GameObject* ball = Ball("Ball", {0, 1.5f, 0});
  ball->AddComponent<DestroyOnContact>();
  Ball("Ball2", {3, 1.5f, 0});
  world.RunFor(1.0);
  EXPECT_EQ(world.Find("Floor"), nullptr);
  EXPECT_EQ(world.Find("Ball"), nullptr);
  EXPECT_NE(world.Find("Ball2"), nullptr);
}

TEST_F(Physics3D, DisabledColliderExitsOnTheNextStep) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  GameObject* ball = Ball("Ball", {0, 0, 0});
  ball->GetComponent<Rigidbody>()->useGravity = false;
  world.RunFor(0.1);
  ASSERT_TRUE(Has(journal, "Ball TriggerEnter Zone"));
  journal.clear();
  zone->GetComponent<BoxCollider>()->SetEnabled(false);
  world.RunFor(0.1);
  EXPECT_EQ(CountOf(journal, "Ball TriggerExit Zone"), 1u);
  EXPECT_EQ(CountOf(journal, "Zone TriggerExit Ball"), 1u);  // disabled components still hear
  EXPECT_FALSE(Has(journal, "Stay"));
}

TEST_F(Physics3D, ColliderTurnedTriggerSwitchesMessageKind) {
  GameObject* floor = Box("Floor", {0, 0, 0}, {10, 1, 10});
  Ball("Ball", {0, 1.0f, 0});
  world.RunFor(0.1);
  ASSERT_TRUE(Has(journal, "Ball CollisionEnter Floor"));
  journal.clear();
  floor->GetComponent<BoxCollider>()->isTrigger = true;
  world.RunFor(0.06);
  EXPECT_EQ(CountOf(journal, "Ball CollisionExit Floor"), 1u);
  EXPECT_EQ(CountOf(journal, "Ball TriggerEnter Floor"), 1u);
}

}  // namespace
}  // namespace tickle
