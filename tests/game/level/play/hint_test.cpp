// Hint steps follow the player: the right move advances, another swap dismisses, events wait.
#include "tests/game/level/play/level_fixture.h"

#include "engine/tween/tween.h"

namespace tickle::test {
namespace {

using Hints = LevelFixture;

TEST_F(Hints, TheTutorialHandLoopsBetweenItsCellsAndTheRightSwapEndsTheHint) {
  Load(1);  // a tutorial level: the first step shows by itself
  ASSERT_TRUE(WaitUntil([&] { return level->hintShowed; }, 0.5));
  Hint& step = *level->hints[0];
  GameObject& hand = *step.handObj;
  EXPECT_TRUE(hand.activeSelf());
  Wait(1.5);  // the 1.5 s move ends on the target cell
  EXPECT_LT(Vector3::Distance(hand.transform()->position(), step.targetCell->transform()->position()), 0.2f);
  Wait(1.05);  // then 1 s rest, and it jumps back to the first cell
  EXPECT_LT(Vector3::Distance(hand.transform()->position(), step.originalCell->transform()->position()), 0.3f);

  WaitHeroClearOf(1, 3);
  ASSERT_TRUE(DragCell(*world, CellAt(1), CellAt(3)));
  EXPECT_FALSE(level->hintShowed);
  EXPECT_EQ(level->CurrentHintStep(), 1);  // past the last step: the hint is done for good
  EXPECT_FALSE(hand.activeSelf());
  level->ShowHint();
  EXPECT_FALSE(level->hintShowed);
}

TEST_F(Hints, SwappingAnotherCellHidesTheHintForGood) {
  Load(2);
  ASSERT_TRUE(WaitUntil([&] { return level->hintShowed; }, 0.5));
  WaitHeroClearOf(3, 4);
  ASSERT_TRUE(DragCell(*world, CellAt(3), CellAt(4)));
  EXPECT_FALSE(level->hintShowed);
  EXPECT_EQ(level->CurrentHintStep(), 0);
  EXPECT_FALSE(level->hints[0]->handObj->activeSelf());
}

TEST_F(Hints, AnEventStepWaitsForItsOwnItemAndAWrongOneOnlyHidesIt) {
  Load(4);  // step 0 swaps the key up, step 1 waits for the key, step 2 swaps
  level->ShowHint();
  ASSERT_TRUE(level->hintShowed);
  level->NextHintStep(nullptr);  // the swap of step 0
  ASSERT_EQ(level->CurrentHintStep(), 1);
  CollectItem* other = CellAt(3).gameObject()->GetComponentInChildren<CollectItem>();
  ASSERT_NE(other, nullptr);
  level->NextHintStep(nullptr);  // a swap hides an event step but does not complete it
  EXPECT_EQ(level->CurrentHintStep(), 1);
  EXPECT_FALSE(level->hints[1]->gameObject()->activeSelf());
  // A wrong item hides the step while the hint stays at the same index.
  GameObject* stray = world->CreateGameObject("stray");
  CollectItem* wrong = stray->AddComponent<CollectItem>();
  level->NextHintStep(wrong);
  EXPECT_TRUE(level->hintShowed);
  EXPECT_EQ(level->CurrentHintStep(), 1);
  EXPECT_FALSE(level->hints[1]->gameObject()->activeSelf());
  level->NextHintStep(other);  // the key: on to step 2
  EXPECT_EQ(level->CurrentHintStep(), 2);
  EXPECT_TRUE(level->hints[2]->gameObject()->activeSelf());
}

}  // namespace
}  // namespace tickle::test
