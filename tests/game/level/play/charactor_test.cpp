// The character: walking, turning at obstacles, and the contacts that decide a level.
#include "tests/game/level/play/level_fixture.h"

#include "engine/core/log.h"
#include "engine/physics/collision.h"
#include "game/objects/traps.h"

namespace tickle::test {
namespace {

class Charactor_ : public LevelFixture {
 protected:
  // Level 5 with its walled cell swapped down: the hero walks straight into the troll, unarmed.
  void LoadTheTrollUnarmed() {
    Load(5);
    level->board->Swap(&CellAt(1), &CellAt(5));
  }
};

Collision Touch(GameObject* other) {
  Collision c;
  c.gameObject = other;
  c.transform = other->transform();
  return c;
}

TEST_F(Charactor_, WalksAtFourUnitsASecondFacingItsDirection) {
  Load(1);
  Wait(0.5);
  Rigidbody& body = *Hero()._rigidbody;
  EXPECT_NEAR(body.velocity().x, 4.0f * float(Hero().direction), 0.1f);
  EXPECT_GT(Hero().transform()->localScale().x * float(Hero().direction), 0);
  EXPECT_NEAR(Hero().transform()->position().z, 0, 1e-4);
  EXPECT_EQ(Hero().transform()->parent(), level->board->transform());
}

TEST_F(Charactor_, AnObstacleTurnsItOnceAndNotWithinAFifthOfASecondOfAStart) {
  Load(1);
  GameObject* wallA = world->CreateGameObject("A");
  GameObject* wallB = world->CreateGameObject("B");
  wallA->SetTag("Obstacle");
  wallB->SetTag("Obstacle");
  Wait(0.1);
  int dir = Hero().direction;
  Hero().OnCollisionStay(Touch(wallA));  // under 0.2 s since the start: no turn
  EXPECT_EQ(Hero().direction, dir);
  Wait(0.2);
  Hero().OnCollisionStay(Touch(wallA));
  EXPECT_EQ(Hero().direction, -dir);
  Hero().OnCollisionStay(Touch(wallA));  // the same obstacle again: no second turn
  EXPECT_EQ(Hero().direction, -dir);
  Hero().OnCollisionStay(Touch(wallB));
  EXPECT_EQ(Hero().direction, dir);
  GameObject* plain = world->CreateGameObject("plain");
  Hero().OnCollisionStay(Touch(plain));  // untagged: nothing
  EXPECT_EQ(Hero().direction, dir);
}

TEST_F(Charactor_, TheWallItLastTurnedAtTurnsItAgainOnceASwapMovedItOrTheWall) {
  // Which cell holds the wall, and which cells are swapped: the wall may turn it again only when
  // the swap carried the wall (or the character, which rides its cell while the swap is made).
  struct Case {
    int wallCell, swapA, swapB;
    bool turnsAgain;
  };
  for (const Case& k : {Case{1, 1, 2, true}, Case{1, 2, 3, false}}) {
    SCOPED_TRACE(testing::Message() << "wall in cell " << k.wallCell << ", swap " << k.swapA << "<>" << k.swapB);
    Load(1);
    GameObject* wall = world->CreateGameObject("Wall");
    wall->SetTag("Obstacle");
    wall->transform()->SetParent(CellAt(k.wallCell).transform(), false);
    Wait(0.3);
    const int dir = Hero().direction;
    Hero().OnCollisionStay(Touch(wall));
    ASSERT_EQ(Hero().direction, -dir);
    level->board->Swap(&CellAt(k.swapA), &CellAt(k.swapB));
    Wait(0.3);
    Hero().OnCollisionStay(Touch(wall));
    EXPECT_EQ(Hero().direction, k.turnsAgain ? dir : -dir);
  }
}

TEST_F(Charactor_, AKilledCharacterStopsAtOnceCollectsNothingAndNeverWalksAgain) {
  LoadTheTrollUnarmed();
  Trap* trap = CellAt(2).transform()->Find("Troll/Lethal")->gameObject()->GetComponent<Trap>();
  ASSERT_TRUE(WaitUntil([&] { return trap->Died(); }, 10));
  const Vector3 at = Hero().transform()->position();
  EXPECT_FALSE(Hero().IsMove());
  const int starts = Count("event OnStartMove");
  Hero().StartMove();  // a release or a popped balloon
  Wait(0.5);
  EXPECT_FALSE(Hero().IsMove());
  EXPECT_EQ(Count("event OnStartMove"), starts);
  EXPECT_NEAR(Hero().transform()->position().x, at.x, 0.01f);
  CollectItem* feather = level->collectItems.empty() ? nullptr : level->collectItems[0].get();
  ASSERT_NE(feather, nullptr);
  feather->OnCollisionEnter(Touch(Hero().gameObject()));
  EXPECT_FALSE(feather->Collected());
  ASSERT_TRUE(WaitUntil([&] { return level->isLose; }, 3));
  EXPECT_FALSE(level->isWin);
}

TEST_F(Charactor_, ATrapsLoseStepShowsItsAttackAndTheHerosLosePose) {
  LoadTheTrollUnarmed();
  Trap* trap = CellAt(2).transform()->Find("Troll/Lethal")->gameObject()->GetComponent<Trap>();
  ASSERT_TRUE(WaitUntil([&] { return trap->Died(); }, 10));
  GameObject* attack = CellAt(2).transform()->Find("Troll/Fx")->gameObject();
  GameObject* sad = Hero().transform()->Find("EmojiSad")->gameObject();
  EXPECT_FALSE(attack->activeSelf());
  ASSERT_TRUE(WaitUntil([&] { return attack->activeSelf(); }, 0.5));
  ASSERT_TRUE(WaitUntil([&] { return sad->activeSelf(); }, 1));
}

TEST_F(Charactor_, ABalloonCarryingTheCharacterOffTheBoardLoses) {
  Load(8);
  level->board->Swap(&CellAt(3), &CellAt(5));  // nothing above the balloon: it rises
  ASSERT_TRUE(WaitUntil([&] { return level->isLose; }, 20));
  EXPECT_EQ(Count("outcome lose"), 1);
  EXPECT_LT(Hero().transform()->position().y, 2 + 3 * 2.0f + 0.5f);
}

TEST_F(Charactor_, TheGoalWithAnItemMissingLosesByDefault) {
  Load(3);
  LogCapture quiet;
  GameObject* goal = nullptr;
  for (auto& c : level->board->cells)
    if (Transform* t = c->transform()->Find("Ogre")) goal = t->gameObject();
  ASSERT_NE(goal, nullptr);
  Hero().OnCollisionEnter(Touch(goal));
  EXPECT_TRUE(level->isLose);
  EXPECT_EQ(Count("outcome lose"), 1);
  EXPECT_FALSE(Hero().IsMove());
}

TEST_F(Charactor_, AnEmptyItemListWinsAtTheGoal) {
  Load(1);
  ASSERT_TRUE(level->collectItems.empty());
  EXPECT_TRUE(level->CollectAllItem());
  Transform* goal = CellAt(3).transform()->Find("Ogre");
  ASSERT_NE(goal, nullptr);
  Hero().OnCollisionEnter(Touch(goal->gameObject()));
  EXPECT_TRUE(level->isWin);
  Hero().OnCollisionEnter(Touch(goal->gameObject()));  // decided: ignored
  EXPECT_EQ(Count("outcome win"), 1);
}

TEST_F(Charactor_, AnUnarmedTouchOfATrapKillsOnceThenLosesAfterTheChoreography) {
  LoadTheTrollUnarmed();
  Trap* trap = CellAt(2).transform()->Find("Troll/Lethal")->gameObject()->GetComponent<Trap>();
  ASSERT_NE(trap, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return trap->Died(); }, 10));  // it walks into the troll
  EXPECT_EQ(Count("event OnTrapDied"), 1);
  EXPECT_FALSE(level->isLose);  // the trap's lose step runs first
  ASSERT_TRUE(WaitUntil([&] { return level->isLose; }, 3));
  Hero().OnCollisionEnter(Touch(trap->gameObject()));
  EXPECT_EQ(Count("event OnTrapDied"), 1);
}

TEST_F(Charactor_, AnArmedTouchFightsTheTrapAndWalksOn) {
  Load(5);
  WaitHeroClearOf(1, 4);
  ASSERT_TRUE(DragCell(*world, CellAt(1), CellAt(4)));
  Trap* trap = CellAt(2).transform()->Find("Troll/Lethal")->gameObject()->GetComponent<Trap>();
  ASSERT_TRUE(WaitUntil([&] { return !Hero().IsMove(); }, 10));  // the fight halts it
  EXPECT_FALSE(trap->Died());
  ASSERT_TRUE(WaitUntil([&] { return trap->Died(); }, 1.0));  // after the 0.6 s attack clip
  EXPECT_TRUE(Hero().IsMove());
  EXPECT_TRUE(trap->Collected());
  EXPECT_EQ(Count("event OnTrapDied"), 0);
  EXPECT_EQ(Count("sound attackTroll effect"), 1);
  ASSERT_TRUE(WaitUntil([&] { return level->isWin; }, 5));
}

// Level 5 (loaded) with the feather brought next to the hero: it picks it up, walks on into the
// troll and the fight begins.
class TrollFight : public LevelFixture {
 protected:
  void StartTheFight() {
    troll = CellAt(2).transform()->Find("Troll/Lethal")->gameObject()->GetComponent<Trap>();
    ASSERT_NE(troll, nullptr);
    WaitHeroClearOf(1, 4);
    ASSERT_TRUE(DragCell(*world, CellAt(1), CellAt(4)));
    ASSERT_TRUE(WaitUntil([&] { return Count("sound attackTroll effect") == 1; }, 10));
    ASSERT_FALSE(troll->Died());
  }
  Trap* troll = nullptr;
};

TEST_F(TrollFight, AHeldCellHoldsTheHeroPastTheFightUntilTheRelease) {
  Load(5);
  ASSERT_NO_FATAL_FAILURE(StartTheFight());
  Press(Centre(3));  // during the tickle, and kept held
  ASSERT_TRUE(level->IsMousePressed());
  Wait(4);  // the fight is long over, and the goal is a few steps away
  EXPECT_TRUE(troll->Died());
  EXPECT_FALSE(Hero().IsMove());
  EXPECT_TRUE(Hero()._rigidbody->isKinematic);
  EXPECT_FALSE(level->isWin);
  Release(Centre(3));
  EXPECT_TRUE(Hero().IsMove());
  EXPECT_TRUE(WaitUntil([&] { return level->isWin; }, 5));
}

TEST_F(TrollFight, ATapDuringTheFightStartsNoSecondFight) {
  Load(5);
  level->ShowHint();
  // A step after the troll's that the troll completes too: a second fight would pass it.
  GameObject* extra = world->CreateGameObject("Hint_2", level->hints[1]->transform()->parent());
  extra->AddComponent<Hint>()->itemCollect = level->hints[1]->itemCollect;
  level->hints.push_back(extra->GetComponent<Hint>());
  LogCapture log;
  ASSERT_NO_FATAL_FAILURE(StartTheFight());
  ASSERT_EQ(level->CurrentHintStep(), 1);
  Press(Centre(3));
  Release(Centre(3));
  ASSERT_TRUE(WaitUntil([&] { return level->isWin; }, 10));
  int attacks = 0;
  for (auto& line : log.Lines()) attacks += line.msg == "Attack Trap";
  EXPECT_EQ(attacks, 1);
  EXPECT_EQ(Count("sound attackTroll effect"), 1);
  EXPECT_EQ(level->CurrentHintStep(), 2);
}

TEST_F(Charactor_, AnAttackItemStopsItUntilTheNextRelease) {
  Load(3);
  CollectItem* feather = CellAt(4).gameObject()->GetComponentInChildren<CollectItem>();
  ASSERT_NE(feather, nullptr);
  feather->attackItem = true;
  WaitHeroClearOf(1, 4);
  ASSERT_TRUE(DragCell(*world, CellAt(1), CellAt(4)));
  ASSERT_TRUE(WaitUntil([&] { return feather->Collected(); }, 5));
  Wait(0.5);
  EXPECT_FALSE(Hero().IsMove());
  Press(Centre(5));
  Release(Centre(5));  // a release without a swap sets it walking again
  EXPECT_TRUE(Hero().IsMove());
}

TEST_F(Charactor_, ItemsIgnoreAStandingCharacterAndAnythingElse) {
  Load(3);
  CollectItem* feather = CellAt(4).gameObject()->GetComponentInChildren<CollectItem>();
  Hero().Idle(false);
  feather->OnCollisionEnter(Touch(Hero().gameObject()));
  EXPECT_FALSE(feather->Collected());
  Hero().StartMove();
  feather->OnCollisionEnter(Touch(CellAt(0).gameObject()));
  EXPECT_FALSE(feather->Collected());
  feather->OnCollisionEnter(Touch(Hero().gameObject()));
  feather->OnCollisionEnter(Touch(Hero().gameObject()));  // twice in one step: once
  EXPECT_TRUE(feather->Collected());
  EXPECT_EQ(Count("event OnItemCollected"), 1);
  EXPECT_FALSE(feather->gameObject()->activeSelf());
}

TEST_F(Charactor_, AGrowingItemAndATurnCloseTogetherLeaveItBigAndFacingItsWay) {
  // Seconds from the collection to the turn: the turn may come while it grows, or just before.
  for (double turnAfter : {0.05, 0.0, -0.05}) {
    SCOPED_TRACE("turn " + std::to_string(turnAfter) + " s after the collection");
    Load(1);
    Wait(0.3);  // past the start's fifth of a second, so a wall turns it
    GameObject* wall = world->CreateGameObject("wall");
    wall->SetTag("Obstacle");
    CollectItem* mushroom = world->CreateGameObject("mushroom")->AddComponent<CollectItem>();
    mushroom->_scaleCharactorCollected = true;
    if (turnAfter < 0) {
      Hero().OnCollisionStay(Touch(wall));
      Wait(-turnAfter);
    }
    Hero().CollectItem(mushroom);
    if (turnAfter >= 0) {
      Wait(turnAfter);
      Hero().OnCollisionStay(Touch(wall));
    }
    Wait(0.3);
    const Vector3 scale = Hero().transform()->localScale();
    EXPECT_GT(scale.x * float(Hero().direction), 0) << "facing backwards";
    EXPECT_NEAR(std::fabs(scale.x), 1.3f, 1e-3);
    EXPECT_NEAR(scale.y, 1.3f, 1e-3);
  }
}

TEST_F(Charactor_, CollectingTheKeyUnlocksItsCell) {
  Load(4);
  ASSERT_TRUE(CellAt(5).isLock);
  Wait(3);
  ASSERT_TRUE(CellAt(5).isLock);  // the key is out of reach until a swap brings it up
  WaitHeroClearOf(1, 3);
  ASSERT_TRUE(DragCell(*world, CellAt(3), CellAt(1)));
  ASSERT_TRUE(WaitUntil([&] { return !CellAt(5).isLock; }, 5));
  EXPECT_FALSE(CellAt(5).transform()->Find("Lock")->gameObject()->activeSelf());
}

}  // namespace
}  // namespace tickle::test
