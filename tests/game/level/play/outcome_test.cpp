// The win and lose sequences: once only, their timings, the dragged cell, the speech bubble.
#include "tests/game/level/play/level_fixture.h"

namespace tickle::test {
namespace {

using Outcome = LevelFixture;

TEST_F(Outcome, WinAndLoseRunOnceAndCallBackAfterTheirDelays) {
  Load(1);
  int won = 0, lost = 0;
  level->Win(Callback<>([&] { ++won; }));
  level->Win(Callback<>([&] { ++won; }));
  Wait(1.45);
  EXPECT_EQ(won, 0);
  Wait(0.1);
  EXPECT_EQ(won, 1);
  EXPECT_FALSE(Hero().IsMove());

  Load(1);
  level->Lose(Callback<>([&] { ++lost; }), false);
  level->Lose(Callback<>([&] { ++lost; }), true);
  Wait(0.95);
  EXPECT_EQ(lost, 0);
  Wait(0.1);
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(Count("outcome lose"), 1);
}

TEST_F(Outcome, ALossDuringADragPutsTheCellBackAndClearsEveryHighlight) {
  Load(2);
  WaitHeroClearOf(3, 4);
  Press(Centre(3));
  MoveTo(Centre(4));
  ASSERT_TRUE(level->IsMousePressed());
  ASSERT_TRUE(CellAt(4).highLightObj->activeSelf());  // the drop target under the finger
  GameController::instance->DoLose(false);
  EXPECT_FALSE(level->IsMousePressed());
  EXPECT_FALSE(level->currentCell);
  EXPECT_TRUE(NearlyEqual(CellAt(3).transform()->position(), CellAt(3).originalPos));
  for (auto& cell : level->board->cells)
    EXPECT_FALSE(cell->highLightObj->activeSelf()) << cell->gameObject()->name();
}

TEST_F(Outcome, TheSpeechBubbleAppearsAfterTheFirstFrameAndStaysHiddenWhenAsked) {
  Load(1);
  GameObject& talk = *level->talkObj;
  EXPECT_FALSE(talk.activeSelf());
  Wait(0.6);  // a frame, then the 0.5 s step
  EXPECT_TRUE(talk.activeSelf());
  level->ShowHideTalkObjAttackTrap();
  EXPECT_FALSE(talk.activeSelf());
  level->SetHideTalkObj(true);
  Wait(2.7);  // the 2 s return hides it instead of showing it
  EXPECT_FALSE(talk.activeSelf());
}

TEST_F(Outcome, ATrapFightJustBeforeAWinSkipsTheBubblesReturn) {
  Load(1);
  Wait(0.7);
  level->ShowHideTalkObjAttackTrap();
  GameController::instance->DoWin();
  Wait(2.5);
  EXPECT_FALSE(level->talkObj->activeSelf());
}

}  // namespace
}  // namespace tickle::test
