// A window session recorded on SDL's dummy video driver (input pushed as SDL events) replays
// through `tickle sim` to the same trace and the same outcome.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/level_driver.h"
#include "app/replay_recorder.h"
#include "app/trace_writer.h"
#include "app/window_app.h"
#include "engine/view/screen.h"
#include "tests/app/shell_run.h"
#include "tests/app/window/dummy_video.h"
#include "tests/app/window/replay_support.h"

namespace tickle {
namespace {

namespace fs = std::filesystem;

class Replay : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTemporaryDir("tickle-replay-test"); }
  void TearDown() override { fs::remove_all(dir_); }

  // Pushes a left-button mouse event at engine screen pixel `p` (y up) of a window that is not
  // letterboxed.
  static void Push(Uint32 type, Vector2 p) {
    DummyVideo::PushMouse(type, {float(int(p.x)), float(Screen::height() - 1 - int(p.y))});
  }

  DummyVideo video_;
  fs::path dir_;
};

TEST_F(Replay, ARecordedWindowSessionReplaysToTheSameTrace) {
  const fs::path replay = dir_ / "replay.txt", windowTrace = dir_ / "window.jsonl";
  AppOptions o;
  o.assets = fs::path(TICKLE_SOURCE_DIR) / "assets";
  o.dataDir = dir_ / "data";
  o.seed = 7;
  {
    // The first launch opens level 1: its top right cell goes onto the bottom left one, with a
    // press and a move in one frame, then a press and a release in one frame on the empty sky;
    // then the keys and the wheel.
    Vector2 from, to;
    RecordWindowSession(o, replay, windowTrace, [&](int64_t frame) {
      if (frame == 60) {
        const Cell* a = BoardCell(1);
        const Cell* b = BoardCell(2);
        ASSERT_TRUE(a && b);
        from = *CellScreenCentre(*a);
        to = *CellScreenCentre(*b);
        Push(SDL_MOUSEBUTTONDOWN, from);
        Push(SDL_MOUSEMOTION, from + Vector2{0, -2});
      } else if (frame > 60 && frame < 73) {
        Push(SDL_MOUSEMOTION, from + (to - from) * (float(frame - 60) / 12.0f));
      } else if (frame == 73) {
        Push(SDL_MOUSEBUTTONUP, to);
      } else if (frame == 300) {
        Push(SDL_MOUSEBUTTONDOWN, {20, float(Screen::height() - 20)});
        Push(SDL_MOUSEBUTTONUP, {20, float(Screen::height() - 20)});
      } else if (frame == 480 || frame == 481 || frame == 600) {
        // Once the level is won: a button of the popup chosen and clicked, then back.
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = frame == 480 ? SDLK_TAB : frame == 481 ? SDLK_RETURN : SDLK_ESCAPE;
        SDL_PushEvent(&key);
      } else if (frame == 700 || frame == 701) {
        // The wheel over the middle of the screen, two notches towards the user in one frame.
        Push(SDL_MOUSEMOTION, {float(Screen::width() / 2), float(Screen::height() / 2)});
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.y = -1;
        SDL_PushEvent(&wheel);
        SDL_PushEvent(&wheel);
      } else if (frame == 800) {
        DummyVideo::PushQuit();
      }
    });
  }
  if (HasFatalFailure()) return;

  const std::string script = Text(replay);
  for (const char* line : {"\nseed 7\n", "\nscreen 540 960\n", "\nstart\n", "\nwait 1.000000\n", "; move ",
                           "\nrelease ", "\nkey tab\nkey enter\n", "\nkey back\n", "; wheel 0 -2\n"})
    EXPECT_NE(script.find(line), std::string::npos) << line << " missing from:\n" << script;
  EXPECT_EQ(script.find(dir_.string()), std::string::npos) << "the replay names a path:\n" << script;

  const fs::path replayTrace = dir_ / "replay.jsonl";
  ShellRun r = RunShell(std::string(TICKLE_BINARY_DIR) + "/app/tickle sim " + replay.string() + " --trace " +
                        replayTrace.string() + " 2>/dev/null");
  ASSERT_EQ(r.status, 0) << script;
  const std::vector<std::string> played = GameRecords(windowTrace), replayed = GameRecords(replayTrace);
  EXPECT_GT(played.size(), 30u);
  EXPECT_EQ(played, replayed);
  const std::string all = Text(replayTrace);
  EXPECT_NE(all.find(R"("kind":"outcome","result":"win","id":1)"), std::string::npos) << all;
  // The popup's first button (Next) chosen and clicked, back to the level list, the wheel in it.
  EXPECT_NE(all.find(R"("kind":"level","action":"load","id":2)"), std::string::npos) << all;
  EXPECT_NE(all.find(R"("kind":"list","first":1)"), std::string::npos) << all;
}

// `tickle sim --window` shows a script's run in a window and plays it exactly as headless: the
// frames are the same, only the picture goes to the window.
TEST_F(Replay, AScriptShownInAWindowPlaysAsItDoesHeadless) {
  DummyVideo video;
  const fs::path script = dir_ / "level1.txt";
  std::ofstream(script) << "prefs set FirstOpenKey int 0\nload 2\nwait 0.3\ndrag 1 4\nuntil win 10\nuntil popup 3\n"
                             "wait 0.5\ntap NextButton\nwait 1\n";
  const std::string tickle = std::string(TICKLE_BINARY_DIR) + "/app/tickle ";
  ShellRun headless = RunShell(tickle + "sim " + script.string() + " --trace " + (dir_ / "headless.jsonl").string() + " 2>/dev/null");
  ShellRun shown = RunShell(tickle + "--size 360x640 sim " + script.string() + " --window --trace " +
                            (dir_ / "shown.jsonl").string() + " 2>/dev/null");
  ASSERT_EQ(headless.status, 0);
  ASSERT_EQ(shown.status, 0);
  const std::vector<std::string> played = GameRecords(dir_ / "headless.jsonl");
  EXPECT_EQ(played, GameRecords(dir_ / "shown.jsonl"));
  EXPECT_NE(Text(dir_ / "shown.jsonl").find(R"("kind":"outcome","result":"win","id":2)"), std::string::npos);
}

}  // namespace
}  // namespace tickle
