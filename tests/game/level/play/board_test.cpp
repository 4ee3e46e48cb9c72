// The press / drag / release loop, swaps and cell picking, on shipped levels.
#include "tests/game/level/play/level_fixture.h"

#include "engine/core/log.h"
#include "game/level/input_manager.h"

namespace tickle::test {
namespace {

using Board_ = LevelFixture;

TEST_F(Board_, ASwapExchangesRestingPlacesAndAnnouncesItOnce) {
  Load(2);
  WaitHeroClearOf(1, 4);
  Vector3 a = CellAt(1).originalPos, b = CellAt(4).originalPos;
  ASSERT_TRUE(DragCell(*world, CellAt(1), CellAt(4)));
  EXPECT_TRUE(NearlyEqual(CellAt(1).transform()->position(), b));
  EXPECT_TRUE(NearlyEqual(CellAt(4).transform()->position(), a));
  EXPECT_TRUE(NearlyEqual(CellAt(1).originalPos, b));
  EXPECT_TRUE(level->Swaped());
  EXPECT_EQ(Count("event OnSwap"), 1);
  EXPECT_EQ(Count("sound tapToCell effect"), 1);
  EXPECT_TRUE(Hero().IsMove());
}

TEST_F(Board_, DraggedCellFollowsThePointerInFrontAndOnlyTheUnlockedCellBelowLightsUp) {
  Load(4);
  WaitHeroClearOf(3, 4);
  Press(Centre(3));
  ASSERT_TRUE(level->IsMousePressed());
  EXPECT_FALSE(Hero().IsMove());  // the world holds still while a cell is held
  MoveTo(Centre(4));
  EXPECT_NEAR(CellAt(3).transform()->position().z, -1.5f, 1e-4);
  EXPECT_NEAR(CellAt(3).transform()->position().x, CellAt(4).originalPos.x, 1e-3);
  EXPECT_TRUE(CellAt(4).highLightObj->activeSelf());
  EXPECT_FALSE(CellAt(0).highLightObj->activeSelf());
  MoveTo(Centre(5));  // the locked goal cell: no light
  EXPECT_FALSE(CellAt(5).highLightObj->activeSelf());
  EXPECT_FALSE(CellAt(4).highLightObj->activeSelf());
  Release(Centre(5));  // dropped on a locked cell: back to its place
  EXPECT_TRUE(NearlyEqual(CellAt(3).transform()->position(), CellAt(3).originalPos));
  EXPECT_TRUE(Hero().IsMove());
  EXPECT_EQ(Count("event OnSwap"), 0);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(CellAt(i).highLightObj->activeSelf()) << i;
}

TEST_F(Board_, PressingALockedCellOrNothingStartsNoDrag) {
  Load(4);
  Press(Centre(5));
  EXPECT_FALSE(level->IsMousePressed());
  EXPECT_TRUE(Hero().IsMove());
  Release(Centre(5));
  Press({1, 1});  // the screen's corner: no cell
  EXPECT_FALSE(level->IsMousePressed());
}

TEST_F(Board_, ReleaseOverEmptySpaceSnapsBack) {
  Load(2);
  WaitHeroClearOf(1, 4);
  Press(Centre(1));
  MoveTo({5, 5});
  Release({5, 5});
  EXPECT_TRUE(NearlyEqual(CellAt(1).transform()->position(), CellAt(1).originalPos));
  EXPECT_EQ(Count("event OnStartMove"), 2);  // first frame, then the release
}

TEST_F(Board_, TheCharacterRidesInTheCellItStandsIn) {
  Load(2);
  // Stand the hero in cell 0 and drag that very cell onto cell 3 below.
  ASSERT_TRUE(WaitUntil([&] { return CellAt(0).Distance() < 1.0f; }, 5));
  ASSERT_TRUE(DragCell(*world, CellAt(0), CellAt(3)));
  Wait(0.05);
  EXPECT_LT(Hero().transform()->position().y, 0.0f);  // now in the bottom row
  EXPECT_NEAR(Hero().transform()->position().z, 0.0f, 1e-4);
}

TEST_F(Board_, BlockLevelIgnoresPresses) {
  Load(2);
  level->SetBlockLevel(true);
  Press(Centre(1));
  EXPECT_FALSE(level->IsMousePressed());
}

TEST_F(Board_, FloorCellsAreWithinATenthOfTheLowest) {
  Load(2);
  Board& board = *level->board;
  EXPECT_TRUE(board.IsFloorCell(&CellAt(4)));
  EXPECT_FALSE(board.IsFloorCell(&CellAt(1)));
  Vector3 p = CellAt(3).transform()->position();
  CellAt(4).transform()->SetPosition({p.x + 4, p.y + 0.1f, 0});
  EXPECT_TRUE(board.IsFloorCell(&CellAt(4)));
  CellAt(4).transform()->SetPosition({p.x + 4, p.y + 0.11f, 0});
  EXPECT_FALSE(board.IsFloorCell(&CellAt(4)));
}

TEST_F(Board_, SwapOfCellsOutsideTheBoardIsRefusedWithItsLine) {
  Load(2);
  GameObject* stray = world->CreateGameObject("stray");
  Cell* a = stray->AddComponent<Cell>();
  Cell* b = stray->AddComponent<Cell>();
  LogCapture log;
  level->board->Swap(a, b);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Nothing cell in board ?"));
  EXPECT_EQ(Count("event OnSwap"), 0);
}

TEST_F(Board_, SwipesNeedMoreThanTheThresholdWithinTheFirstMoments) {
  Load(2);
  InputManager& input = *level->inputManager;
  int right = 0, up = 0;
  input.OnSwipeRight.push_back([&] { ++right; });
  input.OnSwipeUp.push_back([&] { ++up; });
  level->SetBlockLevel(true);  // pointer only: no cell drag
  Press({100, 100});
  MoveTo({110, 100});  // 10 px: no swipe
  EXPECT_EQ(right, 0);
  MoveTo({121, 111});  // 11 px right and up
  EXPECT_EQ(right, 1);
  EXPECT_EQ(up, 1);
  Wait(0.35);
  MoveTo({200, 100});  // too late
  EXPECT_EQ(right, 1);
}

}  // namespace
}  // namespace tickle::test
