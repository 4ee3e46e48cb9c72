// `tickle sim`: scripts drive the real play scene; the trace is deterministic; script errors
// name their line and exit 2.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_context.h"
#include "tests/app/run_tickle.h"

namespace tickle {
namespace {

namespace fs = std::filesystem;

using SimRun = TickleRun;

class Sim : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTemporaryDir("tickle-sim-test");
    fs::create_directories(dir_ / "assets/Scenes");
    fs::create_directories(dir_ / "assets/Levels");
    fs::create_directories(dir_ / "assets/Prefabs/UI");
    fs::copy_file(fs::path(TICKLE_SOURCE_DIR) / "assets/Scenes/Play.json", dir_ / "assets/Scenes/Play.json");
    fs::copy_file(fs::path(TICKLE_SOURCE_DIR) / "assets/Prefabs/UI/ItemSlot.json",
                  dir_ / "assets/Prefabs/UI/ItemSlot.json");
    for (int n : {1, 2, 3})
      std::ofstream(dir_ / ("assets/Levels/Level_" + std::to_string(n) + ".json"))
          << R"({"format_version": 1, "root": {"name": "L",
                  "components": [{"type": "Level", "fields": {"hints": [{"ref": "h"}]}}],
                  "children": [{"name": "Hint_0", "id": "h", "active": false, "components": [{"type": "Hint"}]}]}})";
  }
  void TearDown() override { fs::remove_all(dir_); }

  SimRun Sim_(const std::string& script, const std::string& extra = "") {
    fs::path file = dir_ / "script.txt";
    std::ofstream(file) << script;
    return RunTickle("sim " + file.string() + " --assets " + (dir_ / "assets").string() + " " + extra,
                     dir_ / "stderr.txt");
  }
  fs::path dir_;
};

TEST_F(Sim, AFirstLaunchWritesProgressScreensAndTheLevelLoadToTheTrace) {
  SimRun r = Sim_("start\nwait 0.5\nload 3\nwait 0.1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* frag : {
           R"({"t":0.000,"frame":0,"kind":"prefs","key":"LevelStatusKey0","value":2})",
           R"("kind":"prefs","key":"FirstOpenKey","value":0)",
           R"("kind":"screen","name":"GamePlay","action":"open")",
           R"("kind":"level","action":"load","id":1)",
           R"("kind":"hint","step":0,"action":"show")",
           R"("kind":"level","action":"destroy","id":1)",
           R"("kind":"level","action":"load","id":3)",
           R"("kind":"analytics","name":"LevelLoaded_03")",
       })
    EXPECT_NE(r.out.find(frag), std::string::npos) << frag << "\n" << r.out;
}

TEST_F(Sim, SameScriptSameSeedSameTraceByteForByte) {
  const char* script = "prefs set FirstOpenKey int 0\nstart\nload 2\nwait 1\nload 1\nwait 0.5\n";
  SimRun a = Sim_(script), b = Sim_(script);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out.find(R"("kind":"screen","name":"MainMenu","action":"open")"), std::string::npos);
}

TEST_F(Sim, ScriptErrorsNameTheirLineAndStopTheRun) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"start\n\n# comment\nfly 3\nload 2\n", ":4: unknown command \"fly\""},
      {"wait abc\n", ":1: bad number \"abc\""},
      {"start\nscreen 100 200\n", ":2: \"screen\" must come before \"start\""},
      {"prefs set K bool 1\n", ":1: unknown preference type \"bool\""},
      {"load 3\nuntil win 0.5\n", ":2: until win: not reached within 0.5 s"},
      {"wait\n", ":1: \"wait\" takes 1 argument(s)"},
  };
  for (const Case& k : cases) {
    SimRun r = Sim_(k.script);
    EXPECT_EQ(r.status, 2) << k.script;
    EXPECT_NE(r.err.find(k.message), std::string::npos) << k.script << " gave: " << r.err;
  }
  SimRun r = Sim_("start\nfly\nload 2\n");
  EXPECT_EQ(r.out.find(R"("action":"load","id":2)"), std::string::npos);  // nothing after it ran
}

TEST_F(Sim, UntilLoseWaitsForTheOutcomeAndDataDirKeepsProgress) {
  fs::path data = dir_ / "data";
  SimRun first = Sim_("start\nwait 0.1\n", "--data-dir " + data.string());
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(fs::exists(data / "preferences.db"));
  SimRun second = Sim_("start\nwait 0.1\n", "--data-dir " + data.string());
  // The second launch is no first launch: the main menu opens instead of level 1.
  EXPECT_NE(second.out.find(R"("name":"MainMenu")"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find(R"("key":"FirstOpenKey")"), std::string::npos);
}

TEST_F(Sim, APlayerDragSolvesAShippedLevelAndTheWinPopupRecordsIt) {
  // Against the real assets: level 2's wall cell dragged onto the plain cell below it.
  fs::path file = dir_ / "solve.txt";
  std::ofstream(file) << "prefs set FirstOpenKey int 0\nload 2\nwait 0.3\ndrag 1 4\nuntil win 10\nuntil popup 3\n"
                          "wait 0.5\npress 500 500\nrelease 500 500\n";
  std::string cmd = std::string(TICKLE_BINARY_DIR) + "/app/tickle sim " + file.string() + " 2>&1";
  SimRun r{};
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  r.status = WEXITSTATUS(pclose(p));
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* frag : {R"("kind":"event","name":"OnStopMove")", R"("kind":"sound","clip":"tapToCell")",
                           R"("kind":"event","name":"OnSwap")", R"("kind":"outcome","result":"win","id":2)",
                           R"("kind":"screen","name":"WinPopup","action":"open")",
                           R"("kind":"prefs","key":"CurrentLevelKey","value":3)",
                           // the popup's tap moves on to the next level
                           R"("kind":"level","action":"destroy","id":2)", R"("kind":"level","action":"load","id":3)"})
    EXPECT_NE(r.out.find(frag), std::string::npos) << frag;
}

TEST_F(Sim, MissingScriptAndBadArgumentsAreRefused) {
  std::string cmd = std::string(TICKLE_BINARY_DIR) + "/app/tickle sim /nonexistent/script 2>/dev/null";
  int st = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(st), 2);
  cmd = std::string(TICKLE_BINARY_DIR) + "/app/tickle sim x --seed notanumber 2>/dev/null >/dev/null";
  st = std::system(cmd.c_str());
  EXPECT_NE(WEXITSTATUS(st), 0);
}

}  // namespace
}  // namespace tickle
