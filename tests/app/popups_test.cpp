// The HUD's buttons, the win, lose, rate and tutorial popups end to end through `tickle sim`, over
// real levels: one the player wins with `drag 1 4`, one the character loses by itself.
#include "tests/app/sim_fixture.h"

namespace tickle::test {
namespace {

class Popups : public Sim {
 protected:
  void SetUp() override {
    Sim::SetUp();
    const fs::path shipped = fs::path(TICKLE_SOURCE_DIR) / "assets";
    for (const char* dir : {"Sprites", "Animations"}) fs::create_directory_symlink(shipped / dir, dir_ / "assets" / dir);
    for (const auto& e : fs::directory_iterator(shipped / "Prefabs"))
      if (e.is_regular_file()) fs::create_symlink(e.path(), dir_ / "assets/Prefabs" / e.path().filename());
    for (const auto& e : fs::directory_iterator(shipped))
      if (e.path().extension() == ".json") fs::create_symlink(e.path(), dir_ / "assets" / e.path().filename());
    Levels("wwwwlw");
  }
  /// The levels present, from level 1: 'w' one won by `drag 1 4`, 'l' one lost without a move.
  void Levels(const std::string& kinds) {
    const fs::path levels = dir_ / "assets/Levels";
    fs::remove_all(levels);
    fs::create_directories(levels);
    const fs::path shipped = fs::path(TICKLE_SOURCE_DIR) / "assets/Levels";
    // A troll level whose unarmed hero walks into the troll by itself (no shipped level loses idle).
    const fs::path lostIdle = fs::path(TICKLE_SOURCE_DIR) / "tests/app/fixtures/level_lost_idle.json";
    for (size_t i = 0; i < kinds.size(); ++i)
      fs::create_symlink(kinds[i] == 'w' ? shipped / "Level_2.json" : lostIdle,
                         levels / ("Level_" + std::to_string(i + 1) + ".json"));
  }
  /// A later launch that plays `level` from the menu, `furthest` being the furthest level reached.
  static std::string PlayFromMenu(int level, int furthest, const std::string& prefs = "") {
    // Interstitials are asked for but never fill, so no ad page covers the popups' buttons.
    return "ads interstitial fail\nprefs set FirstOpenKey int 0\nprefs set CurrentLevelKey int " + std::to_string(level) +
           "\nprefs set LastLevelKey int " + std::to_string(furthest) + "\n" + prefs +
           "start\ntap PlayButton\nwait 0.9\n";
  }
  SimRun Run_(const std::string& script) {
    SimRun r = Sim_(script);
    EXPECT_EQ(r.status, 0) << r.err << script;
    return r;
  }
};

constexpr const char* kWin = "drag 1 4\nuntil popup 10\nwait 1\n";
constexpr const char* kLose = "until popup 10\nwait 2.1\n";
constexpr const char* kInterstitial = R"("format":"interstitial","backend":"network","action":"request")";

/// The part of the trace from the first line with `fragment` on.
std::string From(const std::string& trace, const char* fragment) {
  size_t at = trace.find(fragment);
  if (at == std::string::npos) return "";
  return trace.substr(trace.rfind('\n', at) + 1);
}
size_t Count(const std::string& trace, const char* fragment) { return TraceLines(trace, {fragment}).size(); }
bool Has(const std::string& trace, const std::string& fragment) { return trace.find(fragment) != std::string::npos; }

struct Case {
  std::string script;
  std::vector<std::string> present, absent;
  size_t interstitials;  // requests from the popup's opening on
};

void Check(const SimRun& r, const char* opened, const Case& c) {
  const std::string after = From(r.out, opened);
  ASSERT_FALSE(after.empty()) << opened << "\n" << r.out;
  for (const auto& f : c.present) EXPECT_TRUE(Has(after, f)) << f << "\n" << after;
  for (const auto& f : c.absent) EXPECT_FALSE(Has(after, f)) << f << "\n" << after;
  EXPECT_EQ(Count(after, kInterstitial), c.interstitials) << after;
}

constexpr const char* kWinOpen = R"("name":"WinPopup","action":"open")";
constexpr const char* kLoseOpen = R"("name":"LosePopup","action":"open")";

TEST_F(Popups, TheWinPopupRecordsTheWinAndItsButtonsLeadOnWithTheirAdsAndMusic) {
  const Case cases[] = {
      // Level 4 won: the current level becomes 5 and the win asks for an interstitial.
      {"tap NextButton\nwait 1\n",
       {R"("key":"CurrentLevelKey","value":5)", R"("key":"LastLevelKey","value":5)", R"("kind":"level","action":"load","id":5)",
        R"("name":"WinPopup","action":"close")", R"("name":"GamePlay","action":"open")", R"("clip":"mainButton")"},
       {R"("clip":"musicMainMenu_)", R"("clip":"musicSelectLevel_)"},
       2},
      {"tap ReplayButton\nwait 1\n", {R"("kind":"level","action":"load","id":4)", R"("name":"GamePlay","action":"open")"}, {}, 2},
      {"tap ListButton\nwait 2\n",
       {R"("kind":"level","action":"destroy","id":4)", R"("name":"ListLevel","action":"open")", R"("clip":"musicSelectLevel_)"},
       {R"("kind":"level","action":"load")"},
       2},
      // The share sheet gets the picture of the solved level; the popup stays.
      {"tap ShareButton\nwait 0.5\n", {R"("kind":"share","file":)", R"("subject":"Get for free now!")"},
       {R"("name":"WinPopup","action":"close")", R"("name":"Fade")"}, 1},
      {"tap MenuButton\nwait 2\n",
       {R"("kind":"level","action":"destroy","id":4)", R"("name":"MainMenu","action":"open")", R"("clip":"musicMainMenu_)"},
       {R"("kind":"level","action":"load")"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SimRun r = Run_(PlayFromMenu(4, 4) + kWin + c.script);
    Check(r, kWinOpen, c);
  }
  // Levels 1 and 2 ask for no interstitial on opening, on Next or on Replay; the list always does.
  for (const auto& [tap, ads] : {std::pair{"tap NextButton\nwait 1\n", 0u}, {"tap ReplayButton\nwait 1\n", 0u},
                                 {"tap ListButton\nwait 2\n", 1u}}) {
    SCOPED_TRACE(tap);
    SimRun r = Run_(PlayFromMenu(2, 2) + kWin + tap);
    Check(r, kWinOpen, {tap, {}, {}, ads});
  }
}

TEST_F(Popups, TheLosePopupSkipsOnlyForAnEarnedRewardAndLeavesTheLevelNumberAlone) {
  const Case cases[] = {
      {"tap SkipButton\nwait 5.5\ntap CloseAdButton\nwait 1\n",
       {R"("format":"rewarded","backend":"network","action":"reward")", R"("key":"CurrentLevelKey","value":6)",
        R"("key":"LastLevelKey","value":6)", R"("kind":"level","action":"load","id":6)", R"("name":"LosePopup","action":"close")",
        R"("name":"GamePlay","action":"open")"},
       {},
       1},
      // Closed before its reward: the popup stays as it was.
      {"tap SkipButton\nwait 1\ntap CloseAdButton\nwait 1\n",
       {R"("result":"abandoned")"},
       {R"("kind":"level")", R"("key":"CurrentLevelKey")", R"("name":"LosePopup","action":"close")"},
       1},
      {"tap ReplayButton\nwait 1\n", {R"("kind":"level","action":"load","id":5)", R"("name":"GamePlay","action":"open")"},
       {R"("key":"CurrentLevelKey")"}, 1},
      {"tap ListButton\nwait 2\n", {R"("name":"ListLevel","action":"open")", R"("clip":"musicSelectLevel_)"}, {}, 2},
      {"tap MenuButton\nwait 2\n", {R"("name":"MainMenu","action":"open")", R"("clip":"musicMainMenu_)"}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SimRun r = Run_(PlayFromMenu(5, 5, "prefs set TutorialTroll int 1\n") + kLose + c.script);
    Check(r, kLoseOpen, c);
    EXPECT_EQ(FrameOf(r.out, {R"("clip":"dialogLose_)"}), FrameOf(r.out, {kLoseOpen}));
  }
}

TEST_F(Popups, HintAndSkipActOnlyOnAnEarnedRewardForTheLevelStillPlaying) {
  constexpr const char* kEarned = "wait 5.5\ntap CloseAdButton\nwait 1\n";
  constexpr const char* kAbandoned = "wait 1\ntap CloseAdButton\nwait 1\n";
  constexpr const char* kTapped = R"("format":"rewarded","backend":"network","action":"request")";
  const struct {
    int level;
    std::string script;
    std::vector<std::string> present, absent;
  } cases[] = {
      // An untouched level: the hint shows on it, no reload.
      {4, std::string("tap HintButton\n") + kEarned,
       {R"("kind":"hint","step":0,"action":"show")", R"("name":"Hint_04")", R"("clip":"hintButton")"},
       {R"("kind":"level")"}},
      {4, std::string("tap HintButton\n") + kAbandoned, {}, {R"("kind":"hint")", R"("name":"Hint_04")", R"("kind":"level")"}},
      // After a swap the level starts again and the hint shows on the fresh board.
      {4, std::string("drag 3 5\ntap HintButton\n") + kEarned,
       {R"("kind":"level","action":"load","id":4)", R"("kind":"hint","step":0,"action":"show")"},
       {}},
      // A skip loads the next level at once, without the fade.
      {4, std::string("tap SkipButton\n") + kEarned,
       {R"("key":"CurrentLevelKey","value":5)", R"("kind":"level","action":"load","id":5)"},
       {R"("name":"Fade")"}},
      {4, std::string("tap SkipButton\n") + kAbandoned, {}, {R"("kind":"level")", R"("key":"CurrentLevelKey")"}},
      // The level is lost while the video plays: its reward skips nothing.
      {5, std::string("tap SkipButton\n") + kEarned,
       {R"("action":"reward")", "a skip reward arrived after its level had gone"},
       {R"("kind":"level","action":"load")", R"("key":"CurrentLevelKey")"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    SimRun r = Run_(PlayFromMenu(c.level, c.level, "prefs set TutorialTroll int 1\n") + "wait 0.2\n" + c.script);
    const std::string after = From(r.out, kTapped);
    ASSERT_FALSE(after.empty()) << r.out;
    for (const auto& f : c.present) EXPECT_TRUE(Has(after, f)) << f << "\n" << after;
    for (const auto& f : c.absent) EXPECT_FALSE(Has(after, f)) << f << "\n" << after;
  }
}

TEST_F(Popups, AfterTheLastLevelPresentTheGameStartsOverFromTheListTop) {
  Levels("www");  // levels 4 to 50 are missing: level 3 is the last one
  const char* toList[] = {R"("name":"ListLevel","action":"open")", R"("kind":"list","first":0,)",
                          R"("key":"CurrentLevelKey","value":1)"};
  SimRun won = Run_(PlayFromMenu(3, 3) + kWin + "tap NextButton\nwait 1\n");
  const std::string after = From(won.out, kWinOpen);
  EXPECT_EQ(Count(after, R"("key":"CurrentLevelKey","value":3)"), 1u) << after;  // the win keeps it at 3
  for (const char* f : toList) EXPECT_TRUE(Has(after, f)) << f << "\n" << after;
  EXPECT_FALSE(Has(won.out, R"("id":4)"));
  EXPECT_EQ(Count(after, kInterstitial), 0u);  // level 3 won and the current level still 3: no ad

  SimRun skipped = Run_(PlayFromMenu(3, 3) + "wait 0.2\ntap SkipButton\nwait 5.5\ntap CloseAdButton\nwait 1\n");
  const std::string skip = From(skipped.out, R"("action":"reward")");
  for (const char* f : toList) EXPECT_TRUE(Has(skip, f)) << f << "\n" << skip;
  EXPECT_TRUE(Has(skip, R"("name":"GamePlay","action":"close")"));
  EXPECT_FALSE(Has(skipped.out, R"("id":4)"));

  Levels("wwl");  // the lose popup's skip on the last level
  SimRun lost = Run_(PlayFromMenu(3, 3, "prefs set TutorialTroll int 1\n") + kLose +
                     "tap SkipButton\nwait 5.5\ntap CloseAdButton\nwait 1\n");
  const std::string fromLost = From(lost.out, R"("action":"reward")");
  for (const char* f : toList) EXPECT_TRUE(Has(fromLost, f)) << f << "\n" << fromLost;
  EXPECT_TRUE(Has(fromLost, R"("name":"LosePopup","action":"close")"));
  EXPECT_FALSE(Has(lost.out, R"("id":4)"));
}

TEST_F(Popups, TheRatePopupIsOfferedOnceAtEachThresholdUntilThePlayerRates) {
  Levels("wwwwww");
  const struct {
    std::string prefs, taps;
    bool offered;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"", "wait 1\ntap RateButton\nwait 0.5\n", true,
       {R"("key":"RateLevelKey","value":5)", R"("key":"HasRateKey","value":1)", R"("kind":"url")",
        R"("name":"RatePopup","action":"close")"},
       {}},
      // The close button grows in after a second; closing leaves the player unrated.
      {"", "wait 1.5\ntap LaterButton\nwait 0.5\n", true, {R"("name":"RatePopup","action":"close")"},
       {R"("key":"HasRateKey")", R"("kind":"url")"}},
      {"prefs set RateLevelKey int 5\n", "", false, {}, {}},
      {"prefs set HasRateKey int 1\n", "", false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefs + c.taps);
    SimRun r = Run_(PlayFromMenu(5, 5, c.prefs) + "drag 1 4\nuntil popup 10\nwait 0.6\n" + c.taps);
    const long open = FrameOf(r.out, {kWinOpen});
    const long rate = FrameOf(r.out, {R"("name":"RatePopup","action":"open")"});
    if (c.offered)
      EXPECT_EQ(rate, open + 30) << r.out;  // 0.25 s check + 0.25 s delay
    else
      EXPECT_EQ(rate, -1) << r.out;
    for (const auto& f : c.present) EXPECT_TRUE(Has(r.out, f)) << f << "\n" << r.out;
    for (const auto& f : c.absent) EXPECT_FALSE(Has(r.out, f)) << f << "\n" << r.out;
  }
}

TEST_F(Popups, ASecondTapDuringAPressOrAFadeDoesNothingTwice) {
  const struct {
    std::string script;
    const char* counted;
    size_t expected;
  } cases[] = {
      {PlayFromMenu(4, 4) + "wait 0.2\ntap ReplayButton\ntap ReplayButton\nwait 1\n", R"("kind":"level","action":"load","id":4)", 2},
      {PlayFromMenu(4, 4) + "wait 0.2\ntap ReplayButton\nwait 0.2\ntap ReplayButton\nwait 1\n", R"("kind":"level","action":"load","id":4)", 2},
      {PlayFromMenu(4, 4) + kWin + "tap NextButton\nwait 0.2\ntap ReplayButton\nwait 0.1\ntap ListButton\nwait 1\n",
       R"("kind":"level","action":"load")", 2},
      {PlayFromMenu(4, 4) + "wait 0.2\ntap ReplayButton\ntap ReplayButton\nwait 1\n", R"("clip":"mainButton")", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    SimRun r = Run_(c.script);
    EXPECT_EQ(Count(r.out, c.counted), c.expected) << r.out;
    EXPECT_FALSE(Has(r.out, R"("name":"ListLevel")"));
  }
}

TEST_F(Popups, ATutorialCardExplainsEachNewMechanicOnce) {
  SimRun r = Run_(PlayFromMenu(5, 5) + "wait 0.2\ntap OkButton\nwait 0.5\ntap ReplayButton\nwait 1.5\n");
  EXPECT_EQ(Count(r.out, R"("name":"TutorialPopup","action":"open")"), 1u) << r.out;
  EXPECT_GT(FrameOf(r.out, {R"("name":"TutorialPopup","action":"open")"}), FrameOf(r.out, {R"("name":"Fade","action":"close")"}));
  EXPECT_TRUE(Has(r.out, R"("key":"TutorialTroll","value":1)"));
  EXPECT_TRUE(Has(r.out, R"("name":"TutorialPopup","action":"close")"));
  EXPECT_EQ(Count(r.out, R"("kind":"level","action":"load","id":5)"), 2u);
  // Left open, the card goes when the level is lost, before the lose popup opens.
  SimRun lost = Run_(PlayFromMenu(5, 5) + "until popup 10\n");
  const long closed = FrameOf(lost.out, {R"("name":"TutorialPopup","action":"close")"});
  EXPECT_GT(closed, FrameOf(lost.out, {R"("name":"TutorialPopup","action":"open")"})) << lost.out;
  EXPECT_LE(closed, FrameOf(lost.out, {kLoseOpen}));
  // Levels without such a mechanic show none, and the next level then shows its own.
  SimRun next = Run_(PlayFromMenu(4, 5) + "wait 1\n" + kWin + "tap NextButton\nwait 1.5\n");
  EXPECT_EQ(Count(next.out, R"("name":"TutorialPopup","action":"open")"), 1u) << next.out;
  EXPECT_GT(FrameOf(next.out, {R"("name":"TutorialPopup","action":"open")"}),
            FrameOf(next.out, {R"("kind":"level","action":"load","id":5)"})) << next.out;
}

}  // namespace
}  // namespace tickle::test
