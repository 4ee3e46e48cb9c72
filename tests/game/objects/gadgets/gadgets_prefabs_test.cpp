// The shipped gadget prefabs, dropped into a level the way level templates use them: each loads
// without an error and does its job through the real physics, tweens and animator.
#include <algorithm>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/level/board.h"
#include "game/level/charactor.h"
#include "game/objects/gadgets.h"
#include "game/objects/gadgets_meat.h"
#include "tests/game/objects/gadgets/gadgets_fixture.h"

namespace tickle::test {
namespace {

// Loads the shipped gadget prefabs into a level and lets physics, tweens and animation run until
// each gadget has done its job. A log capture spans every test body, template loading included,
// and TearDown turns each captured Error line into a failure. A test whose own checks pass can
// therefore still fail on a prefab that reports an error. The timings rest on the prefabs' own
// values, so editing a prefab may mean adjusting the runs here.
class GadgetPrefabs : public GadgetsFixture {
 protected:
  void SetUp() override {
    GadgetsFixture::SetUp();
    // Starts after the base set-up, so only what the test itself loads and runs is captured.
    log = std::make_unique<LogCapture>();
  }
  void TearDown() override {
    // The capture is null if the base set-up threw before it was created.
    if (log)
      for (auto& line : log->Lines())
        if (line.level == LogLevel::Error) ADD_FAILURE() << line.msg;
    // Ends the capture before the base class tears the game down, so messages from that stage are
    // not collected.
    log.reset();
    GadgetsFixture::TearDown();
  }

  std::unique_ptr<LogCapture> log;
};

TEST_F(GadgetPrefabs, ABalloonRisesWithTheCharactorUntilATrapAboveItPopsIt) {
  LoadLevelWith(R"(
    {"template": "Prefabs/Balloon", "id": "balloon", "transform": {"position": [2, 1.05, 0]},
     "overrides": {"": {"Balloon": {"_charactor": {"ref": "hero"}}}},
     "children": [{"template": "Prefabs/Charactor", "id": "hero",
                   "transform": {"position": [0, -1.6, 0]},
                   "overrides": {"": {"Charactor": {"_balloonConected": true}}}}]},
    {"name": "Spikes", "transform": {"position": [2, 3.5, 0]}, "components": [
      {"type": "Trap"}, {"type": "BoxCollider2D", "fields": {"size": [2, 0.5]}}]})",
                R"("charactor": {"ref": "hero"}, )");
  GameObject* balloon = Obj("Balloon");
  Charactor* hero = Get<Charactor>("Balloon/Charactor");
  ASSERT_TRUE(balloon && hero);
  // The reference is set by an override on one template and names an object made from another
  // nested inside it; this checks that it resolved to that very instance.
  ASSERT_EQ(balloon->GetComponent<Balloon>()->_charactor.get(), hero);
  world->RunFor(1);
  EXPECT_NEAR(balloon->transform()->position().y, 1.05f, 1e-4);  // waits for the first move

  hero->StartMove();  // the player's first release: only the event goes out
  world->RunFor(0.5);
  EXPECT_GT(balloon->transform()->position().y, 1.1f);
  EXPECT_TRUE(hero->_balloonConected);
  // Makes 4 s of rising in all. The trap's box is 0.5 high around y 3.5, so its lower edge, at
  // 3.25, is what the balloon meets.
  world->RunFor(3.5);
  EXPECT_FALSE(balloon->activeSelf());
  EXPECT_FALSE(hero->_balloonConected);
  EXPECT_TRUE(hero->isMove);
  // The charactor has to leave the balloon, because a child of a deactivated object would be
  // inactive too.
  EXPECT_EQ(hero->transform()->parent(), level().board->transform());
  EXPECT_EQ(Count("sound", "clip", "balloonDestroy"), 1);
}

TEST_F(GadgetPrefabs, ALeverTurnsItsTrapOffWhenAnItemDropsOnIt) {
  LoadLevelWith(R"(
    {"template": "Prefabs/Lever", "transform": {"position": [-2, -1.5, 0]},
     "overrides": {"": {"Lever": {"trapLaze": {"ref": "laser"}}}}},
    {"name": "Laser", "id": "laser", "transform": {"position": [0, 5, 0]}},
    {"name": "Ball", "tag": "item", "transform": {"position": [-2, 1, 0]},
     "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D", "fields": {"radius": 0.3}}]})");
  world->RunFor(1.5);
  EXPECT_FALSE(Obj("Laser")->activeSelf());
  EXPECT_NEAR(Obj("Lever")->transform()->eulerAngles().z, 80, 0.01);
  // Brings the total to 5.5 s. The trap stays off for five seconds from the first contact, so the
  // ball must touch the lever within about the first half second; a higher drop would need a
  // longer run.
  world->RunFor(4);
  EXPECT_TRUE(Obj("Laser")->activeSelf());
}

TEST_F(GadgetPrefabs, AGasEngineBlinksItsSprite) {
  LoadLevelWith(R"(
    {"template": "Prefabs/GasEngine",
     "overrides": {"": {"GasEngine": {"objTarget": {"ref": "target"}, "objTrap": {"ref": "trap"}}}}},
    {"name": "Target", "id": "target"}, {"name": "Trap", "id": "trap", "active": false})");
  SpriteRenderer* sprite = Get<SpriteRenderer>("GasEngine/Body");
  // The fade-out and the swap are over by 0.25 s. Target starts active and Trap inactive, so both
  // must have changed.
  world->RunFor(0.3);
  EXPECT_FLOAT_EQ(sprite->color().a, 0);
  EXPECT_TRUE(Obj("Trap")->activeSelf());
  EXPECT_FALSE(Obj("Target")->activeSelf());
  // At 2.5 s the fade-in has ended and the trap is off again, well before the next loop begins at
  // 4.4 s.
  world->RunFor(2.2);
  EXPECT_FLOAT_EQ(sprite->color().a, 1);
  EXPECT_FALSE(Obj("Trap")->activeSelf());
}

TEST_F(GadgetPrefabs, ACarDrivesAcrossItsCellOnTheFloor) {
  LoadLevelWith(R"({"template": "Prefabs/Car", "transform": {"position": [2, 0, 0]}})");
  Transform* vehicle = Obj("Car/Vehicle")->transform();
  const Vector3 start = vehicle->position();
  // With the car at x 2, the drive runs from x 1 to x 3. Two units in 4 s is half a unit a second,
  // so the 0.02 tolerance covers the frame already run while loading.
  EXPECT_NEAR(start.x, 1, 0.02);
  world->RunFor(4);  // the default drive takes 4 s
  EXPECT_NEAR(vehicle->position().x, 3, 0.02);
  EXPECT_FLOAT_EQ(vehicle->position().y, start.y);
  // One second to turn, four to drive back and one to turn again complete the 10 s loop, so the
  // vehicle faces +x as it did at the start.
  world->RunFor(6);  // turn, drive back, turn
  EXPECT_NEAR(vehicle->position().x, 1, 0.02);
  EXPECT_NEAR(vehicle->right().x, 1, 1e-3);
}

TEST_F(GadgetPrefabs, TheFigureAtHomeWalksToTheFartherEnd) {
  LoadLevelWith(R"({"template": "Prefabs/Home"})");
  Transform* walker = Obj("Home/Walker")->transform();
  // Read after the level's first frame, so the distance below covers exactly the one-second run at
  // one unit a second.
  const float x = walker->position().x;
  world->RunFor(1);
  EXPECT_NEAR(walker->position().x - x, 1, 0.05);
  EXPECT_EQ(walker->gameObject()->GetComponent<CharactorAtHome>()->_targetPos->gameObject()->name(),
            "PointB");
  EXPECT_TRUE(
      walker->gameObject()->GetComponent<Animator>()->GetCurrentAnimatorStateInfo().IsName("Walk"));
}

TEST_F(GadgetPrefabs, MeatBobsOnItsTrigger) {
  LoadLevelWith(R"({"template": "Prefabs/Meat", "transform": {"position": [-2, -1.1, 0]}})");
  GameObject* meat = Obj("Meat");
  ASSERT_TRUE(meat->GetComponent<Meat>());
  Collider2D* trigger = meat->GetComponent<Collider2D>();
  ASSERT_TRUE(trigger);
  EXPECT_TRUE(trigger->isTrigger);
  // The height at a single moment depends on the phase of the bob, so the highest point over 60
  // frames is kept. It must lie more than 0.05 and at most 0.1 above the starting y of -1.1, with
  // 1e-4 for float rounding.
  float top = meat->transform()->position().y;
  for (int frame = 0; frame < 60; ++frame) {
    world->Frame();
    top = std::max(top, meat->transform()->position().y);
  }
  EXPECT_GT(top, -1.1f + 0.05f);
  EXPECT_LE(top, -1.1f + 0.1f + 1e-4f);
}

}  // namespace
}  // namespace tickle::test
