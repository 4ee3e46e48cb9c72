// The screens inside the play scene: the level list's items and cell views, and the dimming
// panel's fades.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui/list_level.h"
#include "tests/game/core/game_fixture.h"

namespace tickle::test {
namespace {

// The tests run the play scene through the UI controller and check what reaches the scene objects:
// names, sprites, active flags and alpha. Game time moves only through world->RunFor, so a fade or
// a change of screen can be looked at halfway and again after its end. Level numbers come in two
// forms here: the stored records and row names count from 0, the cells' IDs from 1.
class Screens : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Stored before StartGame so that the game already finds it while starting.
    Preferences::Main().SetInt("FirstOpenKey", 0);
    StartGame();
  }
  UIController& ui() { return *UIController::instance; }
  ListLevel& list() { return *ui().listLevel; }
};

TEST_F(Screens, TheListIsSeventeenRowsOfThreeAndAFooterAllOneHeight) {
  list().OnOpen(true, false);
  RecyclingScroller& s = *list().scrollerView();
  // Fifty levels in rows of three need 17 rows, which leaves one spare slot; the footer is the
  // 18th cell.
  ASSERT_EQ(s.NumberOfCells(), 18);
  for (int i = 0; i < 18; ++i) EXPECT_FLOAT_EQ(list().GetCellViewSize(s, i), 305);
  EXPECT_TRUE(dynamic_cast<const FooterData*>(list().data().back().get()));
  // The index counts from 0 and idRow from 1, so the last row is data 16 with idRow 17.
  EXPECT_EQ(dynamic_cast<const RowData*>(list().data()[16].get())->idRow, 17);
  EXPECT_EQ(s.activeCellViews().front()->gameObject()->name(), "Cell 0 to 2");

  s.JumpToDataIndex(17, 1, 1);  // the very end: the last row and the footer
  const auto& views = s.activeCellViews();
  EXPECT_EQ(views.back()->gameObject()->name(), "[Cross Ads]");
  auto* last = dynamic_cast<LevelRowCellView*>(views[views.size() - 2].get());
  ASSERT_NE(last, nullptr);
  // Row 16 begins at 16 * 3 = 48, the zero-based number of level 49.
  EXPECT_EQ(last->gameObject()->name(), "Cell 48 to 50");
  // Levels 49 and 50, then a hidden 51 that takes no taps.
  EXPECT_EQ(last->rowCellViews[0]->ID, 49);
  EXPECT_EQ(last->rowCellViews[1]->ID, 50);
  EXPECT_EQ(last->rowCellViews[1]->levelText->text(), "50");
  EXPECT_TRUE(last->rowCellViews[1]->container->activeSelf());
  EXPECT_FALSE(last->rowCellViews[2]->container->activeSelf());
  EXPECT_FALSE(last->rowCellViews[2]->button->interactable());
}

TEST_F(Screens, ALevelButtonShowsItsRecordFullyResetWhenReused) {
  struct Case {
    int stored;  // -1: nothing stored
    const char* face;
    bool open, padlock;
  };
  // Only 3 and 2 open a level. 1, 0, a missing record and the out-of-range 9 all give the locked
  // face. The open rows come first, so the reused cell has to regain its padlock and lose its
  // taps.
  const Case cases[] = {
      {3, "Sprites/level_pass", true, false},     {2, "Sprites/level_progress", true, false},
      {1, "Sprites/level_locked", false, true},   {-1, "Sprites/level_locked", false, true},
      {9, "Sprites/level_locked", false, true},   {0, "Sprites/level_locked", false, true},
  };
  list().OnOpen(true, false);
  // The second row's first cell is level 4, whose record is LevelStatusKey3.
  LevelCellView* cell = dynamic_cast<LevelRowCellView*>(list().scrollerView()->activeCellViews()[1].get())->rowCellViews[0].get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Deleting first leaves the -1 row with really nothing stored, not the value of the row
    // before.
    Preferences::Main().DeleteKey("LevelStatusKey3");
    if (c.stored >= 0) Preferences::Main().SetInt("LevelStatusKey3", c.stored);
    gc().levels[3] = LevelData(3);  // the record reads the store again
    cell->SetData(nullptr, 4);
    EXPECT_EQ(cell->bgImage->sprite(), c.face);
    EXPECT_EQ(cell->button->interactable(), c.open);
    EXPECT_EQ(cell->lockObj->activeSelf(), c.padlock);
    EXPECT_EQ(cell->gameObject()->name(), "LevelCell_4");
  }
  // The last row stored 0; a read that wrote back a corrected status would have replaced it.
  EXPECT_EQ(Preferences::Main().GetInt("LevelStatusKey3", -1), 0) << "reading never writes";
}

TEST_F(Screens, TheDimmingPanelFadesInAndOutOverItsTimes) {
  Image* panel = ui().panelPopup.get();
  ASSERT_NE(panel, nullptr);
  struct Case {
    void (UIController::*fadeIn)();
    float target, seconds;
  };
  const Case cases[] = {{&UIController::FadeInPanel, 190.0f / 255.0f, 0.2f},
                        {&UIController::FadeInPanelForLoading, 150.0f / 255.0f, 0.1f}};
  for (const Case& c : cases) {
    (ui().*c.fadeIn)();
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    // The fade is linear, so half the time gives half the target: about 0.37 of 0.745 for the
    // first case. The tolerance absorbs whole-frame steps.
    world->RunFor(c.seconds / 2);
    EXPECT_NEAR(panel->alpha(), c.target / 2, 0.05f);
    // Runs past the end of the fade, after which the alpha must rest exactly on the target.
    world->RunFor(c.seconds);
    EXPECT_FLOAT_EQ(panel->alpha(), c.target);
    ui().FadeOutPanel();
    // Fading out takes 0.2 seconds after either fade-in. Halfway the panel must still be active,
    // as it is switched off only at the end.
    world->RunFor(0.1);
    EXPECT_NEAR(panel->alpha(), c.target / 2, 0.05f);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    world->RunFor(0.15);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_GT(panel->alpha(), 0) << "the last alpha written is just above 0";
  }
}

// OnBack returns true when the UI has used the press and false when the app should quit, so a
// press during a transition must still return true.
TEST_F(Screens, BackLeavesTheListAndTheLevelAndQuitsFromTheMenu) {
  EXPECT_FALSE(ui().OnBack()) << "on the main menu back quits";
  ui().OnClickSelectLevel();
  EXPECT_TRUE(ui().OnBack()) << "during the fade back is taken and ignored";
  world->RunFor(1.0);
  ASSERT_TRUE(list().showing);
  EXPECT_TRUE(ui().OnBack());
  world->RunFor(1.0);
  EXPECT_FALSE(list().showing);
  EXPECT_TRUE(ui().menuObj->activeSelf());
  // From a playing level: the HUD's way back to the list.
  ui().HideMainMenu();
  ui().gamePlay->OnOpen();
  gc().LoadLevel(2);
  EXPECT_TRUE(ui().OnBack());
  world->RunFor(1.0);
  EXPECT_TRUE(list().showing);
  // Going back to the list also unloads the level being played.
  EXPECT_EQ(GameController::CurrentLevel(), nullptr);
  EXPECT_EQ(ui().currentState, UIController::State::None);
}

}  // namespace
}  // namespace tickle::test
