// The game controller: level loading, progress records, outcomes and screen adaptation.
#include "tests/game/core/game_fixture.h"

#include "engine/io/template.h"
#include "engine/view/camera.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "game/core/section_settings.h"

namespace tickle::test {
namespace {

using GameController_ = GameFixture;

// Drives the controller of a running play scene: a test prepares stored progress and level files,
// calls StartGame, loads levels and decides outcomes, then lets world time pass. Results are read
// from the controller's fields, the stored progress, the loaded resources and the collected trace
// records. Stored progress and extra files have to be in place before StartGame, and the
// controller can be reached only after it. Many effects come later than the call that causes them,
// such as a tutorial hint after 0.25 s or the win popup after 1.5 s, so the waits are chosen to
// end just before or just after those moments.
TEST_F(GameController_, LevelNumbersAreClampedIntoOneToFifty) {
  StartGame();  // first launch: level 1 loads by itself
  const std::pair<int, int> cases[] = {{0, 1}, {-3, 1}, {51, 50}, {3, 3}, {50, 50}};
  for (auto [asked, loaded] : cases) {
    gc().LoadLevel(asked);
    EXPECT_EQ(gc().currentLevelID, loaded) << "asked " << asked;
    ASSERT_TRUE(gc().currentLevel);
    EXPECT_EQ(gc().currentLevelRoot->transform()->parent(), gc().levelParent.get());
  }
  EXPECT_EQ(gc().levelParent->childCount(), 1);  // the old level is always gone first
}

TEST_F(GameController_, TutorialLevelsHideTheHintButtonAndShowTheFirstHintAfterAQuarterSecond) {
  StartGame();
  world->RunFor(0.5);  // the first launch's own level 1 and its hint
  UIController* ui = UIController::instance;
  gc().LoadLevel(2);
  EXPECT_FALSE(ui->hintObj->activeSelf());
  // Taken after the first launch's hint is over, so that further hint records can come only from
  // the levels loaded below.
  int hintsBefore = Count("hint");
  // 0.2 s is short of the quarter second; with the next 0.1 s the level is 0.3 s old and its hint
  // has shown.
  world->RunFor(0.2);
  EXPECT_EQ(Count("hint"), hintsBefore);
  world->RunFor(0.1);
  EXPECT_EQ(Count("hint"), hintsBefore + 1);

  gc().LoadLevel(3);
  EXPECT_TRUE(ui->hintObj->activeSelf());
  // Twice the hint delay passes on level 3 and the count does not move, as this level shows no
  // hint by itself.
  world->RunFor(0.5);
  EXPECT_EQ(Count("hint"), hintsBefore + 1);
  EXPECT_TRUE(ui->skipObj->activeSelf());
  // The level number is padded to two digits in the event name.
  EXPECT_EQ(Count("analytics", "name", "LevelLoaded_03"), 1);
}

TEST_F(GameController_, TheQuarterSecondHintShowsOnlyOnTheLevelInstanceItWasMeantFor) {
  // The first launch loads level 1 by itself; another load follows within 0.25 s. Only a
  // tutorial level shows a hint then, and only its own, a quarter second after its own load.
  const std::pair<int, bool> cases[] = {{4, false}, {3, false}, {1, true}, {2, true}};
  for (auto [next, ownHint] : cases) {
    SCOPED_TRACE("then level " + std::to_string(next));
    // Each round is a first launch of its own, so preferences and records are emptied. The old
    // world is destroyed first, because assigning the new one directly would build it while the
    // old one was still alive.
    world.reset();
    Preferences::Main().DeleteAll();
    records.clear();
    world = std::make_unique<World>();
    world->SetFixedClock(true);
    StartGame();
    // The second load comes 0.1 s after the first. After 0.2 s more the first level's delay is
    // over (0.3 s) but the second's is not (0.2 s); another 0.1 s takes the second to 0.3 s as
    // well.
    world->RunFor(0.1);
    gc().LoadLevel(next);
    world->RunFor(0.2);  // the first level's quarter second has passed
    EXPECT_EQ(Count("hint"), 0);
    EXPECT_FALSE(gc().currentLevel->hintShowed);
    world->RunFor(0.1);
    EXPECT_EQ(Count("hint", "action", "show"), ownHint ? 1 : 0);
    EXPECT_EQ(gc().currentLevel->hintShowed, ownHint);
  }
}

TEST_F(GameController_, FirstLaunchAndWinningRecordsProgressOnlyForTheFurthestLevel) {
  StartGame();
  // The list is zero-based: levels[0] is level 1.
  EXPECT_EQ(gc().levels[0].State(), LevelState::Unlock);
  EXPECT_EQ(gc().levels[1].State(), LevelState::Lock);
  EXPECT_EQ(SectionSettings::LastLevel(), 1);
  EXPECT_EQ(SectionSettings::CurrentLevel(), 1);
  EXPECT_FALSE(SectionSettings::FirstOpen());

  gc().LoadLevel(1);
  gc().DoWin();
  world->RunFor(1.6);  // the level calls back after 1.5 s: the win popup records progress
  EXPECT_EQ(gc().levels[0].State(), LevelState::Pass);
  EXPECT_EQ(gc().levels[1].State(), LevelState::Unlock);
  EXPECT_EQ(SectionSettings::LastLevel(), 2);
  EXPECT_EQ(SectionSettings::CurrentLevel(), 2);
  EXPECT_EQ(Count("screen", "name", "WinPopup"), 1);

  gc().LoadLevel(1);  // replaying an earlier level changes no state
  gc().DoWin();
  world->RunFor(1.6);
  EXPECT_EQ(SectionSettings::LastLevel(), 2);
  EXPECT_EQ(SectionSettings::CurrentLevel(), 2);
  // Level 3 would be unlocked here if the second win of level 1 had counted as a win of the
  // furthest level.
  EXPECT_EQ(gc().levels[2].State(), LevelState::Lock);
}

TEST_F(GameController_, WinningTheLastLevelKeepsItAtFifty) {
  // Fills the gap between the fixture's levels 1 to 4 and 50. With files missing, the highest
  // level would be 4 and progress could not stand at 50.
  for (int n = 5; n < 50; ++n) WriteFile("Levels/Level_" + std::to_string(n) + ".json", kLevelTemplate);
  Preferences::Main().SetInt("LastLevelKey", 50);
  Preferences::Main().SetInt("CurrentLevelKey", 50);
  // Marks the game as opened before, so StartGame does not treat this as a first launch and the
  // progress stored above is kept.
  Preferences::Main().SetInt("FirstOpenKey", 0);
  StartGame();
  gc().LoadLevel(50);
  gc().DoWin();
  world->RunFor(1.6);
  EXPECT_EQ(gc().levels[49].State(), LevelState::Pass);
  // There is no level 51 to unlock or move to, so both the stored level and the current one stay
  // at 50.
  EXPECT_EQ(SectionSettings::LastLevel(), 50);
  EXPECT_EQ(gc().currentLevelID, 50);
}

// Levels 1 to 4 are present (and 50): level 4 is then the last one and progress never moves past
// it, while LoadLevel still clamps to 50.
TEST_F(GameController_, WhileLevelsAreMissingProgressStopsAtTheLastUnbrokenOne) {
  Preferences::Main().SetInt("LastLevelKey", 3);
  Preferences::Main().SetInt("CurrentLevelKey", 3);
  Preferences::Main().SetInt("FirstOpenKey", 0);
  StartGame();
  // The run of existing files ends at 4; the file of level 50 lies beyond the gap and does not
  // count.
  EXPECT_EQ(gc().HighestLevel(), 4);
  // From 3 the step leads to 4. From 4 it leads nowhere, and taking it a second time changes
  // nothing more.
  for (int won : {3, 4, 4}) {
    SCOPED_TRACE(won);
    gc().LoadLevel(won);
    gc().NextLevelData();
    EXPECT_EQ(gc().currentLevelID, 4);
    EXPECT_EQ(SectionSettings::CurrentLevel(), 4);
    EXPECT_EQ(SectionSettings::LastLevel(), 4);
  }
  EXPECT_EQ(gc().levels[3].State(), LevelState::Pass);
  EXPECT_EQ(gc().levels[4].State(), LevelState::Lock);
  EXPECT_TRUE(gc().IsLastLevel(4));
  gc().LoadLevel(51);
  EXPECT_EQ(gc().currentLevelID, 50);
}

TEST_F(GameController_, InterstitialIsAskedAfterOutcomesAboveLevelThree) {
  StartGame();
  struct Case {
    int level;
    bool win;
    int requests;
  };
  // Winning level 3 asks for one ad and losing it asks for none, while losing level 4 asks for
  // one.
  const Case cases[] = {{3, true, 1}, {3, false, 0}, {4, false, 1}};
  for (const Case& k : cases) {
    // Records pile up over the loop, so only the difference belongs to this case.
    int before = Count("ad");
    gc().LoadLevel(k.level);
    if (k.win) gc().DoWin(); else gc().DoLose(false);
    world->RunFor(1.6);
    EXPECT_EQ(Count("ad") - before, k.requests) << "level " << k.level << (k.win ? " win" : " lose");
  }
}

TEST_F(GameController_, OutcomesAreDecidedOnlyOnce) {
  StartGame();
  gc().LoadLevel(3);
  gc().DoWin();
  gc().DoWin();
  // The first DoWin settles the level: neither a second win nor a loss adds an outcome record.
  gc().DoLose(true);
  world->RunFor(2);
  EXPECT_EQ(Count("outcome"), 1);
  EXPECT_EQ(gc().currentState, GameController::State::Menu);
  gc().DestroyLevel();
  gc().DoLose(false);  // no level: nothing
  EXPECT_EQ(Count("outcome"), 1);
}

TEST_F(GameController_, AMissingTemplateAbandonsTheLoadAfterRemovingTheOldLevel) {
  StartGame();
  gc().LoadLevel(3);
  // Capturing starts before the failing load so that its error is caught. Level 7 is not among the
  // fixture's files.
  LogCapture log;
  gc().LoadLevel(7);
  EXPECT_FALSE(gc().currentLevel);
  EXPECT_EQ(gc().levelParent->childCount(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Levels/Level_7.json"));
  // This file can be read, but its root has no Level. The load must leave no object behind under
  // levelParent.
  WriteFile("Levels/Level_8.json", R"({"format_version": 1, "root": {"name": "NoLevel"}})");
  gc().LoadLevel(8);
  EXPECT_FALSE(gc().currentLevel);
  EXPECT_EQ(gc().levelParent->childCount(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "has no Level component"));
}

TEST_F(GameController_, AReplayReadsNoFileAndWhatTheOldLevelAloneUsedIsUnloaded) {
  StartGame();
  // Resources are looked up by type and by a path without the ".json" ending.
  auto loaded = [](int n) {
    return Resources::IsLoaded(typeid(Template), "Levels/Level_" + std::to_string(n));
  };
  gc().LoadLevel(3);
  // The baseline is taken with level 3 loaded, so loading or reloading it again must not raise the
  // count.
  const uint64_t reads = Resources::FileReads();
  gc().LoadLevel(3);
  gc().ReloadLevel();
  EXPECT_EQ(Resources::FileReads(), reads);
  EXPECT_TRUE(loaded(3));
  EXPECT_EQ(gc().levelParent->childCount(), 1);

  gc().LoadLevel(4);
  // Level 4 costs one read. DestroyLevel then unloads its template, so loading it again costs a
  // second one, which gives reads + 2 at the end.
  EXPECT_EQ(Resources::FileReads(), reads + 1);
  EXPECT_FALSE(loaded(3));
  EXPECT_TRUE(loaded(4));
  gc().DestroyLevel();  // leaving play lets go of the level's template too
  EXPECT_FALSE(loaded(4));
  gc().LoadLevel(4);
  EXPECT_EQ(Resources::FileReads(), reads + 2);
}

TEST_F(GameController_, NarrowScreensGetTheNarrowLayoutAndMatchFactors) {
  struct Case {
    int width, height;
    float match;
    // Shifts from the positions in the scene: in the first case the button row goes to 60 + 50 =
    // 110 and the item bar to -230 - 30 = -260.
    float layoutDy, slotsDy;
  };
  // Width over height decides. 1080 / 2340 is below 0.5 and gets the shifts with match 0; exactly
  // 0.5 already belongs to the middle group with match 0.5; 0.75 gets match 1.
  const Case cases[] = {
      {1080, 2340, 0.0f, 50, -30},  // 0.46
      {1080, 1920, 0.5f, 0, 0},     // 0.56
      {1000, 2000, 0.5f, 0, 0},     // 0.50
      {1500, 2000, 1.0f, 0, 0},     // 0.75
  };
  for (const Case& k : cases) {
    // Ends the previous round and starts a fresh one by hand. The resolution has to be set after
    // this, since TearDown restores the default, and before StartGame, so that the scene starts on
    // the screen under test.
    TearDown();
    SetUp();
    Screen::SetResolution(k.width, k.height);
    StartGame();
    UIController* ui = UIController::instance;
    EXPECT_FLOAT_EQ(gc().canvasScaler->matchWidthOrHeight(), k.match) << k.width << "x" << k.height;
    // The play scene lays the button row out at y 60 and the item bar at y -230.
    auto* layout = ui->layoutGroup->GetComponent<RectTransform>();
    auto* slots = ui->gamePlay->collectItemParent->gameObject()->GetComponent<RectTransform>();
    EXPECT_NEAR(layout->anchoredPosition().y, 60 + k.layoutDy, 1e-3);
    EXPECT_NEAR(slots->anchoredPosition().y, -230 + k.slotsDy, 1e-3);
  }
}

TEST(GameControllerRound, ExactHalvesGoToTheEvenNeighbour) {
  // 0.125 and 0.375 are exact in binary, so these are true ties: 12.5 goes to 12 and 37.5 to 38.
  // 9/16 is no tie, as 56.25 simply rounds to 56.
  EXPECT_FLOAT_EQ(GameController::Round(0.125f, 2), 0.12f);
  EXPECT_FLOAT_EQ(GameController::Round(0.375f, 2), 0.38f);
  EXPECT_FLOAT_EQ(GameController::Round(2.5f, 0), 2.0f);
  EXPECT_FLOAT_EQ(GameController::Round(-2.5f, 0), -2.0f);
  EXPECT_FLOAT_EQ(GameController::Round(9.0f / 16.0f, 2), 0.56f);
}

}  // namespace
}  // namespace tickle::test
