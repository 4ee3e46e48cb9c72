// 2D physics: the 2D message matrix (kinematic triggers seeing static colliders included),
// Enter/Stay/Exit, body switches, line casts and point overlaps, teardown safety.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_world.h"
#include "engine/physics/rigidbody2d.h"
#include "tests/engine/physics/physics_test_util.h"

namespace tickle {
namespace {
// The file's own names: the test program's files may be compiled as one (unity builds).
namespace physics2d_cases {

using test::CountOf;
using test::Has;
using test::Journal;
using test::Recorder;

// Gives each test its own world and a journal that the Recorders on its objects write to. An entry
// reads as receiver, message, other object, for example "Ball CollisionEnter2D Floor", and the
// tests count or search these lines.
class Physics2DTest : public ::testing::Test {
 protected:
  void SetUp() override { world.SetFixedClock(true); }

  // A box has no Rigidbody2D and so counts as static until a test adds one. The default size of 1
  // puts its faces 0.5 from the centre.
  GameObject* Box(const std::string& name, Vector3 pos, Vector2 size = {1, 1}) {
    GameObject* go = world.CreateGameObject(name);
    go->transform()->SetPosition(pos);
    go->AddComponent<BoxCollider2D>()->size = size;
    go->AddComponent<Recorder>(&journal);
    return go;
  }
  // A ball is a dynamic body with the default circle. Its radius is 0.5, which is why it rests at
  // y = 1 on a floor whose top is at 0.5.
  GameObject* Ball(const std::string& name, Vector3 pos) {
    GameObject* go = world.CreateGameObject(name);
    go->transform()->SetPosition(pos);
    go->AddComponent<CircleCollider2D>();
    go->AddComponent<Rigidbody2D>();
    go->AddComponent<Recorder>(&journal);
    return go;
  }
  Physics2DWorld& physics() { return *world.System<Physics2DWorld>(); }

  World world;
  Journal journal;
};

// The order matters: Name uses the value as an index into its table.
enum class Kind { Static, StaticTrigger, Kinematic, KinematicTrigger, Dynamic, DynamicTrigger };
const char* Name(Kind k) {
  static const char* names[] = {"Static",           "StaticTrigger", "Kinematic",
                                "KinematicTrigger", "Dynamic",       "DynamicTrigger"};
  return names[int(k)];
}
bool IsTrigger(Kind k) {
  return k == Kind::StaticTrigger || k == Kind::KinematicTrigger || k == Kind::DynamicTrigger;
}
// The two static kinds are colliders without any Rigidbody2D, not bodies of a static type.
bool HasBody(Kind k) {
  return k != Kind::Static && k != Kind::StaticTrigger;
}
bool IsDynamic(Kind k) {
  return k == Kind::Dynamic || k == Kind::DynamicTrigger;
}

// Lays out one overlapping pair for each combination of kinds, runs them together in one world,
// then checks both sides of each pair against the two rules below.
TEST_F(Physics2DTest, MessageMatrixIncludesKinematicTriggersOnStaticColliders) {
  const Kind kinds[] = {Kind::Static,           Kind::StaticTrigger, Kind::Kinematic,
                        Kind::KinematicTrigger, Kind::Dynamic,       Kind::DynamicTrigger};
  // Without gravity the dynamic boxes do not fall away from their partners.
  physics().SetGravity({0, 0});
  struct Case {
    Kind a, b;
    std::string nameA, nameB;
  };
  std::vector<Case> cases;
  float x = 0;
  for (size_t i = 0; i < 6; ++i) {
    // Starting at i takes each unordered pair once, same-kind pairs included: 6 + 5 + 4 + 3 + 2 +
    // 1 = 21 cases.
    for (size_t j = i; j < 6; ++j) {
      std::string suffix = std::string(Name(kinds[i])) + "_" + Name(kinds[j]);
      Case c{kinds[i], kinds[j], "A_" + suffix, "B_" + suffix};
      for (int side = 0; side < 2; ++side) {
        Kind k = side ? c.b : c.a;
        // The second box sits 0.5 to the right of the first. Both are 1 wide, so they overlap by
        // half from the start.
        GameObject* go = Box(side ? c.nameB : c.nameA, {x + side * 0.5f, 0, 0});
        go->GetComponent<BoxCollider2D>()->isTrigger = IsTrigger(k);
        if (HasBody(k))
          go->AddComponent<Rigidbody2D>()->bodyType =
              IsDynamic(k) ? RigidbodyType2D::Dynamic : RigidbodyType2D::Kinematic;
      }
      cases.push_back(c);
      // Pairs stand 10 apart, so boxes of different cases do not touch.
      x += 10;
    }
  }
  world.RunFor(0.1);
  for (const Case& c : cases) {
    // A collision needs two solid colliders and at least one dynamic body. Kinematic against
    // Static therefore gives nothing.
    bool collision = !IsTrigger(c.a) && !IsTrigger(c.b) && (IsDynamic(c.a) || IsDynamic(c.b));
    // A trigger message needs one trigger and one body of any type, and they may be on different
    // sides. KinematicTrigger against Static qualifies; StaticTrigger against Static has no body
    // and does not.
    bool trigger = (IsTrigger(c.a) || IsTrigger(c.b)) && (HasBody(c.a) || HasBody(c.b));
    for (int side = 0; side < 2; ++side) {
      const std::string& self = side ? c.nameB : c.nameA;
      const std::string& other = side ? c.nameA : c.nameB;
      SCOPED_TRACE(self);
      EXPECT_EQ(CountOf(journal, self + " CollisionEnter2D " + other), collision ? 1u : 0u);
      EXPECT_EQ(CountOf(journal, self + " TriggerEnter2D " + other), trigger ? 1u : 0u);
      if (!collision && !trigger) {
        // The trailing space ends the name, so A_Static_Static does not match entries of
        // A_Static_StaticTrigger.
        EXPECT_FALSE(Has(journal, self + " "));
      }
    }
  }
}

TEST_F(Physics2DTest, BallOnFloorEntersStaysAndExits) {
  GameObject* floor = Box("Floor", {0, 0, 0}, {10, 1});
  // The ball is at z = 5 and the floor at z = 0. They still meet, since depth plays no part in 2D
  // contacts.
  GameObject* ball = Ball("Ball", {0, 3, 5});
  world.RunFor(1.5);
  EXPECT_EQ(CountOf(journal, "Ball CollisionEnter2D Floor"), 1u);
  EXPECT_EQ(CountOf(journal, "Floor CollisionEnter2D Ball"), 1u);
  EXPECT_GT(CountOf(journal, "Ball CollisionStay2D Floor"), 5u);
  // Resting height is half the floor, 0.5, plus the ball's radius, 0.5.
  EXPECT_NEAR(ball->transform()->position().y, 1.0f, 0.05f);
  EXPECT_FLOAT_EQ(ball->transform()->position().z, 5.0f);  // z is left alone
  // The collision is told from the receiver's side: gameObject is the other object, while
  // otherCollider is the receiver's own collider. The normal points from the floor towards the
  // ball, so it is up.
  const Collision2D& c = ball->GetComponent<Recorder>()->lastCollision2D;
  EXPECT_EQ(c.gameObject, floor);
  EXPECT_EQ(c.otherCollider, ball->GetComponent<CircleCollider2D>());
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f);

  journal.clear();
  floor->transform()->SetPosition({40, 0, 0});  // the ball sleeps by now; the move wakes it
  world.RunFor(0.5);
  EXPECT_EQ(CountOf(journal, "Ball CollisionExit2D Floor"), 1u);
  // The ball has dropped more than one unit from its rest at 1, so it really fell and did not just
  // lose the contact.
  EXPECT_LT(ball->transform()->position().y, 0.0f);
}

// A kinematic body gets no collision with a static wall, so it passes through and the trigger
// messages report the crossing.
TEST_F(Physics2DTest, KinematicTriggerMovedByVelocityCrossesAStaticWall) {
  Box("Wall", {0, 0, 0});
  GameObject* sensor = Box("Sensor", {-3, 0, 0}, {0.5f, 0.5f});
  sensor->GetComponent<BoxCollider2D>()->isTrigger = true;
  auto* rb = sensor->AddComponent<Rigidbody2D>();
  rb->bodyType = RigidbodyType2D::Kinematic;
  // At 5 units per second for 1.2 seconds the sensor goes from -3 to about 3. It overlaps the wall
  // while its centre is between -0.75 and 0.75, roughly from 0.45 to 0.75 seconds, so both Enter
  // and Exit fall within the run.
  rb->SetVelocity({5, 0});
  world.RunFor(1.2);
  EXPECT_GT(sensor->transform()->position().x, 2.5f);  // kinematic bodies move by velocity
  for (const char* line : {"Sensor TriggerEnter2D Wall", "Wall TriggerEnter2D Sensor",
                           "Sensor TriggerExit2D Wall", "Wall TriggerExit2D Sensor"})
    EXPECT_EQ(CountOf(journal, line), 1u) << line;
}

TEST_F(Physics2DTest, SimulatedOffLeavesTheWorld) {
  Box("Floor", {0, 0, 0}, {10, 1});
  // At y = 1 the ball already touches the floor, so the contact begins without a fall.
  GameObject* ball = Ball("Ball", {0, 1.0f, 0});
  world.RunFor(0.1);
  ASSERT_TRUE(Has(journal, "Ball CollisionEnter2D Floor"));
  journal.clear();
  auto* rb = ball->GetComponent<Rigidbody2D>();
  // Taking the body out of the simulation ends its contacts with an Exit. It then neither falls
  // nor receives Stay, and queries no longer find its collider.
  rb->simulated = false;
  float y = ball->transform()->position().y;
  world.RunFor(0.5);
  EXPECT_EQ(CountOf(journal, "Ball CollisionExit2D Floor"), 1u);
  EXPECT_EQ(CountOf(journal, "Ball CollisionStay2D Floor"), 0u);
  EXPECT_FLOAT_EQ(ball->transform()->position().y, y);  // frozen in place
  EXPECT_EQ(physics().OverlapPoint({0, y}), nullptr);
  rb->simulated = true;
  world.RunFor(0.1);
  // Coming back makes a new contact, so Enter is sent again although the ball has not moved.
  EXPECT_EQ(CountOf(journal, "Ball CollisionEnter2D Floor"), 1u);
}

TEST_F(Physics2DTest, TriggerSwitchedAtRunTimeTurnsCollisionIntoTrigger) {
  GameObject* floor = Box("Floor", {0, 0, 0}, {10, 1});
  Ball("Ball", {0, 1.0f, 0});
  world.RunFor(0.1);
  ASSERT_TRUE(Has(journal, "Ball CollisionEnter2D Floor"));
  journal.clear();
  // The running contact cannot change its kind. It ends as a collision and begins again as a
  // trigger, with both messages sent.
  floor->GetComponent<BoxCollider2D>()->isTrigger = true;
  world.RunFor(0.1);
  EXPECT_EQ(CountOf(journal, "Ball CollisionExit2D Floor"), 1u);
  EXPECT_EQ(CountOf(journal, "Ball TriggerEnter2D Floor"), 1u);
}

TEST_F(Physics2DTest, FrozenAxesStayPut) {
  GameObject* ball = Ball("Ball", {0, 0, 0});
  auto* rb = ball->GetComponent<Rigidbody2D>();
  // Gravity is still on, so y can stay at exactly 0 only because the axis is frozen. Along x the
  // body moves freely, 2 * 0.5 = 1.
  rb->constraints = RigidbodyConstraints2D::FreezePositionY;
  rb->SetVelocity({2, 0});
  world.RunFor(0.5);
  EXPECT_NEAR(ball->transform()->position().x, 1.0f, 0.05f);
  EXPECT_FLOAT_EQ(ball->transform()->position().y, 0.0f);
}

// ---- Queries ---------------------------------------------------------------------------------

TEST_F(Physics2DTest, LinecastAllReturnsEveryColliderNearestFirst) {
  Box("Start", {0, 0, 0}, {2, 2});  // contains the start point
  // Far is created before Near, so the expected order cannot come from the order of creation.
  Box("Far", {8, 0, 0});
  // Triggers count as hits too.
  Box("Near", {4, 0, 0})->GetComponent<BoxCollider2D>()->isTrigger = true;
  GameObject* concave = world.CreateGameObject("Concave");
  concave->transform()->SetPosition({6, 0, 0});
  // The outline has a notch from the top down to its centre, which makes it concave. Its straight
  // left edge at x = 5.5 is hit first, and the collider is listed once.
  concave->AddComponent<PolygonCollider2D>()->points = {
      {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0}, {-0.5f, 0.5f}};
  Box("Off", {2, 5, 0});
  auto hits = physics().LinecastAll({0, 0}, {10, 0});
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.collider->gameObject()->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Start", "Near", "Concave", "Far"}));
  ASSERT_EQ(hits.size(), 4u);
  // A line that starts inside a collider hits it at once, at fraction 0. There is no surface to
  // take a normal from, so it faces against the line.
  EXPECT_FLOAT_EQ(hits[0].fraction, 0.0f);
  EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-5f);  // back along the line
  EXPECT_NEAR(hits[1].point.x, 3.5f, 1e-3f);
  EXPECT_NEAR(hits[1].distance, 3.5f, 1e-3f);
  EXPECT_NEAR(hits[1].normal.x, -1.0f, 1e-3f);
  EXPECT_NEAR(hits[2].point.x, 5.5f, 1e-3f);
  // At y = 3 the line passes above Start, which ends at 1, and below Off, which begins at 4.5. A
  // miss gives a hit with a null collider.
  EXPECT_EQ(Physics2D::Linecast({0, 3}, {10, 3}).collider, nullptr);
}

TEST_F(Physics2DTest, OverlapPointAndZeroLengthLinecastFindContainingColliders) {
  GameObject* back = Box("Back", {0, 0, 2}, {4, 4});
  GameObject* front = Box("Front", {0, 0, -1}, {2, 2});
  GameObject* circle = world.CreateGameObject("Circle");
  circle->transform()->SetPosition({5, 0, 0});
  circle->AddComponent<CircleCollider2D>()->radius = 1;
  // The point is inside both boxes. The one with the smaller z wins, Front at -1 before Back at 2.
  EXPECT_EQ(physics().OverlapPoint({0.5f, 0.5f}), front->GetComponent<Collider2D>());
  EXPECT_EQ(physics().OverlapPoint({1.5f, 1.5f}), back->GetComponent<Collider2D>());
  EXPECT_EQ(physics().OverlapPointAll({0.5f, 0.5f}).size(), 2u);
  EXPECT_EQ(physics().OverlapPoint({5.9f, 0}), circle->GetComponent<Collider2D>());
  // The point is within the circle's bounding square, but about 1.27 from the centre and so
  // outside the radius of 1.
  EXPECT_EQ(physics().OverlapPoint({5.9f, 0.9f}), nullptr);
  // With equal ends the line is a point, and the cast returns the colliders that contain it.
  EXPECT_EQ(physics().LinecastAll({0.5f, 0.5f}, {0.5f, 0.5f}).size(), 2u);
  EXPECT_TRUE(physics().LinecastAll({9, 9}, {9, 9}).empty());

  // A static collider follows its transform.
  front->transform()->SetPosition({20, 0, 0});
  // No step is run after the move, so the query itself has to pick up the new transform.
  EXPECT_EQ(physics().OverlapPoint({0.5f, 0.5f}), back->GetComponent<Collider2D>());
  EXPECT_EQ(physics().OverlapPoint({20, 0}), front->GetComponent<Collider2D>());
  // Scale enlarges it.
  front->transform()->SetLocalScale({-3, 1, 1});
  // The scale of -3 counts by its size: half the width becomes 3 and the box reaches from 17 to
  // 23. Unscaled it would end at 21 and miss this point.
  EXPECT_EQ(physics().OverlapPoint({21.4f, 0}), front->GetComponent<Collider2D>());
}

// ---- Teardown --------------------------------------------------------------------------------

TEST_F(Physics2DTest, DeactivatedOrDestroyedObjectsSendNothing) {
  GameObject* floor = Box("Floor", {0, 0, 0}, {10, 1});
  GameObject* ball = Ball("Ball", {0, 1.0f, 0});
  Ball("Other", {3, 1.0f, 0});
  world.RunFor(0.1);
  journal.clear();
  // Deactivation ends the contact without an Exit on either side, unlike switching simulated off.
  ball->SetActive(false);
  world.RunFor(0.2);
  EXPECT_FALSE(Has(journal, "Ball"));
  world.Destroy(world.Find("Other"));
  world.Frame();  // still alive until the end of this frame's update
  // Entries from the frame in which Other was still alive are dropped, so what follows was written
  // after its removal.
  journal.clear();
  world.RunFor(0.2);
  EXPECT_FALSE(Has(journal, "Other"));
  ball->SetActive(true);
  world.RunFor(0.1);
  // The contact was forgotten during deactivation, so activation counts as a fresh Enter.
  EXPECT_EQ(CountOf(journal, "Ball CollisionEnter2D Floor"), 1u);
  world.RunFor(1.0);  // asleep on the floor by now
  journal.clear();
  world.DestroyImmediate(floor);
  world.RunFor(0.5);
  // Looks for Exit of any kind from anyone: the ball is not told that the floor was destroyed
  // under it.
  EXPECT_FALSE(Has(journal, "Exit"));
  EXPECT_LT(ball->transform()->position().y, 0.0f);  // woken by the floor's removal
}

// Listens to nothing but one Stay message each, so a Stay reaching it proves it was not passed
// over with the components that keep the base callbacks.
class StayCounter : public Component {
 public:
  int collisionStays = 0, triggerStays = 0;
  void OnCollisionStay2D(const Collision2D& c) override {
    ++collisionStays;
    // Keeps the count from the latest message, not a sum.
    lastContacts = c.contacts.size();
  }
  void OnTriggerStay2D(Collider2D*) override { ++triggerStays; }
  size_t lastContacts = 0;
};

// Contact messages go to the object with the Rigidbody2D even when the collider is on a child, and
// a trigger zone without a body gets its own.
TEST_F(Physics2DTest, StayReachesEveryListenerWhereverItSits) {
  // The floor and the ball body have no listener of their own; the counter sits on the body's
  // object while the collider is on a child, and another counter on a trigger zone.
  GameObject* floor = world.CreateGameObject("Floor");
  floor->AddComponent<BoxCollider2D>()->size = {10, 1};
  GameObject* body = world.CreateGameObject("Body");
  body->transform()->SetPosition({0, 2, 0});
  body->AddComponent<Rigidbody2D>();
  auto* bodyCounter = body->AddComponent<StayCounter>();
  GameObject* part = world.CreateGameObject("Part");
  // With false the part keeps its local position of zero and so moves to the body at (0, 2, 0).
  // Its collider then belongs to the body above it.
  part->transform()->SetParent(body->transform(), false);
  part->AddComponent<BoxCollider2D>();
  GameObject* zone = world.CreateGameObject("Zone");
  zone->transform()->SetPosition({0, 1, 0});
  auto* zoneCollider = zone->AddComponent<BoxCollider2D>();
  // The zone covers y from -0.5 to 2.5. The part stays within it from its start at 2 down to its
  // rest at 1.
  zoneCollider->size = {3, 3};
  zoneCollider->isTrigger = true;
  auto* zoneCounter = zone->AddComponent<StayCounter>();

  world.RunFor(1.0);
  EXPECT_GT(bodyCounter->collisionStays, 5);
  EXPECT_GT(bodyCounter->lastContacts, 0u);
  EXPECT_GT(bodyCounter->triggerStays, 0);  // the body's part sits inside the zone
  EXPECT_GT(zoneCounter->triggerStays, 0);
  // The zone also overlaps the floor, but neither has a body, and a trigger gets no collision
  // messages in any case.
  EXPECT_EQ(zoneCounter->collisionStays, 0);
}

class DestroySelfOnTrigger : public Component {
 public:
  void OnTriggerEnter2D(Collider2D* other) override {
    world().DestroyImmediate(other->gameObject());
    // This destroys the object that owns the running component, so it comes last and no member is
    // touched after it.
    world().DestroyImmediate(gameObject());
  }
};

// The zone is removed by its own handler while the messages of this contact are being delivered,
// and both objects also carry a Recorder. The step has to get past them without using the
// destroyed components.
TEST_F(Physics2DTest, HandlerDestroyingBothSidesIsSafe) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {3, 3});
  zone->GetComponent<BoxCollider2D>()->isTrigger = true;
  zone->AddComponent<DestroySelfOnTrigger>();
  Ball("Ball", {0, 0, 0});
  world.RunFor(0.2);
  EXPECT_EQ(world.Find("Zone"), nullptr);
  EXPECT_EQ(world.Find("Ball"), nullptr);
}

// Shapes far from their body for their size leave Box2D no inertia (it asserts): such a body
// falls like any other but is held unrotating, with one warning.
TEST_F(Physics2DTest, ShapesFarFromTheirBodyStopItTurningInsteadOfAborting) {
  // One case: build adds the colliders, and turns says whether the body should keep its rotation,
  // which also decides if a warning is expected.
  struct Row {
    const char* what;
    std::function<void(GameObject*)> build;
    bool turns;
  };
  const Row rows[] = {
      {"small circle 30 units off",
       [](GameObject* go) {
         auto* c = go->AddComponent<CircleCollider2D>();
         c->radius = 0;
         c->offset = {30, 30};
       },
       false},
      {"small box 10 units off",
       [](GameObject* go) {
         auto* b = go->AddComponent<BoxCollider2D>();
         // Inertia about the centre of mass is what remains after the offset's share is
         // subtracted. Per unit of mass the box has about 0.000017 of its own against 10 * 10 + 10
         // * 10 = 200 for the offset. Floats near 200 are about 0.000015 apart, so rounding can
         // swallow the remainder.
         b->size = {0.01f, 0.01f};
         b->offset = {10, 10};
       },
       false},
      {"child collider 5000 units away",
       [this](GameObject* go) {
         // The collider is on a child, so the distance that counts is the one to the body on the
         // parent.
         GameObject* child = world.CreateGameObject("Far", go->transform());
         child->transform()->SetLocalPosition({5000, 0, 0});
         child->AddComponent<CircleCollider2D>();
       },
       false},
      {"circle one unit off",
       [](GameObject* go) {
         // Here the offset's share is 1 and the circle's own 0.125, which floats keep apart
         // easily, so the body may turn.
         go->AddComponent<CircleCollider2D>()->offset = {1, 0};
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new capture for each row, so the warning count is that of one body.
    LogCapture log;
    GameObject* go = world.CreateGameObject("Body");
    row.build(go);
    // The colliders are already there when the body is added, so its mass is worked out from the
    // finished shapes.
    go->AddComponent<Rigidbody2D>();
    world.RunFor(0.5);
    EXPECT_LT(go->transform()->position().y, -0.5f);  // it falls
    EXPECT_EQ(log.Count(LogLevel::Warning), row.turns ? 0u : 1u);
    // Removes the body, and the child in the third case, before the next row builds at the same
    // place.
    world.DestroyImmediate(go);
  }
}

}  // namespace physics2d_cases
}  // namespace
}  // namespace tickle
