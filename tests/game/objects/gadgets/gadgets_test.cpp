// Gadgets in a loaded level: the balloon (move events, popping on traps, decided levels), the
// lever's timers, the gas engine's blink cycle, the car's loop and the walker at home.
#include "game/objects/gadgets.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/collision2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/event_dispacher.h"
#include "game/level/board.h"
#include "game/level/cell.h"
#include "game/level/charactor.h"
#include "game/objects/traps.h"
#include "tests/game/objects/gadgets/gadgets_fixture.h"

namespace tickle::test {
namespace {

Collision2D Touch(GameObject* other) {
  Collision2D c;
  c.gameObject = other;
  c.transform = other->transform();
  return c;
}

std::string At(float x, float y) {
  return "[" + std::to_string(x) + ", " + std::to_string(y) + ", 0]";
}

// ---- Balloon ----

// A balloon at (1, 1) in the right cell holding the hero, a trap far away and a plain rock.
const char* kBalloonScene = R"(
  {"name": "Balloon", "transform": {"position": [1, 1, 0]}, "components": [
     {"type": "Rigidbody2D", "id": "balloonBody", "fields": {"simulated": false, "gravityScale": 0}},
     {"type": "Balloon", "fields": {"_charactor": {"ref": "hero"},
                                    "_myRigidbody": {"ref": "balloonBody"}}}],
   "children": [{"name": "Hero", "id": "hero", "transform": {"position": [0, -1.6, 0]},
                 "components": [{"type": "Charactor", "fields": {"_balloonConected": true}}]}]},
  {"name": "Spikes", "transform": {"position": [20, 0, 0]}, "components": [{"type": "Trap"}]},
  {"name": "Rock", "transform": {"position": [30, 0, 0]}})";

class Balloon_ : public GadgetsFixture {
 protected:
  void SetUp() override {
    GadgetsFixture::SetUp();
    LoadLevelWith(kBalloonScene, R"("charactor": {"ref": "hero"}, )");
    balloon = Get<Balloon>("Balloon");
    hero = Get<Charactor>("Balloon/Hero");
  }
  Rigidbody2D* Body() { return balloon->_myRigidbody.get(); }
  Transform* BoardT() { return level().board->transform(); }

  Balloon* balloon = nullptr;
  Charactor* hero = nullptr;
};

TEST_F(Balloon_, HoldsTheCharactorFromTheFirstFrame) {
  EXPECT_FALSE(hero->isMove);
  world->RunFor(1.0);
  EXPECT_FALSE(hero->isMove);
  EXPECT_EQ(hero->transform()->parent(), balloon->transform());
  EXPECT_FALSE(Body()->simulated);
}

TEST_F(Balloon_, FollowsTheMoveEvents) {
  // A release or swap sets the character walking: the balloon joins the simulation under the board.
  hero->StartMove();
  EXPECT_TRUE(Body()->simulated);
  EXPECT_EQ(balloon->transform()->parent(), BoardT());
  EXPECT_FALSE(hero->isMove);  // still held
  EXPECT_EQ(hero->transform()->parent(), balloon->transform());

  // A press stops it: out of the simulation, into the nearest cell, the character with it.
  hero->Idle(true);
  EXPECT_FALSE(Body()->simulated);
  EXPECT_EQ(balloon->transform()->parent(), Get<Cell>("Board/Cell_1")->transform());
  EXPECT_EQ(hero->transform()->parent(), balloon->transform());
  EXPECT_NEAR(balloon->transform()->position().x, 1.0f, 1e-5);
}

TEST_F(Balloon_, PopsOnATrapAliveOrDeadAndSetsTheCharactorWalking) {
  for (bool dead : {false, true}) {
    SCOPED_TRACE(dead ? "dead trap" : "living trap");
    TearDown();
    SetUp();
    Get<Trap>("Spikes")->SetDied(dead);
    const Vector3 heroAt = hero->transform()->position();
    records.clear();
    balloon->OnCollisionEnter2D(Touch(Obj("Spikes")));
    EXPECT_FALSE(balloon->gameObject()->activeSelf());
    EXPECT_FALSE(hero->_balloonConected);
    EXPECT_TRUE(hero->isMove);
    EXPECT_EQ(hero->transform()->parent(), BoardT());
    EXPECT_NEAR(hero->transform()->position().x, heroAt.x, 1e-5);
    EXPECT_NEAR(hero->transform()->position().y, heroAt.y, 1e-5);
    EXPECT_EQ(Count("sound", "clip", "balloonDestroy"), 1);
    EXPECT_EQ(Count("event", "name", EventName::CharactorStartMove), 1);
  }
}

TEST_F(Balloon_, OnlyATrapPopsIt) {
  balloon->OnCollisionEnter2D(Touch(Obj("Rock")));
  EXPECT_TRUE(balloon->gameObject()->activeSelf());
  EXPECT_TRUE(hero->_balloonConected);
  EXPECT_EQ(Count("sound", "clip", "balloonDestroy"), 0);
}

TEST_F(Balloon_, ADecidedLevelKeepsTheCharactorOnTheBalloon) {
  for (bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    TearDown();
    SetUp();
    (won ? level().isWin : level().isLose) = true;
    balloon->OnCollisionEnter2D(Touch(Obj("Spikes")));
    EXPECT_TRUE(balloon->gameObject()->activeSelf());
    EXPECT_TRUE(hero->_balloonConected);
    EXPECT_FALSE(hero->isMove);
    EXPECT_EQ(hero->transform()->parent(), balloon->transform());
    EXPECT_EQ(Count("sound", "clip", "balloonDestroy"), 0);
  }
}

TEST_F(Balloon_, StopsListeningWhenTheLevelGoes) {
  gc().DestroyLevel();
  world->Frame();
  // A release after the level is gone reaches no balloon (ASan would catch a stale listener).
  EventDispacher<>::Dispatch(EventName::CharactorStartMove);
  EventDispacher<>::Dispatch(EventName::CharactorStopMove);
  EXPECT_EQ(EventDispacher<>::EntryCount(), 0u);
}

// ---- Lever ----

const char* kLeverScene = R"(
  {"name": "Lever", "components": [{"type": "Lever", "fields": {"trapLaze": {"ref": "laser"}}},
                                   {"type": "BoxCollider2D", "fields": {"isTrigger": true}}]},
  {"name": "Laser", "id": "laser", "transform": {"position": [5, 0, 0]}},
  {"name": "Ball", "tag": "item", "components": [{"type": "CircleCollider2D"}]},
  {"name": "Stone", "components": [{"type": "CircleCollider2D"}]})";

class Lever_ : public GadgetsFixture {
 protected:
  void SetUp() override {
    GadgetsFixture::SetUp();
    LoadLevelWith(kLeverScene);
    lever = Get<Lever>("Lever");
    laser = Obj("Laser");
  }
  void Enter(const char* name) { lever->OnTriggerEnter2D(Get<Collider2D>(name)); }

  Lever* lever = nullptr;
  GameObject* laser = nullptr;
};

TEST_F(Lever_, AnItemFlipsItAndTheTrapIsOffForFiveSecondsFromTheFirstContact) {
  Enter("Ball");
  world->RunFor(0.05);
  EXPECT_TRUE(laser->activeSelf());  // off only once the turn completes
  world->RunFor(0.1);
  EXPECT_FALSE(laser->activeSelf());
  EXPECT_NEAR(lever->transform()->eulerAngles().z, 80, 0.01);

  world->RunFor(2.85);  // 3 s after the first contact
  Enter("Ball");
  world->RunFor(1.95);  // 4.95 s
  EXPECT_FALSE(laser->activeSelf());
  world->RunFor(0.1);  // 5.05 s: back on, though the second timer still runs
  EXPECT_TRUE(laser->activeSelf());
  EXPECT_NEAR(lever->transform()->eulerAngles().z, 80, 0.01);  // the lever stays turned
  world->RunFor(3.5);                                          // past the second timer: on stays on
  EXPECT_TRUE(laser->activeSelf());
}

TEST_F(Lever_, OnlyObjectsTaggedItemFlipIt) {
  Enter("Stone");
  world->RunFor(0.5);
  EXPECT_TRUE(laser->activeSelf());
  EXPECT_NEAR(lever->transform()->eulerAngles().z, 0, 0.01);
}

TEST_F(Lever_, DeactivatedBeforeTheTimerFiresItLeavesTheTrapOff) {
  Enter("Ball");
  world->RunFor(0.5);
  lever->gameObject()->SetActive(false);
  world->RunFor(6);
  EXPECT_FALSE(laser->activeSelf());
}

TEST_F(Lever_, AnItemFallingIntoTheTriggerFlipsIt) {
  // The same through the 2D physics: a dynamic ball tagged "item" drops into the lever.
  Obj("Ball")->transform()->SetPosition(Vector3(0, 2, 0));
  Obj("Ball")->AddComponent<Rigidbody2D>();
  world->RunFor(1.5);
  EXPECT_FALSE(laser->activeSelf());
}

// ---- GasEngine ----

// The engine starts inactive so each test decides when its cycle begins.
std::string GasScene(bool withTarget, bool withTrap) {
  return std::string(R"(
  {"name": "Engine", "active": false, "components": [
     {"type": "SpriteRenderer", "id": "engineSprite"},
     {"type": "GasEngine", "fields": {"gasEngine": {"ref": "engineSprite"}, "objTarget": )") +
         (withTarget ? R"({"ref": "target"})" : "null") + R"(, "objTrap": )" +
         (withTrap ? R"({"ref": "trap"})" : "null") + R"(}}]},
  {"name": "Target", "id": "target"},
  {"name": "Trap", "id": "trap", "active": false})";
}

class GasEngine_ : public GadgetsFixture {
 protected:
  void Load(bool withTarget = true, bool withTrap = true) {
    LoadLevelWith(GasScene(withTarget, withTrap));
    engine = Obj("Engine");
    sprite = engine->GetComponent<SpriteRenderer>();
    target = Obj("Target");
    trap = Obj("Trap");
  }
  float Alpha() const { return sprite->color().a; }
  void ExpectTrapOn(bool on) {
    EXPECT_EQ(trap->activeSelf(), on);
    EXPECT_EQ(target->activeSelf(), !on);
  }

  GameObject* engine = nullptr;
  SpriteRenderer* sprite = nullptr;
  GameObject* target = nullptr;
  GameObject* trap = nullptr;
};

TEST_F(GasEngine_, BlinksOnAFourPointFourSecondLoopSwappingTrapAndTarget) {
  Load();
  engine->SetActive(true);
  for (int loop = 0; loop < 2; ++loop) {
    SCOPED_TRACE(loop);
    world->RunFor(0.1);  // 0.1 s into the loop: fading out (the fades keep their default ease)
    EXPECT_GT(Alpha(), 0);
    EXPECT_LT(Alpha(), 1);
    ExpectTrapOn(false);
    world->RunFor(0.15);  // 0.25: faded, swapped
    EXPECT_FLOAT_EQ(Alpha(), 0);
    ExpectTrapOn(true);
    world->RunFor(2.05);  // 2.3: fading in
    EXPECT_GT(Alpha(), 0);
    EXPECT_LT(Alpha(), 1);
    ExpectTrapOn(true);
    world->RunFor(0.15);  // 2.45: back
    EXPECT_FLOAT_EQ(Alpha(), 1);
    ExpectTrapOn(false);
    world->RunFor(1.95);  // 4.4: the loop's end
  }
}

TEST_F(GasEngine_, DeactivatedMidCycleItStopsAndReactivatedItStartsWithTheFadeOut) {
  Load();
  engine->SetActive(true);
  world->RunFor(2.3);  // fading in
  engine->SetActive(false);
  const float alpha = Alpha();
  world->RunFor(3);
  EXPECT_FLOAT_EQ(Alpha(), alpha);
  ExpectTrapOn(true);

  engine->SetActive(true);
  world->RunFor(0.25);
  EXPECT_FLOAT_EQ(Alpha(), 0);
  ExpectTrapOn(true);
  world->RunFor(2.2);
  EXPECT_FLOAT_EQ(Alpha(), 1);
  ExpectTrapOn(false);
}

TEST_F(GasEngine_, WithEitherObjectUnsetItBlinksWithoutSwapping) {
  for (bool withTarget : {false, true}) {
    SCOPED_TRACE(withTarget ? "no trap" : "no target");
    TearDown();
    SetUp();
    Load(withTarget, !withTarget);
    engine->SetActive(true);
    world->RunFor(0.25);
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_TRUE(target->activeSelf());
    EXPECT_FALSE(trap->activeSelf());
    world->RunFor(2.2);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    EXPECT_TRUE(target->activeSelf());
    EXPECT_FALSE(trap->activeSelf());
  }
}

// ---- Car ----

class Car_ : public GadgetsFixture {
 protected:
  /// A car whose vehicle stands at B (-2, 1.5, 0.25), the end it comes back to, so that every
  /// loop starts where the last one ended; A is at x 3.
  void Load(const std::string& points, float moveTime = 2) {
    LoadLevelWith(R"(
      {"name": "Car", "active": false, "components": [{"type": "Car", "fields": {
         "car": {"ref": "vehicle"}, "movePoints": [)" +
                  points + R"(], "moveTime": )" + std::to_string(moveTime) + R"(}}]},
      {"name": "Vehicle", "id": "vehicle", "transform": {"position": [-2, 1.5, 0.25]}},
      {"name": "A", "id": "a", "transform": {"position": )" +
                  At(3, -7) + R"(}},
      {"name": "B", "id": "b", "transform": {"position": )" +
                  At(-2, 9) + R"(}})");
    vehicle = Obj("Vehicle")->transform();
  }
  /// At world x, facing along the world Y angle `yaw` (0: its right side along +x).
  void ExpectAt(float x, float yaw) {
    const Vector3 p = vehicle->position();
    EXPECT_NEAR(p.x, x, 0.02);
    EXPECT_FLOAT_EQ(p.y, 1.5f);
    EXPECT_FLOAT_EQ(p.z, 0.25f);
    const Vector3 right = vehicle->right();
    EXPECT_NEAR(right.x, std::cos(yaw * Mathf::Deg2Rad), 1e-3);
    EXPECT_NEAR(right.z, -std::sin(yaw * Mathf::Deg2Rad), 1e-3);
  }

  Transform* vehicle = nullptr;
};

TEST_F(Car_, DrivesBetweenTheFirstTwoPointsTurningAtEachEndForever) {
  Load(R"({"ref": "a"}, {"ref": "b"}, {"ref": "vehicle"})");
  Obj("Car")->SetActive(true);
  // One loop: 2 s to A, 1 s turn, 2 s back to B, 1 s turn.
  for (int loop = 0; loop < 2; ++loop) {
    SCOPED_TRACE(loop);
    world->RunFor(1.0);
    ExpectAt(0.5f, 0);  // linear: halfway
    world->RunFor(1.0);
    ExpectAt(3, 0);
    world->RunFor(1.0);
    ExpectAt(3, 180);
    world->RunFor(1.0);
    ExpectAt(0.5f, 180);
    world->RunFor(1.0);
    ExpectAt(-2, 180);
    world->RunFor(1.0);
    ExpectAt(-2, 0);
  }
}

TEST_F(Car_, WithoutTwoPointsItSaysSoAndStaysPut) {
  Load(R"({"ref": "a"})");
  LogCapture log;
  Obj("Car")->SetActive(true);
  world->RunFor(3);
  ExpectAt(-2, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "movePoints"));
}

TEST_F(Car_, ItsLoopEndsQuietlyWithTheLevel) {
  Load(R"({"ref": "a"}, {"ref": "b"})");
  Obj("Car")->SetActive(true);
  world->RunFor(1);
  LogCapture log;
  gc().DestroyLevel();
  world->RunFor(1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// ---- CharactorAtHome ----

class CharactorAtHome_ : public GadgetsFixture {
 protected:
  /// A walker at (x, 0) between points at (-2, 0) and (2, 0); `target` "1", "2" or "" (unset).
  void Load(float x, const std::string& target = "") {
    const std::string targetRef = target.empty() ? "null" : R"({"ref": "p)" + target + R"("})";
    LoadLevelWith(R"(
      {"name": "P1", "id": "p1", "transform": {"position": )" +
                  At(-2, 0) + R"(}},
      {"name": "P2", "id": "p2", "transform": {"position": )" +
                  At(2, 0.03f) + R"(}},
      {"name": "Walker", "id": "walker", "transform": {"position": )" +
                  At(x, 0) + R"(, "scale": [2, 1, 1]}, "components": [{"type": "CharactorAtHome",
         "fields": {"_moveObj": {"ref": "walker"}, "_pos1": {"ref": "p1"}, "_pos2": {"ref": "p2"},
                    "_targetPos": )" +
                  targetRef + "}}]}");
    walker = Get<CharactorAtHome>("Walker");
  }
  float X() const { return walker->transform()->position().x; }

  CharactorAtHome* walker = nullptr;
};

TEST_F(CharactorAtHome_, HeadsForTheFartherPointAndForPos2OnATie) {
  const struct {
    float x;
    const char* target;
    const char* expected;
  } cases[] = {{0, "", "P2"}, {-0.5f, "", "P2"}, {0.5f, "", "P1"}, {0.5f, "2", "P2"}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " target " + c.target);
    TearDown();
    SetUp();
    Load(c.x, c.target);
    ASSERT_TRUE(walker->_targetPos);
    EXPECT_EQ(walker->_targetPos->gameObject()->name(), c.expected);
  }
}

TEST_F(CharactorAtHome_, WalksAUnitASecondAndTurnsBackAtEachEnd) {
  Load(1);  // heads for P1, 3 units away
  world->RunFor(1);
  EXPECT_NEAR(X(), 0, 0.02);
  EXPECT_FLOAT_EQ(walker->transform()->localScale().x, 2);
  world->RunFor(2.1);  // arrived and turned
  EXPECT_EQ(walker->_targetPos->gameObject()->name(), "P2");
  EXPECT_FLOAT_EQ(walker->transform()->localScale().x, -2);
  EXPECT_NEAR(X(), -2, 0.3);
  world->RunFor(4);  // across to P2 (which stands 0.03 higher) and turned again
  EXPECT_EQ(walker->_targetPos->gameObject()->name(), "P1");
  EXPECT_FLOAT_EQ(walker->transform()->localScale().x, 2);
  EXPECT_NEAR(X(), 2, 0.3);
}

TEST_F(CharactorAtHome_, WithoutItsPointsItSaysSoAndStaysStill) {
  LogCapture log;
  LoadLevelWith(R"({"name": "Walker", "id": "walker", "transform": {"position": [1, 0, 0]},
      "components": [{"type": "CharactorAtHome", "fields": {"_moveObj": {"ref": "walker"}}}]})");
  world->RunFor(1);
  EXPECT_FLOAT_EQ(Obj("Walker")->transform()->position().x, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "CharactorAtHome on"));
}

}  // namespace
}  // namespace tickle::test
