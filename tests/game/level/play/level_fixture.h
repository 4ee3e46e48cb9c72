// A shipped level loaded in the real play scene (headless, fixed clock), with the trace collected
// and helpers to drive the pointer like a player.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/level_driver.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/preferences.h"
#include "engine/io/resources.h"
#include "engine/physics/rigidbody.h"
#include "engine/view/camera.h"
#include "engine/view/screen.h"
#include "game/core/event_dispacher.h"
#include "game/core/game_controller.h"
#include "game/level/board.h"
#include "game/level/cell.h"
#include "game/level/charactor.h"
#include "game/level/collect_item.h"
#include "game/level/hint.h"
#include "game/level/level.h"
#include "game/ui/ui_controller.h"

namespace tickle::test {

// Builds a fresh world with the play scene for each test, past the main menu, and tears it down
// afterwards. A test calls Load first, since the cell, hero and pointer helpers reach through the
// level it sets. Time advances only when a helper runs frames, which keeps runs repeatable.
// Meanwhile a trace sink turns what the game reports into text lines that Count looks up.
class LevelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::UnloadAll();
    Resources::SetRoot(std::filesystem::path(TICKLE_SOURCE_DIR) / "assets");
    Preferences::Main().DeleteAll();
    Preferences::Main().SetInt("FirstOpenKey", 0);
    // A record is its kind followed by its string fields, joined by spaces, as in "sound tapToCell
    // effect". Fields of other types are dropped, so numbers never show up in a line.
    sink_ = Trace::AddSink([this](std::string_view kind, const std::vector<TraceField>& fields) {
      std::string line(kind);
      for (auto& f : fields)
        if (auto* s = std::get_if<std::string>(&f.value)) line += " " + *s;
      records.push_back(line);
    });
    world = std::make_unique<World>();
    world->SetFixedClock(true);
    ASSERT_NE(Resources::Instantiate("Scenes/Play"), nullptr);
    world->Frame();
    UIController::instance->HideMainMenu();
    UIController::instance->gamePlay->OnOpen();
  }
  void TearDown() override {
    // The world goes first, while the sink is still registered, so traces written during its
    // destruction still land in a live fixture. The sink holds this fixture's address and must be
    // gone before the fixture is.
    world.reset();
    Trace::RemoveSink(sink_);
    Resources::UnloadAll();
    Preferences::Main().DeleteAll();
  }

  Level& Load(int n) {
    GameController::instance->LoadLevel(n);
    // Borrowed from the controller, which owns the level; take cells and the hero afresh after
    // another Load. The records are not cleared here, so counts add up over several loads in one
    // test.
    level = GameController::instance->currentLevel.get();
    EXPECT_NE(level, nullptr) << "level " << n;
    world->Frame();  // the level's first frame
    return *level;
  }
  Cell& CellAt(int i) { return *level->board->cells[size_t(i)]; }
  Charactor& Hero() { return *level->charactor; }
  void Wait(double seconds) { world->RunFor(seconds); }
  /// Runs frames until `done` or `seconds` pass.
  template <class F>
  bool WaitUntil(F done, double seconds) {
    // Seconds are turned into frames at 60 a second: 0.5 allows 30 frames. The condition is tested
    // before each frame and once more after the last.
    for (int i = 0; i < int(seconds * 60); ++i) {
      if (done()) return true;
      world->Frame();
    }
    return done();
  }
  /// Waits until the character is well away from both cells, as a player would before a move.
  void WaitHeroClearOf(int a, int b) {
    // A failed ASSERT leaves only this helper; the calling test carries on unless it checks for
    // fatal failures.
    ASSERT_TRUE(WaitUntil([&] { return CellAt(a).Distance() > 2.5f && CellAt(b).Distance() > 2.5f; }, 10));
  }
  Vector2 Centre(int i) { return *CellScreenCentre(CellAt(i)); }
  void Press(Vector2 p) {
    // The frame that follows lets the game handle the press before the helper returns, so a test
    // can check its effect at once.
    world->input().Press(p);
    world->Frame();
  }
  void MoveTo(Vector2 p) {
    world->input().Move(p);
    world->Frame();
  }
  void Release(Vector2 p) {
    world->input().Release(p);
    world->Frame();
  }
  int Count(const std::string& line) const {
    int n = 0;
    // The whole line has to match: "event OnSwap" does not count a record with a further string
    // field.
    for (auto& r : records) n += r == line;
    return n;
  }

  std::unique_ptr<World> world;
  Level* level = nullptr;
  std::vector<std::string> records;

 private:
  int sink_ = 0;
};

}  // namespace tickle::test
