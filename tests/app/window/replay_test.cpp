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

namespace tickle {
namespace {

namespace fs = std::filesystem;

// The records that tell what the game did: log lines differ between the window (renderer, sound
// device) and a headless run, and the preferences a replay sets before its start are its own.
std::vector<std::string> GameRecords(const fs::path& trace) {
  std::vector<std::string> records;
  std::ifstream in(trace);
  bool started = false;
  for (std::string line; std::getline(in, line);) {
    started = started || line.find(R"("kind":"screen")") != std::string::npos;
    if (started && line.find(R"("kind":"log")") == std::string::npos) records.push_back(line);
  }
  return records;
}

std::string Text(const fs::path& file) {
  std::stringstream s;
  s << std::ifstream(file).rdbuf();
  return s.str();
}

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* before = std::getenv("SDL_VIDEODRIVER");
    savedDriver_ = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    dir_ = MakeTemporaryDir("tickle-replay-test");
  }
  void TearDown() override {
    if (savedDriver_)
      setenv("SDL_VIDEODRIVER", savedDriver_->c_str(), 1);
    else
      unsetenv("SDL_VIDEODRIVER");
    fs::remove_all(dir_);
  }

  // Pushes a left-button mouse event at engine screen pixel `p` (y up) in window points (y down).
  static void Push(Uint32 type, Vector2 p) {
    SDL_Event e{};
    e.type = type;
    const int x = int(p.x), y = Screen::height() - 1 - int(p.y);
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
  }

  std::optional<std::string> savedDriver_;
  fs::path dir_;
};

TEST_F(Replay, ARecordedWindowSessionReplaysToTheSameTrace) {
  const fs::path replay = dir_ / "replay.txt", windowTrace = dir_ / "window.jsonl";
  {
    AppOptions o;
    o.assets = fs::path(TICKLE_SOURCE_DIR) / "assets";
    o.dataDir = dir_ / "data";
    o.headless = false;
    o.replayClock = true;
    o.seed = 7;
    ReplayRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(replay, error)) << error;
    AppContext app(o);
    ASSERT_TRUE(app.ok());
    std::FILE* out = std::fopen(windowTrace.c_str(), "w");
    ASSERT_NE(out, nullptr);
    TraceWriter trace(out, app.world());
    // The first launch opens level 1: its top right cell goes onto the bottom left one, with a
    // press and a move in one frame, then a press and a release in one frame on the empty sky.
    Vector2 from, to;
    WindowOptions w;
    w.recorder = &recorder;
    w.beforeEvents = [&](int64_t frame) {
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
      } else if (frame == 480) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    };
    EXPECT_EQ(RunWindow(app, w), 0);
    EXPECT_EQ(trace.Finish(), 0);
    std::fclose(out);
  }

  const std::string script = Text(replay);
  for (const char* line : {"\nseed 7\n", "\nscreen 540 960\n", "\nstart\n", "\nwait 1.000000\n", "; move ",
                           "\nrelease "})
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
}

}  // namespace
}  // namespace tickle
