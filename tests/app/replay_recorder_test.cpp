// The replay file: the start-up state it writes, same-frame calls (pointer, wheel, keys) on one
// line, its bound of an hour, and files it cannot write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_context.h"
#include "app/replay_recorder.h"
#include "engine/core/log.h"
#include "engine/io/preferences.h"

namespace tickle {
namespace {

namespace fs = std::filesystem;

// Each test gets a temporary folder of its own, removed afterwards, so no test can read a
// replay.txt left by another.
class Recorder : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTemporaryDir("tickle-replay-recorder-test"); }
  void TearDown() override { fs::remove_all(dir_); }
  // Called after Finish, when the recording is over. A missing file reads as an empty string.
  std::string Text() const {
    std::stringstream s;
    s << std::ifstream(dir_ / "replay.txt").rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(Recorder, WritesTheStartUpStateThenEachFramesCalls) {
  Preferences prefs;
  prefs.SetInt("LevelStatusKey3", 2);
  prefs.SetFloat("Volume", 0.25f);
  prefs.SetString("Theme", "winter");
  // The space in this value and the path in the next account for the two "left out" lines expected
  // below.
  prefs.SetString("Greeting", "hello there");
  prefs.SetString("LastShare", "/home/player/.cache/share.png");
  ReplayRecorder r;
  std::string error;
  ASSERT_TRUE(r.Open(dir_ / "replay.txt", error)) << error;
  r.Begin(42, 540, 960, prefs);
  // Frames without a call fold into one wait: 2 / 60 = 0.033333 s.
  r.EndFrame();
  r.EndFrame();
  r.Press({10, 20.5f});
  // Of successive moves in a frame the last one stands, so 11 21 vanishes and 12 22 joins the
  // press.
  r.Move({11, 21});
  r.Move({12, 22});
  r.EndFrame();
  r.Release({12, 22});
  r.EndFrame();
  // Neighbouring wheel steps add up, -1 + -1 = -2. The move in between keeps the third step
  // separate, which preserves the order of the calls.
  r.Wheel({0, -1});
  r.Wheel({0, -1});
  r.Move({5, 6});
  r.Wheel({0, 1});
  r.Key(KeyAction::Next);
  r.Key(KeyAction::Submit);
  r.EndFrame();
  r.Key(KeyAction::Back);
  r.EndFrame();
  // Pause and resume get lines of their own, and their frame still counts as time: 1 / 60 =
  // 0.016667 s.
  r.Pause(true);
  r.Pause(false);
  r.EndFrame();
  EXPECT_EQ(r.Finish(), "");
  const std::string text = Text();
  // Skips the first line, whose wording is not pinned here.
  const std::string body = text.substr(text.find('\n') + 1);
  EXPECT_EQ(body,
            "seed 42\nscreen 540 960\n"
            "# a preference left out: its key or value does not fit a script word\n"
            "# a preference left out: its key or value does not fit a script word\n"
            "prefs set LevelStatusKey3 int 2\nprefs set Theme string winter\nprefs set Volume float 0.25\n"
            "start\nwait 0.033333\npress 10 20.5; move 12 22\nrelease 12 22\n"
            "wheel 0 -2; move 5 6; wheel 0 1; key tab; key enter\nkey back\npause\nresume\nwait 0.016667\n");
  // Searches the whole text, first line included, for the user name in the LastShare path.
  EXPECT_EQ(text.find("player"), std::string::npos);
}

TEST_F(Recorder, HoldsAnHourOfPlayAtMost) {
  LogCapture log;
  ReplayRecorder r;
  std::string error;
  ASSERT_TRUE(r.Open(dir_ / "replay.txt", error));
  r.Begin(1, 10, 10, Preferences());
  for (int64_t i = 0; i < ReplayRecorder::kMaxFrames + 60; ++i) {
    // Ten frames past the bound, so this press must leave no trace and the wait must stop at 3600
    // s.
    if (i == ReplayRecorder::kMaxFrames + 10) r.Press({1, 1});
    r.EndFrame();
  }
  // Reaching the bound is a warning, not an error.
  EXPECT_EQ(r.Finish(), "");
  const std::string text = Text();
  EXPECT_NE(text.find("\nstart\nwait 3600.000000\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("press"), std::string::npos) << text;
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "the replay holds an hour of play"));
}

TEST_F(Recorder, AFileItCannotWriteSaysSo) {
  ReplayRecorder r;
  std::string error;
  EXPECT_FALSE(r.Open(dir_ / "missing/replay.txt", error));
  EXPECT_NE(error.find("cannot write the replay \"" + (dir_ / "missing/replay.txt").string() + "\": "),
            std::string::npos)
      << error;
  ReplayRecorder full;
  // This Linux device opens normally but fails writes as if the disk were full, so the error can
  // surface only after Open.
  ASSERT_TRUE(full.Open("/dev/full", error));
  full.Begin(1, 10, 10, Preferences());
  full.EndFrame();
  EXPECT_NE(full.Finish().find("the replay \"/dev/full\" is incomplete: "), std::string::npos);
}

}  // namespace
}  // namespace tickle
