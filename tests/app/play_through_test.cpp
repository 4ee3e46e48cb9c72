// The whole game as a new player plays it: tests/app/scenarios/play_through.txt (written by
// tools/playthrough/make_script.py) from a fresh data folder, every level won through the menus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "tests/app/shell_run.h"

namespace tickle::test {
namespace {

namespace fs = std::filesystem;

// The value of `"field":` in a trace record, up to the next comma or brace (quotes kept).
std::string Field(const std::string& record, const std::string& field) {
  const std::string key = "\"" + field + "\":";
  size_t at = record.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  return record.substr(at, record.find_first_of(",}", at) - at);
}

bool Has(const std::string& record, const char* fragment) { return record.find(fragment) != std::string::npos; }

class PlayThrough : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path dir = MakeTemporaryDir("tickle-play-through");
    const fs::path trace = dir / "trace.jsonl", err = dir / "stderr.txt";
    ShellRun r = RunShell(std::string(TICKLE_BINARY_DIR) + "/app/tickle sim " + TICKLE_SOURCE_DIR +
                              "/tests/app/scenarios/play_through.txt --data-dir " + (dir / "data").string() +
                              " --trace " + trace.string() + " 2>" + err.string(),
                          err);
    status_ = r.status;
    error_ = r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) records_.push_back(line);
    fs::remove_all(dir);
  }

  // The records with every fragment, in trace order.
  static std::vector<std::string> Records(std::initializer_list<const char*> fragments) {
    std::vector<std::string> out;
    for (const std::string& r : records_) {
      bool all = true;
      for (const char* f : fragments) all = all && Has(r, f);
      if (all) out.push_back(r);
    }
    return out;
  }
  static size_t IndexOfLast(std::initializer_list<const char*> fragments) {
    for (size_t i = records_.size(); i-- > 0;) {
      bool all = true;
      for (const char* f : fragments) all = all && Has(records_[i], f);
      if (all) return i;
    }
    return std::string::npos;
  }

  static inline int status_ = -1;
  static inline std::string error_;
  static inline std::vector<std::string> records_;
};

TEST_F(PlayThrough, EveryLevelIsWonInOrderThroughTheMenus) {
  ASSERT_EQ(status_, 0) << error_;
  std::vector<std::string> outcomes = Records({R"("kind":"outcome")"});
  ASSERT_EQ(outcomes.size(), 50u);
  for (size_t i = 0; i < outcomes.size(); ++i) {
    EXPECT_TRUE(Has(outcomes[i], R"("result":"win")")) << outcomes[i];
    EXPECT_EQ(Field(outcomes[i], "id"), std::to_string(i + 1)) << outcomes[i];
  }
  // Each win opens the win popup, and the player leaves it for the next level every time.
  EXPECT_EQ(Records({R"("name":"WinPopup","action":"open")"}).size(), 50u);
  EXPECT_EQ(Records({R"("name":"WinPopup","action":"close")"}).size(), 50u);
  EXPECT_TRUE(Records({R"("name":"LosePopup")"}).empty());
  // The level loads: one per level, plus the reloads of a level picked again in the list.
  std::vector<std::string> loads = Records({R"("kind":"level","action":"load")"});
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(Field(loads.front(), "id"), "1");  // the first launch opens level 1 by itself
  EXPECT_EQ(Field(loads.back(), "id"), "50");
}

TEST_F(PlayThrough, TheMenusListAndPopupsAllTakePart) {
  ASSERT_EQ(status_, 0) << error_;
  struct Screen {
    const char* open;
    size_t atLeast;
  };
  const Screen screens[] = {
      {R"("name":"MainMenu","action":"open")", 1},  // reached from a win popup, left by Play or the list
      {R"("name":"ListLevel","action":"open")", 5},
      {R"("name":"TutorialPopup","action":"open")", 5},  // each mechanic explained once
      {R"("name":"RatePopup","action":"open")", 1},
      {R"("name":"Ad","action":"open")", 1},  // interstitials after wins, closed by the player
      {R"("name":"Fade","action":"open")", 50},
  };
  for (const Screen& s : screens) EXPECT_GE(Records({s.open}).size(), s.atLeast) << s.open;
  // The tutorial card's OK button takes it away while the level plays on: each card closes
  // before its level is decided (a decided level takes a card still open with it).
  bool cardOpen = false;
  for (const std::string& r : records_) {
    if (Has(r, R"("name":"TutorialPopup")")) cardOpen = Has(r, R"("action":"open")");
    if (Has(r, R"("kind":"outcome")")) {
      EXPECT_FALSE(cardOpen) << "a card still open at " << r;
    }
  }
  // What a popup covered is given back: no screen but the list is left open at the end.
  for (const char* name : {"WinPopup", "RatePopup", "TutorialPopup", "Ad", "GamePlay", "MainMenu"}) {
    const std::string tag = std::string("\"name\":\"") + name + "\"";
    const size_t last = IndexOfLast({tag.c_str()});
    ASSERT_NE(last, std::string::npos) << name;
    EXPECT_TRUE(Has(records_[last], R"("action":"close")")) << records_[last];
  }
}

TEST_F(PlayThrough, AfterTheLastLevelTheListOpensAtTheTopAndLevelOneIsCurrent) {
  ASSERT_EQ(status_, 0) << error_;
  const size_t won = IndexOfLast({R"("kind":"outcome","result":"win","id":50)"});
  ASSERT_NE(won, std::string::npos);
  const size_t current = IndexOfLast({R"("key":"CurrentLevelKey")"});
  ASSERT_NE(current, std::string::npos);
  EXPECT_GT(current, won);
  EXPECT_EQ(Field(records_[current], "value"), "1");
  EXPECT_EQ(Field(records_[IndexOfLast({R"("key":"LastLevelKey")"})], "value"), "50");
  const size_t list = IndexOfLast({R"("name":"ListLevel")"});
  ASSERT_NE(list, std::string::npos);
  EXPECT_GT(list, won);
  EXPECT_TRUE(Has(records_[list], R"("action":"open")")) << records_[list];
  const size_t range = IndexOfLast({R"("kind":"list")"});
  ASSERT_NE(range, std::string::npos);
  EXPECT_GT(range, won);
  EXPECT_EQ(Field(records_[range], "first"), "0") << records_[range];
  // Every level is passed: its status record says so (3) after its win.
  for (int i = 0; i < 50; ++i) {
    const std::string key = "\"key\":\"LevelStatusKey" + std::to_string(i) + "\"";
    const size_t at = IndexOfLast({key.c_str()});
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_EQ(Field(records_[at], "value"), "3") << records_[at];
  }
}

}  // namespace
}  // namespace tickle::test
