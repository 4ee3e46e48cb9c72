// The screens end to end through `tickle sim`: the first screen of a launch, the fade, the main
// menu's settings, the level list's jumps, picks and back, and stored values that make no sense.
#include "tests/app/sim_fixture.h"

namespace tickle::test {
namespace {

using Screens = Sim;

constexpr const char* kMenuLaunch = "prefs set FirstOpenKey int 0\n";

bool Has(const std::string& trace, const char* fragment) { return trace.find(fragment) != std::string::npos; }

TEST_F(Screens, TheLaunchChoosesTheFirstScreen) {
  struct Case {
    const char* prefs;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
  };
  const Case cases[] = {
      // The very first launch goes straight into level 1 with gameplay music.
      {"",
       {R"("key":"FirstOpenKey","value":0)", R"("name":"GamePlay","action":"open")",
        R"("kind":"level","action":"load","id":1)", R"("kind":"sound","clip":"musicGamePlay_)"},
       {R"("name":"MainMenu")", R"("name":"ListLevel")"}},
      // Every later launch shows the main menu with its music.
      {kMenuLaunch,
       {R"("name":"MainMenu","action":"open")", R"("kind":"sound","clip":"musicMainMenu_)"},
       {R"("name":"GamePlay")", R"("kind":"level")", R"("key":"FirstOpenKey","value":1)"}},
      // At the last level the list opens at its top, with the list's music.
      {"prefs set FirstOpenKey int 0\nprefs set CurrentLevelKey int 50\n",
       {R"("name":"ListLevel","action":"open")", R"("kind":"list","first":0,"last":5)",
        R"("kind":"sound","clip":"musicSelectLevel_)"},
       {R"("name":"MainMenu","action":"open")", R"("kind":"level")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefs);
    SimRun r = Sim_(std::string(c.prefs) + "start\nwait 0.1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* f : c.shown) EXPECT_TRUE(Has(r.out, f)) << f << "\n" << r.out;
    for (const char* f : c.absent) EXPECT_FALSE(Has(r.out, f)) << f << "\n" << r.out;
  }
}

TEST_F(Screens, PlayCoversTheScreenForHalfOfTheFadeAndChangesItAtFullCover) {
  SimRun r = Sim_(std::string(kMenuLaunch) + "start\nwait 0.2\ntap PlayButton\nwait 2.0\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const long open = FrameOf(r.out, {R"("name":"Fade","action":"open")"});
  ASSERT_GT(open, 0) << r.out;
  // The click's frame advances the cover by its own 1/60 s: full cover 27 frames of 1/60 s after
  // the frame began, and the whole transition 54.
  EXPECT_EQ(FrameOf(r.out, {R"("clip":"playButton")"}), open);
  EXPECT_EQ(FrameOf(r.out, {R"("kind":"level","action":"load","id":1)"}), open + 26);
  EXPECT_EQ(FrameOf(r.out, {R"("name":"MainMenu","action":"close")"}), open + 26);
  EXPECT_EQ(FrameOf(r.out, {R"("name":"GamePlay","action":"open")"}), open + 26);
  // The gameplay music comes in once the menu's has faded out (1 s, 61 frames).
  EXPECT_EQ(FrameOf(r.out, {R"("kind":"sound","clip":"musicGamePlay_)"}), open + 26 + 61);
  EXPECT_EQ(FrameOf(r.out, {R"("name":"Fade","action":"close")"}), open + 53);
  // The cover takes the presses while it is up.
  SimRun blocked = Sim_(std::string(kMenuLaunch) + "start\ntap PlayButton\nwait 0.1\ntap LevelButton\nwait 1.2\n");
  ASSERT_EQ(blocked.status, 0) << blocked.err;
  EXPECT_EQ(TraceLines(blocked.out, {R"("name":"Fade","action":"open")"}).size(), 1u) << blocked.out;
  EXPECT_FALSE(Has(blocked.out, R"("name":"ListLevel")"));
}

TEST_F(Screens, TheSettingsGroupIgnoresClicksForHalfASecondAfterEachToggle) {
  SimRun r = Sim_(std::string(kMenuLaunch) +
                  "start\n"
                  "tap MusicButton\n"             // folded away: the press lands on the menu behind it
                  "tap SettingButton\n"           // opens
                  "wait 0.2\ntap SettingButton\n"  // within 0.5 s: ignored
                  "wait 0.4\n"
                  "tap MusicButton\nwait 1.2\n"  // off: the music fades out and stops
                  "tap MusicButton\n"            // on again
                  "tap SettingButton\n"           // closes
                  "wait 0.6\ntap SettingButton\n"  // opens again
                  "wait 0.6\ntap SoundButton\n"    // sound off: the next click is silent
                  "tap SettingButton\nwait 0.6\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto effects = TraceLines(r.out, {R"("channel":"effect")"});
  ASSERT_EQ(effects.size(), 3u) << r.out;
  // Opening the group plays closeSetting, closing it openSetting.
  EXPECT_TRUE(Has(effects[0], R"("clip":"closeSetting")"));
  EXPECT_TRUE(Has(effects[1], R"("clip":"openSetting")"));
  EXPECT_TRUE(Has(effects[2], R"("clip":"closeSetting")"));
  auto music = TraceLines(r.out, {R"("key":"MusicKey")"});
  ASSERT_EQ(music.size(), 2u) << r.out;
  EXPECT_TRUE(Has(music[0], R"("value":0)"));
  EXPECT_TRUE(Has(music[1], R"("value":1)"));
  // Off stops the music; on starts the menu's music again.
  EXPECT_TRUE(Has(r.out, R"("kind":"music","action":"stop","clip":"musicMainMenu_)"));
  EXPECT_EQ(TraceLines(r.out, {R"("kind":"sound","clip":"musicMainMenu_)"}).size(), 2u);
  EXPECT_TRUE(Has(r.out, R"("key":"SoundKey","value":0)"));
}

TEST_F(Screens, TheListJumpsToTheRowThatMatters) {
  struct Case {
    const char* script;
    const char* record;
  };
  const Case cases[] = {
      // From the menu: the furthest level reached. Row 0 cannot centre and rests at the top.
      {"prefs set LastLevelKey int 1\nstart\ntap LevelButton\nwait 1\n", R"("kind":"list","first":0,"last":5)"},
      // Row 13 centred.
      {"prefs set LastLevelKey int 40\nstart\ntap LevelButton\nwait 1\n", R"("kind":"list","first":10,"last":16)"},
      // Row 14 is among the last three: the list rests on its last level row, aligned to the bottom.
      {"prefs set LastLevelKey int 44\nstart\ntap LevelButton\nwait 1\n", R"("kind":"list","first":11,"last":16)"},
      // From the HUD: the current level, row 7 centred.
      {"load 22\nwait 0.2\ntap ListButton\nwait 1\n", R"("kind":"list","first":4,"last":10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SimRun r = Sim_(std::string(kMenuLaunch) + c.script);
    ASSERT_EQ(r.status, 0) << r.err;
    auto lists = TraceLines(r.out, {R"("kind":"list")"});
    ASSERT_EQ(lists.size(), 1u) << r.out;
    EXPECT_TRUE(Has(lists[0], c.record)) << lists[0];
  }
  SimRun hud = Sim_(std::string(kMenuLaunch) + cases[3].script + "wait 1\n");  // the list's music after the fade-out
  for (const char* f : {R"("kind":"level","action":"destroy","id":22)", R"("format":"interstitial")",
                        R"("kind":"sound","clip":"musicSelectLevel_)", R"("name":"GamePlay","action":"close")"})
    EXPECT_TRUE(Has(hud.out, f)) << f << "\n" << hud.out;
}

TEST_F(Screens, APassedLevelInTheListStartsAtOnceAndALockedOneIgnoresTaps) {
  const std::string prefs = std::string(kMenuLaunch) +
                            "prefs set LevelStatusKey0 int 3\nprefs set LevelStatusKey1 int 3\n"
                            "prefs set LevelStatusKey2 int 2\nprefs set LastLevelKey int 3\n";
  SimRun r = Sim_(prefs + "start\ntap LevelButton\nwait 1\ntap LevelCell_2\nwait 1.2\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const long pick = FrameOf(r.out, {R"("clip":"sellecLevel")"});
  ASSERT_GT(pick, 0) << r.out;
  // Everything at once, with no fade, in this order.
  const char* order[] = {R"("clip":"sellecLevel")", R"("format":"interstitial")",
                         R"("name":"ListLevel","action":"close")", R"("name":"GamePlay","action":"open")",
                         R"("kind":"level","action":"load","id":2)"};
  size_t at = 0;
  for (const char* f : order) {
    size_t next = r.out.find(f, at);
    ASSERT_NE(next, std::string::npos) << f << "\n" << r.out;
    EXPECT_EQ(FrameOf(r.out, {f}), pick) << f;
    at = next;
  }
  EXPECT_EQ(TraceLines(r.out, {R"("name":"Fade","action":"open")"}).size(), 1u);  // the menu's only
  // The gameplay music follows once the list's has faded out (1 s, 61 frames).
  EXPECT_EQ(FrameOf(r.out, {R"("kind":"sound","clip":"musicGamePlay_)"}), pick + 61);

  SimRun locked = Sim_(prefs + "start\ntap LevelButton\nwait 1\ntap LevelCell_4\n");
  EXPECT_EQ(locked.status, 2);
  EXPECT_TRUE(Has(locked.err, "tap: the button \"LevelCell_4\" is disabled")) << locked.err;
  SimRun open = Sim_(prefs + "start\ntap LevelButton\nwait 1\ntap LevelCell_3\n");
  ASSERT_EQ(open.status, 0) << open.err;
  EXPECT_TRUE(Has(open.out, R"("kind":"level","action":"load","id":3)")) << "level 3 is in progress";
}

TEST_F(Screens, DraggingTheListScrollsWithoutClickingAndBackReturnsToTheMenu) {
  SimRun r = Sim_(std::string(kMenuLaunch) +
                  "prefs set LevelStatusKey0 int 3\nstart\ntap LevelButton\nwait 1\n"
                  "scroll 600\nwait 1.5\nscroll -40\nwait 1.5\ntap BackButton\nwait 2\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto lists = TraceLines(r.out, {R"("kind":"list")"});
  ASSERT_GE(lists.size(), 3u) << r.out;
  EXPECT_TRUE(Has(lists.front(), R"("first":0,"last":5)"));
  EXPECT_TRUE(Has(r.out, R"("first":2,"last":8)")) << r.out;  // carried on by its own speed
  EXPECT_EQ(TraceLines(r.out, {R"("clip":"nextPage")"}).size(), 2u);
  EXPECT_FALSE(Has(r.out, R"("kind":"level","action":"load")"));  // no cell took the press
  // Back: behind the cover the menu returns and the list closes in the same frame.
  auto menus = TraceLines(r.out, {R"("name":"MainMenu","action":"open")"});
  ASSERT_EQ(menus.size(), 2u) << r.out;
  const long menu = FrameOf(menus.back(), {});
  EXPECT_EQ(FrameOf(r.out, {R"("name":"ListLevel","action":"close")"}), menu);
  EXPECT_EQ(FrameOf(TraceLines(r.out, {R"("name":"Fade","action":"close")"}).back(), {}), menu + 27);
  EXPECT_EQ(TraceLines(r.out, {R"("kind":"sound","clip":"musicMainMenu_)"}).size(), 2u);
}

TEST_F(Screens, StoredNonsenseReadsSafelyAndIsLeftAsItWas) {
  struct Case {
    const char* prefs;
    const char* record;
  };
  const Case cases[] = {
      {"prefs set LastLevelKey int 77\nprefs set CurrentLevelKey int 3\n", R"("kind":"list","first":11,"last":16)"},
      {"prefs set LastLevelKey int 0\n", R"("kind":"list","first":0,"last":5)"},
      {"prefs set LastLevelKey int -5\nprefs set CurrentLevelKey int -5\n", R"("kind":"list","first":0,"last":5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefs);
    SimRun r = Sim_(std::string(kMenuLaunch) + c.prefs + "start\ntap LevelButton\nwait 1\ntap BackButton\nwait 1\ntap PlayButton\nwait 1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, c.record)) << r.out;
    EXPECT_EQ(TraceLines(r.out, {R"("key":"LastLevelKey")"}).size(), 1u) << "read without rewriting";
    EXPECT_TRUE(Has(r.out, R"("kind":"level","action":"load")")) << "the menu still plays";
  }
  // A record that is no state shows a locked level.
  SimRun r = Sim_(std::string(kMenuLaunch) + "prefs set LevelStatusKey1 int 9\nstart\ntap LevelButton\nwait 1\ntap LevelCell_2\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Has(r.err, "tap: the button \"LevelCell_2\" is disabled")) << r.err;
  EXPECT_EQ(TraceLines(r.out, {R"("key":"LevelStatusKey1")"}).size(), 1u);
}

TEST_F(Screens, ScriptErrorsOfTapAndScroll) {
  const std::pair<const char*, const char*> cases[] = {
      {"start\ntap NoSuchButton\n", ":3: tap: no active button named \"NoSuchButton\""},
      {"start\nscroll 100\n", ":3: scroll: no list is shown"},
      {"scroll many\n", ":2: bad number \"many\""},
      {"tap\n", ":2: \"tap\" takes 1 argument(s)"},
  };
  for (auto [script, message] : cases) {
    SimRun r = Sim_(std::string(kMenuLaunch) + script);
    EXPECT_EQ(r.status, 2) << script;
    EXPECT_TRUE(Has(r.err, message)) << script << " gave: " << r.err;
  }
  SimRun privacy = Sim_(std::string(kMenuLaunch) + "start\ntap PrivacyButton\n");
  ASSERT_EQ(privacy.status, 0) << privacy.err;
  EXPECT_TRUE(Has(privacy.out, R"("kind":"url","url":"https://)")) << privacy.out;
}

}  // namespace
}  // namespace tickle::test
