// The shipped prefabs of the moving traps and creatures (walker, hazard, lion, bear, pendulum,
// spikes), dropped into a level over real floors: each does its job through the real physics.
#include <memory>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "game/core/event_dispacher.h"
#include "game/objects/moving_traps.h"
#include "game/objects/traps.h"
#include "tests/game/objects/gadgets/gadgets_fixture.h"

namespace tickle::test {
namespace {

// Two floors under the fixture's cells and the board edges, as every level has them.
const char* kGround = R"(
    {"template": "Prefabs/Floor", "name": "FloorL", "transform": {"position": [-2, -1.75, 0]}},
    {"template": "Prefabs/Floor", "name": "FloorR", "transform": {"position": [2, -1.75, 0]}},
    {"template": "Prefabs/BoardEdge", "name": "LeftEdge", "transform": {"position": [-4.2, 0, 0]}},
    {"template": "Prefabs/BoardEdge", "name": "RightEdge", "transform": {"position": [4.2, 0, 0]}})";

// Runs a prefab level while capturing the log: a test here fails on an Error line even when its
// own expectations hold, which catches a prefab with a broken reference or asset that still seems
// to behave.
class MoverPrefabs : public GadgetsFixture {
 protected:
  // The base fixture comes up first, so the capture holds only what is logged from then on, which
  // includes the loading of the test's level.
  void SetUp() override {
    GadgetsFixture::SetUp();
    log = std::make_unique<LogCapture>();
  }
  void TearDown() override {
    if (log)
      for (auto& line : log->Lines())
        if (line.level == LogLevel::Error) ADD_FAILURE() << line.msg;
    // The capture ends before the base fixture takes its state down, so lines logged during that
    // step are not checked.
    log.reset();
    GadgetsFixture::TearDown();
  }
  // `children` is one or more JSON objects separated by commas; it must not be empty, as the
  // joining comma would then be left hanging in the list.
  void LoadOnGround(const std::string& children) {
    LoadLevelWith(std::string(kGround) + ", " + children);
  }

  std::unique_ptr<LogCapture> log;
};

TEST_F(MoverPrefabs, AWalkerPatrolsOnTheFloorUntilAHazardTakesIt) {
  LoadOnGround(R"({"template": "Prefabs/Walker", "transform": {"position": [-2, -0.75, 0]}},
                  {"template": "Prefabs/Hazard", "transform": {"position": [2.5, -1, 0]}})");
  GameObject* walker = Obj("Walker");
  ASSERT_TRUE(walker);
  const float x0 = walker->transform()->position().x;
  // One second isolates the walking speed: the distance is measured from the position after
  // loading, so it should come to 1.2 units along x.
  world->RunFor(1);
  EXPECT_NEAR(walker->transform()->position().x - x0, 1.2f, 0.05f);
  EXPECT_NEAR(walker->transform()->position().y, -0.75f, 0.05f);  // stands on the floor
  // After the first second the walker is near x -0.8, which leaves 3.3 units to the hazard's
  // centre; three more seconds at 1.2 allow 3.6, enough to touch it and be removed.
  world->RunFor(3);
  EXPECT_FALSE(walker->activeSelf());
  EXPECT_TRUE(Get<MoveTrapLose>("Hazard")->Died());
}

TEST_F(MoverPrefabs, ALionSleepsUntilItSeesMeatThenEatsItAndIsHarmless) {
  LoadOnGround(R"({"template": "Prefabs/Lion", "transform": {"position": [-2.5, -0.6, 0]}},
                  {"template": "Prefabs/Meat", "transform": {"position": [2.5, -1.1, 0]}})");
  TrapLion* lion = Get<TrapLion>("Lion");
  ASSERT_TRUE(lion);
  SkeletonAnimation* model = lion->objMoveAnim.get();
  ASSERT_TRUE(model);
  // A second without any event shows that time alone does not wake the lion, although the meat is
  // in place from the start.
  world->RunFor(1);
  EXPECT_EQ(model->AnimationName(), "sleep");
  EXPECT_TRUE(Obj("Lion/Model/Asleep")->activeSelf());
  EXPECT_FALSE(Obj("Lion/Model/Awake")->activeSelf());

  // The order matters: the start event comes first and the lion sets off on the swap event, so
  // `_moving` can be checked right after it with no frame run.
  EventDispacher<>::Dispatch(EventName::CharactorStartMove);
  EventDispacher<>::Dispatch(EventName::OnSwap);  // the meat lies on its sight line
  EXPECT_TRUE(lion->_moving);
  world->RunFor(2.5);
  EXPECT_TRUE(lion->_eatMeat);
  EXPECT_EQ(model->AnimationName(), "eat");
  EXPECT_TRUE(Obj("Lion/Model/Awake")->activeSelf());
  EXPECT_FALSE(lion->_thisTrap->gameObject()->activeSelf());  // fed, it no longer bites
}

// The level has to override the bear's `BrawlStep`, because the objects to hide include a troll
// that is placed beside the bear and known only by its id here. Both ids must match the ones in
// the overrides, or the step has nothing to hide.
TEST_F(MoverPrefabs, ABearKnocksOutATrollAndBothLeave) {
  LoadOnGround(
      R"({"template": "Prefabs/Bear", "id": "bear", "transform": {"position": [-2.5, 0, 0]},
                   "overrides": {"BrawlStep": {"ShowHide": {
                     "_objHides": [{"ref": "bear/body"}, {"ref": "troll/lethal"}]}}}},
                  {"template": "Prefabs/Troll", "id": "troll", "transform": {"position": [2.5, -0.6, 0]}})");
  TrapBear* bear = Get<TrapBear>("Bear/Body");
  Trap* troll = Get<Trap>("Troll/Lethal");
  ASSERT_TRUE(bear && troll);
  world->RunFor(4);
  EXPECT_TRUE(troll->Died());
  EXPECT_TRUE(bear->Collected());
  EXPECT_TRUE(bear->_trap->Died());
  EXPECT_FALSE(bear->gameObject()->activeSelf());
  EXPECT_FALSE(troll->gameObject()->activeSelf());
  // The bear's own trap dies in the brawl, yet that does not count as losing the level.
  EXPECT_FALSE(level().isLose);
}

// The character meets a trap through its 3D collider and finds the Trap on that collider's
// object; creatures meet traps through their 2D colliders.
TEST_F(MoverPrefabs, EveryLethalPartCarriesItsTrapOnItsColliders) {
  // The pieces stay at their prefabs' own positions, since the test only inspects components and
  // runs no time itself.
  LoadOnGround(R"({"template": "Prefabs/Walker"}, {"template": "Prefabs/Lion"},
                  {"template": "Prefabs/Bear"}, {"template": "Prefabs/Pendulum"},
                  {"template": "Prefabs/Spikes"}, {"template": "Prefabs/Troll"})");
  // The trap and the solid 3D collider must sit on the same object. For the lion that is the child
  // `Lion/Lethal`, while its 2D collider, checked in the second loop, is on the root `Lion`; the
  // other paths are the same in both lists.
  for (const char* path :
       {"Walker", "Lion/Lethal", "Bear/Body", "Pendulum", "Spikes", "Troll/Lethal"}) {
    GameObject* go = Obj(path);
    ASSERT_TRUE(go) << path;
    EXPECT_TRUE(go->GetComponent<Trap>()) << path;
    Collider* solid = go->GetComponent<Collider>();
    EXPECT_TRUE(solid && !solid->isTrigger) << path;
  }
  for (const char* path : {"Walker", "Lion", "Bear/Body", "Pendulum", "Spikes", "Troll/Lethal"})
    EXPECT_TRUE(Obj(path)->GetComponent<Collider2D>()) << path;
}

}  // namespace
}  // namespace tickle::test
