// Moving traps: the MoveTrap walker (walk, turns, freezes, hazards), the TrapLion (sleep, sight
// line, walk, pause, eat, contacts) and the Meat it eats.
#include "game/objects/moving_traps.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/collision.h"
#include "engine/physics/collision2d.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/event_dispacher.h"
#include "game/level/board.h"
#include "game/level/cell.h"
#include "game/level/charactor.h"
#include "game/objects/traps.h"
#include "tests/game/objects/traps/traps_fixture.h"

namespace tickle::test {
namespace {
// The file's own names: the test program's files may be compiled as one (unity builds).
namespace moving_traps_cases {

// Builds a contact that carries only the other object and its transform, so a test can call a
// handler directly and decide the order of contacts without bodies having to meet.
Collision Bump(GameObject* other) {
  Collision c;
  c.gameObject = other;
  c.transform = other->transform();
  return c;
}

// The 2D counterpart, used for the lion, which handles its contacts in 2D.
Collision2D Bump2D(GameObject* other) {
  Collision2D c;
  c.gameObject = other;
  c.transform = other->transform();
  return c;
}

// Delivery is immediate: the tests read the listeners' new state right after this call, with no
// frame run.
void Dispatch(const char* event) {
  EventDispacher<>::Dispatch(event);
}

// A board swap: the character walks on first, then the swap is announced.
void Swap() {
  Dispatch(EventName::CharactorStartMove);
  Dispatch(EventName::OnSwap);
}

/// A MoveTrap on its own body (no gravity, upright) with the walker animator.
std::string Walker(const std::string& name, float x, float speed, int dir = 1,
                   const std::string& extraFields = "") {
  // The start values are chosen to be visible in the results: z begins at 0.7 so that holding it
  // at 0 shows, and a scale x of 2 makes the facing readable as 2 or -2. The object's id is its
  // name and the animator's id adds "Anim", so names must be unique in a level. `extraFields`
  // follows the last field directly and must begin with a comma.
  return R"({"name": ")" + name + R"(", "id": ")" + name + R"(", "transform": {"position": [)" +
         std::to_string(x) + R"(, 0, 0.7], "scale": [2, 1, 1]}, "components": [
      {"type": "Rigidbody", "fields": {"useGravity": false, "constraints": "FreezeRotation"}},
      {"type": "BoxCollider"},
      {"type": "Animator", "id": ")" +
         name + R"(Anim",
       "fields": {"runtimeAnimatorController": "Animations/Walker"}},
      {"type": "MoveTrap", "fields": {"speed": )" +
         std::to_string(speed) + R"(, "dir": )" + std::to_string(dir) +
         R"(, "objMove": {"ref": ")" + name + R"("}, "_animator": {"ref": ")" + name +
         R"(Anim"}, "_moveAnim": "Animations/Walk",
       "_idleAnim": "Animations/Idle")" +
         extraFields + "}}]}";
}

// `components` is the raw content of a JSON array; left empty, it gives an object with no
// collider, which does for contacts that are handed over by hand.
std::string Tagged(const std::string& name, const std::string& tag, float x,
                   const std::string& components = "") {
  return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "transform": {"position": [)" +
         std::to_string(x) + R"(, 0, 0]}, "components": [)" + components + "]}";
}

// Inside this fixture the name `Trap` means the lookup method below and hides the `Trap` type.
class MoveTrap_ : public TrapsFixture {
 protected:
  MoveTrap* Trap(const std::string& name) { return Get<MoveTrap>(FindPath(name)); }
  // Tries the level root first, then the board and its two cells, and returns the bare name if
  // none of them has the object. A path found earlier can go stale as soon as a walker starts or
  // stops.
  std::string FindPath(const std::string& name) {
    // Walkers are parented to the board while walking and to a cell while stopped.
    for (const char* prefix : {"", "Board/", "Board/Cell_0/", "Board/Cell_1/"})
      if (gc().currentLevelRoot->transform()->Find(prefix + name)) return prefix + name;
    return name;
  }
};

TEST_F(MoveTrap_, WalksAlongWorldXFromTheFirstFrameWithZHeldAtZero) {
  LoadLevelWith(Walker("Right", 0, 2, 1) + ", " + Walker("Left", 10, 1.5f, -1));
  MoveTrap* right = Trap("Right");
  MoveTrap* left = Trap("Left");
  EXPECT_TRUE(right->isMove);
  // The start is read after loading and the distance is measured from there, so any movement
  // during the load does not count.
  const float rightX = right->objMove->position().x;
  const float leftX = left->objMove->position().x;
  EXPECT_FLOAT_EQ(right->objMove->position().z, 0);
  world->RunFor(1.0);
  // Distance is speed times direction times time: 2 * 1 * 1 = 2 for one walker and 1.5 * -1 * 1 =
  // -1.5 for the other. They start 10 apart, so they do not meet within the second.
  EXPECT_NEAR(right->objMove->position().x - rightX, 2.0, 1e-3);
  EXPECT_NEAR(left->objMove->position().x - leftX, -1.5, 1e-3);
  EXPECT_FLOAT_EQ(left->objMove->position().z, 0);
}

TEST_F(MoveTrap_, TurnsAtAnObstacleOtherThanTheOneItLastTurnedAt) {
  // With a speed of 0 the walker stays away from the walls, so the only contacts are the ones
  // passed in below.
  LoadLevelWith(Walker("Walker", 0, 0) + ", " + Tagged("WallA", "Obstacle", 20) + ", " +
                Tagged("WallB", "Obstacle", 30) + ", " + Tagged("Rock", "Untagged", 40));
  MoveTrap* walker = Trap("Walker");
  // WallA turns it to -1 and is ignored on the repeat, since it is the obstacle last turned at.
  // Rock lacks the tag and changes nothing. WallB turns it back to 1 and is ignored in its turn,
  // and WallA then counts again because WallB has replaced it.
  const struct {
    const char* other;
    int dir;
  } steps[] = {{"WallA", -1}, {"WallA", -1}, {"Rock", -1},
               {"WallB", 1},  {"WallB", 1},  {"WallA", -1}};
  for (auto& s : steps) {
    walker->OnCollisionEnter(Bump(Obj(s.other)));
    EXPECT_EQ(walker->dir, s.dir) << s.other;
    // The facing is kept in the sign of the x scale, so a turn must flip 2 to -2 and leave the
    // width unchanged.
    EXPECT_FLOAT_EQ(walker->transform()->localScale().x, 2.0f * float(s.dir)) << s.other;
  }
  // The last turn was at WallA, so WallB would turn a walking walker; that the direction stays -1
  // is due to the freeze.
  Dispatch(EventName::CharactorStopMove);  // frozen walkers do not turn
  walker->OnCollisionEnter(Bump(Obj("WallB")));
  EXPECT_EQ(walker->dir, -1);
  Dispatch(EventName::CharactorStartMove);
  gc().DoLose(true);  // nor do they once the level is decided
  // Walking is forced back on so that the decided level is the only thing left that can prevent
  // the turn.
  walker->isMove = true;
  walker->OnCollisionEnter(Bump(Obj("WallB")));
  EXPECT_EQ(walker->dir, -1);
}

TEST_F(MoveTrap_, WalksBackAndForthBetweenTwoObstacles) {
  const std::string wall = R"({"type": "BoxCollider"})";
  LoadLevelWith(Walker("Walker", 0, 3) + ", " + Tagged("WallL", "Obstacle", -4, wall) + ", " +
                Tagged("WallR", "Obstacle", 4, wall));
  MoveTrap* walker = Trap("Walker");
  float minX = 0, maxX = 0;
  int turns = 0;
  int lastDir = walker->dir;
  // Real contacts drive this one. The walker's centre can come within about 1 of an inner face, so
  // it should turn near 2.5 on each side, inside the bounds of 2 and 3.5. Three turns need both
  // walls to work in alternation.
  for (int frame = 0; frame < 360; ++frame) {
    world->Frame();
    const float x = walker->objMove->position().x;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    if (walker->dir != lastDir) ++turns;
    lastDir = walker->dir;
  }
  // The walker is 2 wide and the walls' inner faces stand at -3.5 and 3.5.
  EXPECT_GT(maxX, 2.0f);
  EXPECT_LT(maxX, 3.5f);
  EXPECT_LT(minX, -2.0f);
  EXPECT_GT(minX, -3.5f);
  EXPECT_GE(turns, 3);
}

// The stop comes in two stages: the death only clears `isMove`, and the stop event sent with the
// loss then places the walker in a cell, makes its body kinematic and plays the idle animation.
TEST_F(MoveTrap_, StopsAtOnceWhenTheCharactorDiesAndIsPlacedWhenTheLossFollows) {
  // The walker comes first so that it listens before the character's first "OnStartMove".
  LoadLevelWith(Walker("Walker", -1.5f, 1) + R"(, {"name": "Hero", "id": "hero",
                    "transform": {"position": [-5, 5, 0]},
                    "components": [{"type": "Charactor"}]},
                   {"name": "Spikes", "transform": {"position": [-5, 8, 0]}, "components": [
                    {"type": "Trap", "fields": {"showHideLose": {"ref": "lose"}}}]},
                   {"name": "LoseStep", "components": [{"type": "ShowHide", "id": "lose",
                    "fields": {"delayTime": 0.2, "delayCallback": 0}}]})",
                R"("charactor": {"ref": "hero"}, )");
  MoveTrap* walker = Trap("Walker");
  Animator* anim = walker->_animator.get();
  Transform* board = level().board->transform();
  world->RunFor(0.1);
  ASSERT_EQ(walker->objMove->parent(), board);  // the character's first "OnStartMove"
  ASSERT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Walk"));

  // The contact is handed to the character, not the walker; the walker hears of the death
  // indirectly and has to react within the same call.
  Get<Charactor>("Board/Hero")->OnCollisionEnter(Bump(Obj("Spikes")));
  EXPECT_FALSE(walker->isMove);
  const float x = walker->objMove->position().x;
  // The lose step waits 0.2 seconds, so after 0.1 the walker stands still but is otherwise as it
  // was while walking: on the board, in its walk animation and with a dynamic body.
  world->RunFor(0.1);  // the lose step is still waiting
  EXPECT_FLOAT_EQ(walker->objMove->position().x, x);
  EXPECT_EQ(walker->objMove->parent(), board);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Walk"));
  EXPECT_FALSE(walker->objMove->gameObject()->GetComponent<Rigidbody>()->isKinematic);

  // This brings the total to 0.3 seconds, past the delay of 0.2.
  world->RunFor(0.2);  // the loss: the character stops and "OnStopMove" goes out
  ASSERT_TRUE(level().isLose);
  // It walked from -1.5 to about -1.4, which belongs to the left cell, so that is where it is
  // placed.
  EXPECT_EQ(walker->objMove->parent(), Get<Cell>("Board/Cell_0")->transform());
  EXPECT_TRUE(walker->objMove->gameObject()->GetComponent<Rigidbody>()->isKinematic);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Idle"));

  Dispatch(EventName::CharactorStartMove);  // a later start sets it walking again
  EXPECT_TRUE(walker->isMove);
  EXPECT_EQ(walker->objMove->parent(), board);
  EXPECT_FALSE(walker->objMove->gameObject()->GetComponent<Rigidbody>()->isKinematic);
  // No frame has run since the start event, so the trigger is still set and the animator has not
  // yet switched states.
  EXPECT_TRUE(anim->IsTriggerSet("Walk"));
}

TEST_F(MoveTrap_, HazardRemovesOneWalkerWhateverTheLevelState) {
  LoadLevelWith(Walker("First", 20, 0) + ", " + Walker("Second", 30, 0) + R"(,
      {"name": "Hazard", "transform": {"position": [40, 0, 0]}, "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true}}, {"type": "MoveTrapLose"}]})");
  // The level is decided first, which blocks turns but must not block hazards.
  gc().DoLose(true);
  Collider* hazard = Obj("Hazard")->GetComponent<Collider>();
  GameObject* first = Trap("First")->gameObject();
  GameObject* second = Trap("Second")->gameObject();
  first->GetComponent<MoveTrap>()->OnTriggerEnter(hazard);
  EXPECT_TRUE(Get<MoveTrapLose>("Hazard")->Died());
  // The walker stops being solid at once, so it blocks nothing during the short wait before it
  // disappears.
  EXPECT_TRUE(first->GetComponent<Collider>()->isTrigger);
  // The removal is delayed: the walker is still active after 0.05 seconds and gone by 0.15.
  world->RunFor(0.05);
  EXPECT_TRUE(first->activeSelf());
  world->RunFor(0.1);
  EXPECT_FALSE(first->activeSelf());

  // The hazard died with the first walker, so the second one passes it unharmed and keeps its
  // solid collider.
  second->GetComponent<MoveTrap>()->OnTriggerEnter(hazard);
  world->RunFor(0.2);
  EXPECT_TRUE(second->activeSelf());
  EXPECT_FALSE(second->GetComponent<Collider>()->isTrigger);
}

// ---- Lion ----

/// A lion at x 0 looking 6 units ahead, with its own trap, the three steps and the move lists;
/// meat (a trigger) at x 4, inactive unless `meatActive`.
std::string LionLevel(float speed, bool meatActive) {
  // The eye and sight points are children of a lion scaled 1.5 in x, so they stand at world x 1.2
  // and 9, and the meat at 4 lies between them. The meat's idle motion is off, which keeps it
  // still on that line, and its collider is a trigger, so reaching it calls the trigger handler
  // and does not bump the lion.
  return R"({"name": "Lion", "transform": {"position": [0, 0, 0.3], "scale": [1.5, 1, 1]},
      "components": [
        {"type": "Rigidbody2D", "fields": {"gravityScale": 0, "constraints": "FreezeRotation"}},
        {"type": "BoxCollider2D"},
        {"type": "TrapLion", "fields": {"speed": )" +
         std::to_string(speed) + R"(,
          "objMoveAnim": {"ref": "skeleton"}, "moveAnim": "walk", "idleAnim": "idle",
          "eatMeatAnim": "eat", "originalRaycastPoint": {"ref": "eye"},
          "targetRaycastPoint": {"ref": "sight"}, "showMoves": [{"ref": "roar"}],
          "hideMoves": [{"ref": "snore"}], "_thisTrap": {"ref": "claws"},
          "_showHideLose": {"ref": "lionLose"}, "_showHideEatMeat": {"ref": "lionEat"}}}],
      "children": [
        {"name": "Model", "components": [{"type": "SkeletonAnimation", "id": "skeleton",
          "fields": {"skeletonDataAsset": "Animations/Lion", "AnimationName": "idle", "loop": true}}]},
        {"name": "Claws", "components": [{"type": "Trap", "id": "claws"}]},
        {"name": "Eye", "id": "eye", "transform": {"position": [0.8, 0, 0]}},
        {"name": "Sight", "id": "sight", "transform": {"position": [6, 0, 0]}}]},
    {"name": "Roar", "id": "roar", "active": false}, {"name": "Snore", "id": "snore"},
    {"name": "Meat", "active": )" +
         std::string(meatActive ? "true" : "false") + R"(, "transform": {"position": [4, 0, 0]},
      "components": [{"type": "BoxCollider2D", "fields": {"isTrigger": true}},
                     {"type": "Meat", "fields": {"_ignoreIdleAnim": true}}]}, )" +
         ShowStep("lionLose", "LionLose") + ", " + ShowStep("lionEat", "LionEat");
}

// The lion is looked up by type and not by path, because it moves between the board and its cells
// during a test.
class TrapLion_ : public TrapsFixture {
 protected:
  TrapLion* lion() { return world->FindObjectOfType<TrapLion>(); }
  std::string Animation() {
    // Joins the name and the loop flag into one string, so a single comparison checks both; an
    // empty track gives an empty string.
    TrackEntry* e = lion()->objMoveAnim->state().GetCurrent(0);
    return e ? e->animationName() + (e->loop ? " (loop)" : "") : "";
  }
  float X() { return lion()->transform()->position().x; }
  Transform* Parent() { return lion()->transform()->parent(); }
  // A paused lion is taken out of the 2D simulation, where a stopped `MoveTrap` is made kinematic.
  bool Simulated() { return lion()->gameObject()->GetComponent<Rigidbody2D>()->simulated; }
};

TEST_F(TrapLion_, SleepsUntilASwapPutsMeatOnItsSightLine) {
  LoadLevelWith(LionLevel(1, false));
  TrapLion* l = lion();
  l->OnTriggerEnter2D(Obj("Meat")->GetComponent<Collider2D>());  // asleep: only placed
  EXPECT_EQ(Parent(), Get<Cell>("Board/Cell_0")->transform());
  EXPECT_FALSE(l->_eatMeat);

  const float x0 = X();
  // The meat is still inactive, so the look along the sight line finds nothing and the lion stays
  // asleep through the half second that follows.
  Swap();  // nothing on the sight line
  EXPECT_FALSE(l->_moved);
  EXPECT_FALSE(l->_moving);
  world->RunFor(0.5);
  EXPECT_FLOAT_EQ(X(), x0);
  EXPECT_FALSE(Obj("Roar")->activeSelf());

  Obj("Meat")->SetActive(true);
  Dispatch(EventName::CharactorStartMove);
  // The start event on its own only moves a sleeping lion onto the board; the decision to wake
  // waits for the swap event, when the sight line is checked.
  EXPECT_FALSE(l->_moving);  // the swap that wakes it starts it in "OnSwap"
  EXPECT_EQ(Parent(), level().board->transform());
  Dispatch(EventName::OnSwap);
  // `_moved` records that the lion has been woken and `_moving` that it is walking right now; both
  // are set here, and only the second is cleared by a pause.
  EXPECT_TRUE(l->_moved);
  EXPECT_TRUE(l->_moving);
  EXPECT_EQ(Animation(), "walk (loop)");
  EXPECT_TRUE(Obj("Roar")->activeSelf());
  EXPECT_FALSE(Obj("Snore")->activeSelf());
  world->RunFor(0.5);
  // At 1 unit a second, half a second covers 0.5.
  EXPECT_NEAR(X() - x0, 0.5, 1e-3);
  EXPECT_FLOAT_EQ(lion()->transform()->position().z, 0);
}

TEST_F(TrapLion_, PausesOnStopAndWalksOnAfterTheNextStart) {
  LoadLevelWith(LionLevel(1, true));
  Swap();
  ASSERT_TRUE(lion()->_moving);
  world->RunFor(0.2);
  // The stop pauses a walking lion in full: idle animation, body out of the simulation and a place
  // in the cell it has reached.
  Dispatch(EventName::CharactorStopMove);
  EXPECT_FALSE(lion()->_moving);
  EXPECT_EQ(Animation(), "idle (loop)");
  EXPECT_FALSE(Simulated());
  EXPECT_EQ(Parent(), Get<Cell>("Board/Cell_1")->transform());  // walked to x 0.2
  const float x = X();
  world->RunFor(0.3);
  EXPECT_FLOAT_EQ(X(), x);

  // Unlike the first waking, the start event alone is enough here, since the lion has already been
  // woken.
  Dispatch(EventName::CharactorStartMove);  // a later swap: walking already after the start
  EXPECT_TRUE(lion()->_moving);
  EXPECT_TRUE(Simulated());
  EXPECT_EQ(Animation(), "walk (loop)");
  // The swap event that follows must leave a lion that is already walking as it is.
  Dispatch(EventName::OnSwap);
  EXPECT_TRUE(lion()->_moving);
}

TEST_F(TrapLion_, EatsTheMeatItReachesAndNeverWalksAgain) {
  LoadLevelWith(LionLevel(4, true));
  Swap();
  // The colliders touch before the centres meet, so one second at this speed is more than it
  // needs.
  world->RunFor(1.0);  // 4 units a second: it reaches the meat 4 units away
  TrapLion* l = lion();
  ASSERT_TRUE(l->_eatMeat);
  EXPECT_FALSE(l->_moving);
  EXPECT_EQ(Animation(), "eat (loop)");
  EXPECT_TRUE(Played("LionEat"));
  // Eating also ends the walk with a placement in a cell, just as a stop does.
  EXPECT_TRUE(Parent() == Get<Cell>("Board/Cell_1")->transform());
  const float x = X();
  // The list ends with a stop followed by a start, the very sequence that sets a paused lion
  // walking again; for a fed lion each event must leave the position and the eating animation
  // alone.
  for (const char* e : {EventName::CharactorStartMove, EventName::OnSwap,
                        EventName::CharactorStopMove, EventName::CharactorStartMove}) {
    Dispatch(e);
    world->RunFor(0.2);
    EXPECT_FALSE(l->_moving) << e;
    EXPECT_FLOAT_EQ(X(), x) << e;
    EXPECT_EQ(Animation(), "eat (loop)") << e;
  }
}

TEST_F(TrapLion_, WalkingLionTurnsAtEveryObstacleAndDiesOnALivingTrap) {
  LoadLevelWith(LionLevel(0, false) + ", " + Tagged("Wall", "Obstacle", 20) + ", " +
                Tagged("Fence", "Obstacle", 30, R"({"type": "Trap"})") + ", " +
                Tagged("Bones", "Untagged", 40, R"({"type": "Trap"})"));
  TrapLion* l = lion();
  // The turn depends on the lion having been woken, so a contact while it sleeps leaves the
  // direction at 1.
  l->OnCollisionEnter2D(Bump2D(Obj("Wall")));  // asleep: no turn
  EXPECT_EQ(l->dir, 1);

  // The flags are set by hand because the meat is inactive in this level, so a swap would not wake
  // the lion.
  l->_moved = l->_moving = true;
  Obj("Bones")->GetComponent<Trap>()->SetDied(true);
  // Wall turns it on both contacts, -1 and then 1, so unlike `MoveTrap` the lion does not remember
  // its last obstacle. Bones has no obstacle tag and its trap is already dead, so nothing happens.
  // Fence is an obstacle with a living trap, so one contact both turns the lion to -1 and kills
  // its own trap.
  const struct {
    const char* other;
    int dir;
    bool lionDied;
  } steps[] = {{"Wall", -1, false}, {"Wall", 1, false}, {"Bones", 1, false}, {"Fence", -1, true}};
  for (auto& s : steps) {
    l->OnCollisionEnter2D(Bump2D(Obj(s.other)));
    EXPECT_EQ(l->dir, s.dir) << s.other;
    EXPECT_FLOAT_EQ(l->transform()->localScale().x, 1.5f * float(s.dir)) << s.other;
    EXPECT_EQ(l->_thisTrap->Died(), s.lionDied) << s.other;
  }
  EXPECT_TRUE(l->_moving);  // nothing stops it
  world->RunFor(0.1);
  EXPECT_TRUE(Played("LionLose"));

  // Once the level is decided contacts no longer turn it: the wall would otherwise bring the
  // direction back to 1.
  gc().DoLose(true);
  l->OnCollisionEnter2D(Bump2D(Obj("Wall")));
  EXPECT_EQ(l->dir, -1);
}

// ---- Meat ----

using Meat_ = TrapsFixture;

TEST_F(Meat_, BobsATenthUpAndBackUnlessToldToStayStill) {
  LoadLevelWith(R"({"name": "Bait", "transform": {"position": [0, 1, 0]},
                    "components": [{"type": "Meat"}]},
                   {"name": "Still", "transform": {"position": [0, 1, 0]},
                    "components": [{"type": "Meat", "fields": {"_ignoreIdleAnim": true}}]})");
  // Both start at a height of 1 and differ only in the ignore flag, so the second is the control
  // for the first.
  Transform* bait = Obj("Bait")->transform();
  Transform* still = Obj("Still")->transform();
  // Both extremes begin at the resting height, so the checks below show that the motion only
  // rises: it peaks at 1 + 0.1 and does not dip below where it started.
  float low = 1, high = 1;
  for (int frame = 0; frame < 90; ++frame) {
    world->Frame();
    low = std::min(low, bait->localPosition().y);
    high = std::max(high, bait->localPosition().y);
    EXPECT_FLOAT_EQ(still->localPosition().y, 1);
  }
  EXPECT_FLOAT_EQ(low, 1);
  EXPECT_NEAR(high, 1.1f, 5e-3);  // sampled once a frame
}

}  // namespace moving_traps_cases
}  // namespace
}  // namespace tickle::test
