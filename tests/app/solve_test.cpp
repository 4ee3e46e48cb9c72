// `tickle solve`: the exhaustive swap search over small boards built for it, and its checks.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_context.h"
#include "app/solve.h"
#include "tests/app/run_tickle.h"

namespace tickle {
namespace {

namespace fs = std::filesystem;

using SolveRun = TickleRun;

// Level 1's layout: the hero in the top-left cell, the goal in the bottom-right one; `heroCell`
// and `extraCell` are inserted into the hero's cell and the bottom-left cell.
std::string Level(const std::string& heroCell, const std::string& extraCell, const std::string& levelFields) {
  return R"({"format_version":1,"root":{"name":"Level_T","components":[{"type":"Level","fields":{)" + levelFields +
         R"("inputManager":{"ref":"input"},"board":{"ref":"board"},"charactor":{"ref":"hero"},"talkObj":{"ref":"hero/talk"},
  "hints":[{"ref":"hint0"}]}},{"type":"InputManager","id":"input"}],"children":[{"name":"Board","id":"board","components":[{"type":"Board","fields":{"cells":[{"ref":"c0"},{"ref":"c1"},{"ref":"c2"},{"ref":"c3"}]}}],
  "children":[{"template":"Prefabs/Cell","id":"c0","name":"Cell_0","transform":{"position":[-2,2,0]},"children":[{"template":"Prefabs/Floor"},{"template":"Prefabs/Charactor","id":"hero"})" +
         heroCell + R"(]},
  {"template":"Prefabs/Cell","id":"c1","name":"Cell_1","transform":{"position":[2,2,0]},"children":[{"template":"Prefabs/Floor"}]},
  {"template":"Prefabs/Cell","id":"c2","name":"Cell_2","transform":{"position":[-2,-2,0]},"children":[{"template":"Prefabs/Floor"})" +
         extraCell + R"(]},
  {"template":"Prefabs/Cell","id":"c3","name":"Cell_3","transform":{"position":[2,-2,0]},"children":[{"template":"Prefabs/Floor"},{"template":"Prefabs/Goal","id":"goal","transform":{"position":[0.6,-0.55,0]}}]},
  {"template":"Prefabs/BoardEdge","name":"LeftEdge","transform":{"position":[-4.2,0,0]},"overrides":{"":{"BoxCollider":{"size":[0.4,8,1]}}}},
  {"template":"Prefabs/BoardEdge","name":"RightEdge","transform":{"position":[4.2,0,0]},"overrides":{"":{"BoxCollider":{"size":[0.4,8,1]}}}}]},
  {"template":"Prefabs/HintHand","id":"hand"},{"name":"Hints","children":[{"name":"Hint_0","id":"hint0","active":false,"components":[{"type":"Hint","fields":{"handObj":{"ref":"hand"},"originalCell":{"ref":"c1"},"targetCell":{"ref":"c3"},"itemCollect":null}}]}]}]}})";
}

class Solve : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTemporaryDir("tickle-solve-test");
    const fs::path assets = fs::path(TICKLE_SOURCE_DIR) / "assets";
    fs::create_directories(dir_ / "assets/Levels");
    for (const char* sub : {"Scenes", "Prefabs", "Animations", "Sprites"})
      fs::create_directory_symlink(assets / sub, dir_ / "assets" / sub);
    auto wallAt = [](const std::string& x) {
      return R"(,{"template":"Prefabs/Wall","transform":{"position":[)" + x + R"(,0,0]}})";
    };
    // 1: a plain puzzle, one swap brings the goal up. 2: the same with a feather nobody needs
    // in the bottom-left cell. 3: the hero is walled in on both sides of its cell.
    Write(1, Level("", "", R"("fewestSwaps":1,)"));
    Write(2, Level("", R"(,{"template":"Prefabs/Feather","id":"feather","transform":{"position":[0,-0.9,0]}})",
                   R"("fewestSwaps":1,)"));
    Write(3, Level(wallAt("-1.8") + wallAt("1.8"), "", R"("fewestSwaps":1,)"));
    // 4: level 1 claiming two swaps, which its single hint step cannot show.
    Write(4, Level("", "", R"("fewestSwaps":2,)"));
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(int n, const std::string& json) {
    std::ofstream(dir_ / ("assets/Levels/Level_" + std::to_string(n) + ".json")) << json;
  }

  SolveRun Solve_(const std::string& args) {
    return RunTickle("solve " + args + " --assets " + (dir_ / "assets").string(), dir_ / "stderr.txt");
  }
  fs::path dir_;
};

// The figures of a JSON report without the ones that depend on the machine.
std::string Figures(std::string json) {
  for (size_t at; (at = json.find(R"(,"frames":)")) != std::string::npos;) json.erase(at, json.find('}', at) - at);
  return json;
}

TEST_F(Solve, FindsTheFewestSwapsTheirWindowAndTheSameFiguresWithMoreJobs) {
  SolveRun one = Solve_("1 --depth 1 --json");
  ASSERT_EQ(one.status, 0) << one.err;
  for (const char* frag : {R"("fewestSwaps":1)", R"("declaredFewestSwaps":1)",
                           R"({"swaps":0,"sequences":1,"win":0,"lose":0,"undecided":1})", R"("intended":[1,3])",
                           R"({"a":1,"b":3,"wins":)", R"("winsItemMissing":0)", R"("stuck":0)"})
    EXPECT_NE(one.out.find(frag), std::string::npos) << frag << "\n" << one.out;
  SolveRun three = Solve_("1 --depth 1 --json --jobs 3");
  ASSERT_EQ(three.status, 0) << three.err;
  EXPECT_EQ(Figures(one.out), Figures(three.out));
}

// The search copies the game inside its process where the program's heap allows it, and forks it
// otherwise (TICKLE_COPYABLE_HEAP=0, and in sanitizer builds): both must see the same game, frame
// for frame. The level with the feather lets items, wins and losses all happen.
TEST_F(Solve, CopyingTheGameInProcessPlaysExactlyAsForkingIt) {
  SolveRun copied = Solve_("1-2 --json");
  SolveRun forked = RunTickle("solve 1-2 --json --assets " + (dir_ / "assets").string(), dir_ / "stderr.txt",
                              "TICKLE_COPYABLE_HEAP=0 LD_BIND_NOW=1");
  ASSERT_EQ(copied.status, 0) << copied.err;
  ASSERT_EQ(forked.status, 0) << forked.err;
  auto withoutSeconds = [](std::string json) {
    for (size_t at = 0; (at = json.find(R"(,"seconds":)", at)) != std::string::npos;) json.erase(at, json.find('}', at) - at);
    return json;
  };
  EXPECT_EQ(withoutSeconds(copied.out), withoutSeconds(forked.out));
  EXPECT_NE(copied.out.find(R"("swaps":2,"sequences":)"), std::string::npos) << copied.out;
  // The program's own allocator carries a whole game too (it only starts so for searches).
  SolveRun verify = RunTickle("verify 1-2 --assets " + (dir_ / "assets").string(), dir_ / "stderr.txt",
                              "TICKLE_COPYABLE_HEAP=1");
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
}

TEST_F(Solve, CheckFailsOnAStrayItemAndOnAStuckHero) {
  SolveRun r = Solve_("1-3 --depth 1 --check --jobs 2");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out.find("Level 1: FAILED"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Level 2: FAILED ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("wins with an item missing)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Level 3: FAILED (no win with the declared 1 swaps)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" stuck states ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 levels searched, 2 failed"), std::string::npos) << r.out;
}

// Beyond the search's depth only the hint steps show that the declared count wins, and when: the
// hint swap 1<>3 wins from 2.5 s, as the search finds for it (2.45 s; the moments differ).
TEST_F(Solve, BeyondTheDepthTheHintStepsWitnessTheDeclaredSwapsAndTheirWindow) {
  SolveRun r = Solve_("4 --depth 1 --check --json");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find(R"("hintSwaps":1,"hintWindow":{"earliest":2.50,"latest":11.50})"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Level 4: FAILED (the hint steps make 1 swaps, not the declared 2)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("the hint steps never win"), std::string::npos) << r.out;
  SolveRun within = Solve_("1 --depth 1 --json");
  EXPECT_NE(within.out.find(R"("hintSwaps":1,"hintWindow":null)"), std::string::npos) << within.out;
}

TEST_F(Solve, BadListsAndMissingLevelsSayWhatWasWrong) {
  SolveRun bad = Solve_("0-2");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("tickle solve: bad level range \"0-2\""), std::string::npos) << bad.err;
  SolveRun missing = Solve_("9 --depth 1 --check");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.out.find("Level 9: FAILED (could not be searched"), std::string::npos) << missing.out;
}

// The block-of-five difficulty rule: each block's mean share of winning two-swap sequences is
// no higher than the block before, and lower unless both are zero.
TEST(SolveDifficulty, EachBlockWinsLessUnlessBothWinNothing) {
  auto levels = [](std::vector<double> shares, std::vector<int> breathers = {}) {
    std::vector<LevelShare> out;
    for (size_t i = 0; i < shares.size(); ++i) {
      const int n = int(i) + 1;
      out.push_back({n, std::find(breathers.begin(), breathers.end(), n) != breathers.end(), shares[i]});
    }
    return out;
  };
  const std::string lowerThanZero = "Levels 6-10: FAILED (two-swap win share 0.100 is not below 0.000 of levels 1-5)";
  struct Case {
    const char* what;
    std::vector<LevelShare> levels;
    std::vector<std::string> failures;
  } cases[] = {
      {"falling", levels({.3, .3, .3, .3, .3, .1, .1, .1, .1, .1}), {}},
      {"level", levels({.2, .2, .2, .2, .2, .2, .2, .2, .2, .2}),
       {"Levels 6-10: FAILED (two-swap win share 0.200 is not below 0.200 of levels 1-5)"}},
      {"rising", levels({.1, .1, .1, .1, .1, .3, .3, .3, .3, .3, .2}),
       {"Levels 6-10: FAILED (two-swap win share 0.300 is not below 0.100 of levels 1-5)"}},
      {"both zero", levels({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), {}},
      {"above zero", levels({0, 0, 0, 0, 0, .1, .1, .1, .1, .1}), {lowerThanZero}},
      {"a breather aside", levels({.1, .1, .1, .1, .1, .05, .05, .9, .05, .05}, {8}), {}},
      {"a block of breathers only", levels({.1, .1, .1, .1, .1, .9, .9, .9, .9, .9, .05}, {6, 7, 8, 9, 10}), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DifficultyFailures(c.levels), c.failures) << c.what;
}

}  // namespace
}  // namespace tickle
