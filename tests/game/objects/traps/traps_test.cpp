// Traps: the attack effect, the treasure test, switches, bears and hazards, the pendulum swing,
// and the character's contact with living and dead traps.
#include "game/objects/traps.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/collision.h"
#include "engine/physics/collision2d.h"
#include "game/core/event_dispacher.h"
#include "game/level/charactor.h"
#include "game/objects/moving_traps.h"
#include "tests/game/objects/traps/traps_fixture.h"

namespace tickle::test {
namespace {

using Trap_ = TrapsFixture;

// Builds the contact by hand, so a test can call OnCollisionEnter2D directly without waiting for
// physics. Just the other object and its transform are filled in, and `other` must not be null
// because it is dereferenced here.
Collision2D Bump2D(GameObject* other) {
  Collision2D c;
  c.gameObject = other;
  c.transform = other->transform();
  return c;
}

// The 3D counterpart of Bump2D, for the character, whose handler takes a Collision; the bears take
// a Collision2D.
Collision Bump(GameObject* other) {
  Collision c;
  c.gameObject = other;
  c.transform = other->transform();
  return c;
}

// `name` becomes both the object's name and the Trap's id, so {"ref": "B"} in another trap's
// fields reaches the Trap on object B. `fields` is the inside of a JSON object and must not end in
// a comma. Traps sit at y 5, clear of the board cells at y 0.
std::string TrapObject(const std::string& name, const std::string& fields, float x = 0) {
  return R"({"name": ")" + name + R"(", "transform": {"position": [)" + std::to_string(x) +
         R"(, 5, 0]}, "components": [{"type": "Trap", "id": ")" + name + R"(", "fields": {)" +
         fields + "}}]}";
}

// Three traps cover the three outcomes: Spikes has an effect and a delay, Plain has neither, and
// Gone is switched off while it waits.
TEST_F(Trap_, AttackEffectWaitsItsDelayAndDiesWithTheTrapObject) {
  LoadLevelWith(TrapObject("Spikes", R"("DelayShowFxAttack": 0.5, "FxAttackTrap": {"ref": "fx"},
                                        "showHideAttackTrap": {"ref": "atk"})") +
                R"(, {"name": "Fx", "id": "fx", "active": false}, )" +
                ShowStep("atk", "AttackShown") + ", " +
                TrapObject("Plain", R"("showHideAttackTrap": {"ref": "plainAtk"})") + ", " +
                ShowStep("plainAtk", "PlainShown") + ", " +
                TrapObject("Gone", R"("DelayShowFxAttack": 0.5, "FxAttackTrap": {"ref": "goneFx"},
                                      "showHideAttackTrap": {"ref": "goneAtk"})") +
                R"(, {"name": "GoneFx", "id": "goneFx", "active": false}, )" +
                ShowStep("goneAtk", "GoneShown"));
  // The three calls come in the same frame, so the times below count from one moment for all of
  // them.
  Get<Trap>("Spikes")->ShowFxAttackTrap();
  Get<Trap>("Plain")->ShowFxAttackTrap();  // no effect object: the step still plays
  Get<Trap>("Gone")->ShowFxAttackTrap();
  Obj("Gone")->SetActive(false);  // the wait is hosted on the trap

  // 0.45 s is still short of the 0.5 s delay; the next 0.1 s brings the total to 0.55 s and passes
  // it.
  world->RunFor(0.45);
  EXPECT_FALSE(Obj("Fx")->activeSelf());
  EXPECT_FALSE(Played("AttackShown"));
  EXPECT_TRUE(Played("PlainShown"));
  world->RunFor(0.1);
  EXPECT_TRUE(Obj("Fx")->activeSelf());
  world->RunFor(0.05);
  EXPECT_TRUE(Played("AttackShown"));
  // By now 1.6 s have gone by, more than three times Gone's delay, so its effect is cancelled and
  // not merely late.
  world->RunFor(1);
  EXPECT_FALSE(Obj("GoneFx")->activeSelf());
  EXPECT_FALSE(Played("GoneShown"));
  EXPECT_FALSE(Get<Trap>("Spikes")->Died());  // the effect alone kills nothing
}

// Guards A and B list each other; Self lists itself; Lone lists nobody.
std::string Guards() {
  // The treasure steps are separate, so a test can tell which guard revealed its own. The text has
  // no comma at either end, which lets a caller append more objects after it.
  return TrapObject("A", R"("trapCollisionShowTreasues": [{"ref": "B"}],
                            "showHideTreasure": {"ref": "tA"})",
                    -1) +
         ", " +
         TrapObject("B", R"("trapCollisionShowTreasues": [{"ref": "A"}],
                            "showHideTreasure": {"ref": "tB"})",
                    1) +
         ", " +
         TrapObject("Self", R"("trapCollisionShowTreasues": [{"ref": "Self"}],
                               "showHideTreasure": {"ref": "tS"})",
                    3) +
         ", " + TrapObject("Lone", R"("showHideTreasure": {"ref": "tL"})", 5) + ", " +
         ShowStep("tA", "TreasureA") + ", " + ShowStep("tB", "TreasureB") + ", " +
         ShowStep("tS", "TreasureSelf") + ", " + ShowStep("tL", "TreasureLone");
}

// AttackTrap tests the other guards at the moment of the attack, so the order of the kills decides
// the result: A falls while B lives and reveals nothing, then B falls with A already dead and
// reveals its treasure.
TEST_F(Trap_, TreasureOpensOnlyForTheGuardKilledLast) {
  LoadLevelWith(Guards());
  Get<Trap>("Lone")->AttackTrap();
  Get<Trap>("Self")->AttackTrap();
  Get<Trap>("A")->AttackTrap();
  world->RunFor(0.1);
  EXPECT_FALSE(Played("TreasureLone"));  // an empty guard list never reveals
  EXPECT_FALSE(Played("TreasureSelf"));  // tested before it dies itself
  EXPECT_FALSE(Played("TreasureA"));     // B was still alive
  // Shows that the three attacks did take effect, so the missing treasures come from the guard
  // test and not from an ignored attack.
  for (const char* name : {"Lone", "Self", "A"}) {
    EXPECT_TRUE(Get<Trap>(name)->Died()) << name;
    EXPECT_TRUE(Get<Trap>(name)->Collected()) << name;
  }
  Get<Trap>("B")->AttackTrap();
  world->RunFor(0.1);
  EXPECT_TRUE(Played("TreasureB"));
  // B's death does not make A test its list again; A had its one chance when it was attacked.
  EXPECT_FALSE(Played("TreasureA"));
}

// A bear's kill sets the died flag without going through the steps of AttackTrap, so B is neither
// collected nor tested for its treasure. A's later test still sees B as dead.
TEST_F(Trap_, GuardKilledByABearCountsAsDeadButRevealsNothingItself) {
  LoadLevelWith(Guards() + R"(, {"name": "Bear", "transform": {"position": [20, 5, 0]},
      "components": [{"type": "TrapBear", "fields": {"_trap": {"ref": "BearTrap"},
                                                     "_showHideLose": {"ref": "bearHit"}}}],
      "children": [{"name": "Jaws", "components": [{"type": "Trap", "id": "BearTrap"}]}]}, )" +
                ShowStep("bearHit", "BearHit"));
  // The bear stands at x 20 and B at x 1, so they never meet by themselves; this call is the whole
  // contact.
  Get<TrapBear>("Bear")->OnCollisionEnter2D(Bump2D(Obj("B")));
  world->RunFor(0.1);
  EXPECT_TRUE(Get<Trap>("B")->Died());
  EXPECT_FALSE(Get<Trap>("B")->Collected());
  EXPECT_FALSE(Played("TreasureA"));
  EXPECT_FALSE(Played("TreasureB"));
  // A's list holds just B, which the bear has killed, so this attack passes the test and reveals
  // A's treasure.
  Get<Trap>("A")->AttackTrap();
  world->RunFor(0.1);
  EXPECT_TRUE(Played("TreasureA"));
}

TEST_F(Trap_, AttackOnTheTrapAHintWaitsForAdvancesTheHint) {
  LoadLevelWith(TrapObject("Troll", "") +
                    R"(, {"name": "Hint0", "components": [{"type": "Hint", "id": "h0",
                          "fields": {"itemCollect": {"ref": "Troll"}}}]},
                     {"name": "Hint1", "components": [{"type": "Hint", "id": "h1"}]})",
                R"("hints": [{"ref": "h0"}, {"ref": "h1"}], )");
  // The hint is shown before the attack, so h0, which waits for Troll, is the current one when
  // Troll is attacked.
  level().ShowHint();
  Get<Trap>("Troll")->AttackTrap();
  // Steps count from 0, so 1 means that h0 is finished and h1 is current.
  EXPECT_EQ(level().CurrentHintStep(), 1);
}

// The character's side: a dead trap is harmless, a living one kills the unarmed character.
TEST_F(Trap_, CharactorTouchingADeadTrapNeitherDiesNorReportsIt) {
  LoadLevelWith(R"({"name": "Hero", "id": "hero", "components": [{"type": "Charactor"}]}, )" +
                    TrapObject("Dead", R"("showHideLose": {"ref": "deadLose"})") + ", " +
                    ShowStep("deadLose", "DeadLose") + ", " +
                    TrapObject("Alive", R"("showHideLose": {"ref": "aliveLose"})") + ", " +
                    ShowStep("aliveLose", "AliveLose"),
                R"("charactor": {"ref": "hero"}, )");
  // The hero is declared beside the board, not inside it. The path shows that it has been moved
  // under Board by the end of the level's first frame.
  Charactor* hero = Get<Charactor>("Board/Hero");
  ASSERT_NE(hero, nullptr);
  // Makes sure that the character is in its moving state, so the harmless contact below cannot be
  // put down to a hero that had already stopped.
  ASSERT_TRUE(hero->isMove);
  // Marks the trap dead directly, without an attack and its side effects.
  Get<Trap>("Dead")->SetDied(true);
  hero->OnCollisionEnter(Bump(Obj("Dead")));
  world->RunFor(0.1);
  EXPECT_EQ(Count("event", "name", "OnTrapDied"), 0);
  EXPECT_FALSE(Played("DeadLose"));
  EXPECT_FALSE(level().isLose);

  hero->OnCollisionEnter(Bump(Obj("Alive")));
  // The event and the trap's death are checked before another frame runs, so both must happen
  // inside the contact handler. The lose step needs a little time to play and is checked
  // afterwards.
  EXPECT_EQ(Count("event", "name", "OnTrapDied"), 1);
  EXPECT_TRUE(Get<Trap>("Alive")->Died());
  world->RunFor(0.1);
  EXPECT_TRUE(Played("AliveLose"));
  EXPECT_TRUE(level().isLose);
}

// Both h0 and h1 wait for the same switch, so a second contact that got through would push the
// hint step to 2 as well as repeat the sound.
TEST_F(Trap_, SwitchWalkedIntoTwiceFiresOnce) {
  LoadLevelWith(R"({"name": "Switch", "transform": {"position": [0, 5, 0]}, "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true}},
        {"type": "TrapSwitch", "id": "sw", "fields": {"objShows": [{"ref": "door"}],
                                                      "objHides": [{"ref": "wall"}]}}]},
      {"name": "Door", "id": "door", "active": false}, {"name": "Wall", "id": "wall"},
      {"name": "Hint0", "components": [{"type": "Hint", "id": "h0",
                                         "fields": {"itemCollect": {"ref": "sw"}}}]},
      {"name": "Hint1", "components": [{"type": "Hint", "id": "h1",
                                         "fields": {"itemCollect": {"ref": "sw"}}}]},
      {"name": "Hint2", "components": [{"type": "Hint", "id": "h2"}]})",
                R"("hints": [{"ref": "h0"}, {"ref": "h1"}, {"ref": "h2"}], )");
  level().ShowHint();
  TrapSwitch* sw = Get<TrapSwitch>("Switch");
  // Collision() is called three times: twice within one frame and once after it. Disabling the
  // collider would not stop these direct calls, so the switch itself has to remember that it has
  // fired.
  sw->Collision();
  sw->Collision();  // a second contact delivered in the same step
  world->Frame();
  sw->Collision();
  EXPECT_EQ(Count("sound", "clip", "switchTrapCollision"), 1);
  EXPECT_EQ(level().CurrentHintStep(), 1);
  EXPECT_TRUE(Obj("Door")->activeSelf());
  EXPECT_FALSE(Obj("Wall")->activeSelf());
  EXPECT_FALSE(Obj("Switch")->GetComponent<Collider>()->enabled());
  // The level data gives the switch no `_collider`, so it must have found the one on its own
  // object.
  EXPECT_EQ(sw->_collider.get(), Obj("Switch")->GetComponent<Collider>());
  EXPECT_FALSE(sw->Collected());
}

// ---- Bears and hazards ----

std::string Bear(const std::string& name, float x) {
  // Every id is built from `name`: "Bear" gives the TrapBear "Bear", its own trap "BearTrap" on
  // the child Jaws, and the step "BearHit". Two bears can therefore share a level without their
  // references clashing.
  return R"({"name": ")" + name + R"(", "transform": {"position": [)" + std::to_string(x) +
         R"(, 10, 0]}, "components": [{"type": "BoxCollider2D"},
          {"type": "TrapBear", "id": ")" +
         name + R"(", "fields": {"_trap": {"ref": ")" + name +
         R"(Trap"}, "_showHideLose": {"ref": ")" + name + R"(Hit"}}}],
          "children": [{"name": "Jaws", "components": [{"type": "Trap", "id": ")" +
         name + R"(Trap"}]}]}, )" + ShowStep(name + "Hit", name + "Hit");
}

TEST_F(Trap_, BearKillsALivingTrapOnlyWhileTheLevelIsUndecided) {
  LoadLevelWith(Bear("Bear", 20) + ", " + TrapObject("Spikes", "") + ", " +
                    TrapObject("Corpse", "") + ", " + TrapObject("Late", "") +
                    R"(, {"name": "Hint0", "components": [{"type": "Hint", "id": "h0",
                      "fields": {"itemCollect": {"ref": "Bear"}}}]},
                     {"name": "Hint1", "components": [{"type": "Hint", "id": "h1"}]})",
                R"("hints": [{"ref": "h0"}, {"ref": "h1"}], )");
  level().ShowHint();
  TrapBear* bear = Get<TrapBear>("Bear");
  Get<Trap>("Corpse")->SetDied(true);
  bear->OnCollisionEnter2D(Bump2D(Obj("Corpse")));  // a dead trap is ignored
  EXPECT_FALSE(bear->Collected());
  // The bear's own trap is still alive, so touching a corpse has not used the bear up.
  EXPECT_FALSE(bear->_trap->Died());

  // One contact has four results at once: the victim dies, the bear's own trap dies, the bear
  // counts as collected, and the hint that waits for it advances.
  bear->OnCollisionEnter2D(Bump2D(Obj("Spikes")));
  EXPECT_TRUE(Get<Trap>("Spikes")->Died());
  EXPECT_TRUE(bear->_trap->Died());
  EXPECT_TRUE(bear->Collected());
  EXPECT_EQ(level().CurrentHintStep(), 1);
  world->RunFor(0.1);
  EXPECT_TRUE(Played("BearHit"));
  EXPECT_FALSE(level().isLose);  // no loss follows

  // The level has to be lost before the last contact, because that contact is meant to find the
  // outcome decided.
  gc().DoLose(true);
  ASSERT_TRUE(level().isLose);
  bear->OnCollisionEnter2D(Bump2D(Obj("Late")));
  EXPECT_FALSE(Get<Trap>("Late")->Died());
}

TEST_F(Trap_, HazardRemovesOneBearAndIsThenUsedUp) {
  LoadLevelWith(Bear("First", 20) + ", " + Bear("Second", 30) +
                R"(, {"name": "Hazard", "transform": {"position": [40, 10, 0]}, "components": [
                     {"type": "BoxCollider2D", "fields": {"isTrigger": true}},
                     {"type": "MoveTrapLose"}]})");
  // The same collider is handed to both bears, so the second one meets a hazard that the first has
  // already used up.
  Collider2D* hazardCollider = Obj("Hazard")->GetComponent<Collider2D>();
  TrapBear* first = Get<TrapBear>("First");
  first->OnTriggerEnter2D(hazardCollider);
  EXPECT_TRUE(Get<MoveTrapLose>("Hazard")->Died());
  EXPECT_TRUE(first->_trap->Died());
  // A trigger does not push other bodies, so the bear stops blocking them at once, although its
  // object stays active a little longer.
  EXPECT_TRUE(Obj("First")->GetComponent<Collider2D>()->isTrigger);
  EXPECT_FALSE(first->Collected());
  // The bear is still active after 0.05 s and gone after 0.15 s, which places its removal between
  // the two.
  world->RunFor(0.05);
  EXPECT_TRUE(Obj("First")->activeSelf());
  world->RunFor(0.1);
  EXPECT_FALSE(Obj("First")->activeSelf());
  EXPECT_FALSE(Played("FirstHit"));  // no show/hide step for a hazard

  TrapBear* second = Get<TrapBear>("Second");
  second->OnTriggerEnter2D(hazardCollider);
  // 0.2 s is longer than the first bear took to vanish, so a delayed removal would show here.
  world->RunFor(0.2);
  EXPECT_TRUE(Obj("Second")->activeSelf());
  EXPECT_FALSE(second->_trap->Died());
  EXPECT_FALSE(Obj("Second")->GetComponent<Collider2D>()->isTrigger);
}

// ---- Pendulum ----

TEST_F(Trap_, PendulumSwingsFromItsStartToFiftyDegreesAndBackWhateverHappens) {
  // The start angle of -50 is set in the level data. One way takes two seconds, so the checks at
  // 1, 2, 3 and 4 s expect 0, 50, 0 and -50 degrees.
  LoadLevelWith(
      R"({"name": "Pendulum", "transform": {"position": [0, 5, 0], "rotation": [0, 0, -50]},
                    "components": [{"type": "PendulumTrap"}]})");
  Transform* t = Obj("Pendulum")->transform();
  auto angle = [t] {
    // Euler angles come back as 0 to 360, so -50 reads as 310; taking off 360 restores the sign.
    float z = t->eulerAngles().z;
    return z > 180 ? z - 360 : z;
  };
  // The level's first frame started the swing; each check is one second further.
  world->RunFor(1.0);
  // The tolerance leaves room for the swing being sampled at whole frames.
  EXPECT_NEAR(angle(), 0, 1.5);
  // The stop event and the died flag both arrive in the middle of a swing, and the later angles
  // show that neither disturbs it.
  EventDispacher<>::Dispatch(EventName::CharactorStopMove);
  Get<PendulumTrap>("Pendulum")->SetDied(true);  // a dead pendulum keeps swinging
  world->RunFor(1.0);
  EXPECT_NEAR(angle(), 50, 1.5);
  world->RunFor(1.0);
  EXPECT_NEAR(angle(), 0, 1.5);
  world->RunFor(1.0);
  EXPECT_NEAR(angle(), -50, 1.5);
  // After a full round trip the tween is still running, so the swing repeats instead of ending at
  // its start.
  EXPECT_TRUE(Get<PendulumTrap>("Pendulum")->tween.IsActive());
  // `t`, and with it `angle`, points into the destroyed object from here on and must not be used
  // again.
  world->DestroyImmediate(Obj("Pendulum"));
  world->RunFor(0.5);  // the swing went with its object
}

}  // namespace
}  // namespace tickle::test
