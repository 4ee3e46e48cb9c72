// `tickle sim`: scripts drive the real play scene; the trace is deterministic; script errors
// name their line and exit 2.
#include "tests/app/sim_fixture.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "engine/platform/instance_lock.h"

namespace tickle::test {
namespace {

// With no stored preferences this is a first launch, so `start` alone opens GamePlay and loads
// level 1. `load 3` then has to destroy level 1 before its own level appears, which is why both a
// destroy and a second load are expected.
TEST_F(Sim, AFirstLaunchWritesProgressScreensAndTheLevelLoadToTheTrace) {
  SimRun r = Sim_("start\nwait 0.5\nload 3\nwait 0.1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Each fragment is searched from the beginning of the trace, so this list proves presence and
  // not order. Only the first fragment also pins a time and a frame: the progress record has to be
  // written in frame 0.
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

// The comparison covers whole traces, times and frame numbers included, so anything taken from the
// wall clock, from addresses or from unseeded randomness would break it. Both runs use the default
// seed.
TEST_F(Sim, SameScriptSameSeedSameTraceByteForByte) {
  const char* script = "prefs set FirstOpenKey int 0\nstart\nload 2\nwait 1\nload 1\nwait 0.5\n";
  SimRun a = Sim_(script), b = Sim_(script);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  // Two empty traces would also be equal. This line makes sure the runs really got as far as the
  // main menu, which the stored FirstOpenKey of 0 selects.
  EXPECT_NE(a.out.find(R"("kind":"screen","name":"MainMenu","action":"open")"), std::string::npos);
}

TEST_F(Sim, ScriptErrorsNameTheirLineAndStopTheRun) {
  struct Case {
    const char* script;
    const char* message;
  };
  // Messages are matched as substrings, starting at the colon after the script's path, so a case
  // may give just the part that matters. The seed 4294967296 is 2^32, one more than an unsigned
  // 32-bit number can hold.
  const Case cases[] = {
      {"start\n\n# comment\nfly 3\nload 2\n", ":4: unknown command \"fly\""},
      {"wait abc\n", ":1: bad number \"abc\""},
      {"start\nscreen 100 200\n", ":2: \"screen\" must come before \"start\""},
      {"prefs set K bool 1\n", ":1: unknown preference type \"bool\""},
      {"load 3\nuntil win 0.5\n", ":2: until win: not reached within 0.5 s"},
      {"wait\n", ":1: \"wait\" takes 1 argument(s)"},
      // times are finite, from 0 to an hour
      {"start\nwait 1e18\n", ":2: bad time \"1e18\" (seconds from 0 to 3600)"},
      {"wait 3600.5\n", ":1: bad time \"3600.5\""},
      {"wait -0.1\n", ":1: bad time \"-0.1\""},
      {"wait nan\n", ":1: bad time \"nan\""},
      {"wait inf\n", ":1: bad time \"inf\""},
      {"load 3\nuntil win 1e9\n", ":2: bad time \"1e9\""},
      // the board waits need a loaded level, its cells and its hint steps
      {"prefs set FirstOpenKey int 0\nstart\nuntil clear 0 1 5\n", ":3: until clear: no level is loaded"},
      {"load 3\nuntil clear 0 1\n", ":2: \"until clear\" takes 4 argument(s)"},
      {"load 3\nuntil clear 0 1 5\n", ":2: until clear: the board has no cell 0"},
      {"load 3\nuntil step 0 5 6\n", ":2: \"until step\" takes 3 argument(s)"},
      {"load 3\nuntil step 4 5\n", ":2: until step: the level has no hint step 4"},
      {"load 3\nuntil step 0 5\n", ":2: until step: hint step 0 is a swap, not an item or trap"},
      {"load 3\nuntil step x 5\n", ":2: bad whole number \"x\""},
      {"load 3\nuntil door 5\n", ":2: until needs win, lose, popup, clear or step, not \"door\""},
      // 1e39 is a double but no float
      {"prefs set Speed float 1e39\n", ":1: bad number \"1e39\""},
      {"press 1 2; wait 1\n", ":1: only press, move, release, wheel and key share a line, not \"wait\""},
      {"key escape\n", ":1: key: unknown key \"escape\" (back, tab, backtab, enter, up, down, pageup or pagedown)"},
      {"key\n", ":1: \"key\" takes 1 argument(s)"},
      {"press 1 2; key back up\n", ":1: \"key\" takes 1 argument(s)"},
      {"wheel 1\n", ":1: \"wheel\" takes 2 argument(s)"},
      {"wheel 0 inf\n", ":1: bad number \"inf\""},
      {"press 1 2;; release 1 2\n", ":1: an empty command between \";\""},
      {"press 1 2;\n", ":1: an empty command after \";\""},
      {"press 1 x; release 1 2\n", ":1: bad number \"x\""},
      {"start\nseed 3\n", ":2: \"seed\" must come before \"start\""},
      {"seed -1\n", ":1: bad seed \"-1\""},
      {"seed 4294967296\n", ":1: bad seed"},
      // a shared script writes its pictures inside the folder it runs in, and only pictures
      {"shot /tmp/x.png\n", ":1: shot: \"/tmp/x.png\" must be a relative .png path without \"..\""},
      {"shot a/../../x.png\n", ":1: shot: \"a/../../x.png\" must be"},
      {"shot x.txt\n", ":1: shot: \"x.txt\" must be"},
  };
  for (const Case& k : cases) {
    SimRun r = Sim_(k.script);
    EXPECT_EQ(r.status, 2) << k.script;
    EXPECT_NE(r.err.find(k.message), std::string::npos) << k.script << " gave: " << r.err;
  }
  // A first launch loads level 1 by itself, so the check looks for id 2, which only the line after
  // the bad command could have loaded.
  SimRun r = Sim_("start\nfly\nload 2\n");
  EXPECT_EQ(r.out.find(R"("action":"load","id":2)"), std::string::npos);  // nothing after it ran
  // Both ends of the allowed range are accepted, 0 as well as 3600, while 3600.5 and -0.1 are
  // refused in the table above. The hour is simulated time.
  r = Sim_("start\nwait 0\nwait 3600\n");  // the longest wait there is
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(Sim, PointerCallsOnOneLineShareAFrameAndSeedIsTheSeedOption) {
  // The level loads one frame after a line of three calls, three frames after three lines.
  auto loadFrame = [](const std::string& trace) {
    // The last load of level 2 is located first, then the newline before it, so that the "frame"
    // read belongs to the same record. `stoi` stops at the comma after the number. The trace must
    // contain that load, on a line after its first.
    size_t at = trace.rfind(R"("kind":"level","action":"load","id":2)");
    size_t line = trace.rfind('\n', at);
    return std::stoi(trace.substr(trace.find("\"frame\":", line) + 8));
  };
  SimRun one = Sim_("start\npress 10 10; move 20 20; release 20 20\nload 2\n");
  SimRun three = Sim_("start\npress 10 10\nmove 20 20\nrelease 20 20\nload 2\n");
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(three.status, 0) << three.err;
  // Three lines take three frames and one shared line takes one, so the load comes 3 - 1 = 2
  // frames later. Comparing the two runs keeps the test independent of how many frames the launch
  // itself uses.
  EXPECT_EQ(loadFrame(three.out), loadFrame(one.out) + 2);
  // Only lines of pointer calls split: elsewhere ";" belongs to the value.
  SimRun push = Sim_("services latency 0.05\nstart\nwait 0.3\npush Hi one; two\nwait 0.2\n");
  ASSERT_EQ(push.status, 0) << push.err;
  // The body has to arrive whole, with its semicolon and the space after it. Had the line been
  // split, the message would end at "one" and "two" would be an unknown command.
  EXPECT_NE(push.out.find(R"("kind":"messaging","action":"message","title":"Hi","body":"one; two")"), std::string::npos)
      << push.out;

  const std::string play = "start\nload 2\nwait 0.3\ndrag 1 4\nwait 2\n";
  // Equal traces also mean that the `seed` line itself adds no frame and no record. The drag and
  // the two seconds after it give the seed a chance to matter.
  EXPECT_EQ(Sim_("seed 9\n" + play).out, Sim_(play, "--seed 9").out);
}

// The last argument of `Sim_` selects the shipped assets by leaving out `--assets`. The script
// ends with `load 2` after the second `key back`, a command that must never run: quitting from the
// main menu ends the script early, yet with status 0.
TEST_F(Sim, KeysAndTheWheelActAsInTheWindow) {
  // The wheel over the level list scrolls it, alone or with other input in its frame; the page
  // key scrolls it without the pointer; back leaves it, and back on the main menu ends the run.
  SimRun r = Sim_("prefs set FirstOpenKey int 0\nstart\nwait 1\ntap LevelButton\nwait 1\nmove 540 960\n"
                  "wheel 0 -4\nwait 1\nkey pagedown; move 541 960\nwait 1\nkey back\nwait 1\nkey back\nload 2\n",
                  "", "", true);
  ASSERT_EQ(r.status, 0) << r.err;
  auto lists = TraceLines(r.out, {R"("kind":"list")"});
  ASSERT_GE(lists.size(), 3u) << r.out;
  EXPECT_NE(lists.front().find(R"("first":0)"), std::string::npos);
  const long opened = FrameOf(r.out, {R"("name":"ListLevel","action":"open")"});
  // The wheel moves the first visible row from 0 to 1, and the page key moves it on to 3.
  // `FrameOf` gives -1 for a record that is missing, so each "greater than" check also fails when
  // the scroll did not happen.
  const long wheeled = FrameOf(r.out, {R"("kind":"list","first":1)"});
  EXPECT_GT(wheeled, opened);
  const long paged = FrameOf(r.out, {R"("kind":"list","first":3)"});
  EXPECT_GT(paged, wheeled) << r.out;
  EXPECT_NE(r.out.find(R"("name":"ListLevel","action":"close")"), std::string::npos);
  EXPECT_EQ(r.out.find(R"("kind":"level","action":"load","id":2)"), std::string::npos) << "the run went on after quitting";
  // Tab chooses a button and enter clicks it: on the main menu the topmost one is the settings
  // button, which folds its group out with its sound.
  const std::string menu = "prefs set FirstOpenKey int 0\nstart\nwait 1\n";
  // Tab and enter share one line and so one frame, which means the choice made by the first key
  // must already hold when the second is handled. The clip closeSetting is the one played when the
  // group opens.
  SimRun settings = Sim_(menu + "key tab; key enter\nwait 1\n", "", "", true);
  ASSERT_EQ(settings.status, 0) << settings.err;
  EXPECT_NE(settings.out.find(R"("kind":"sound","clip":"closeSetting")"), std::string::npos) << settings.out;
  // The counterpart of the run above: without a tab before it, enter has no button to click, so
  // the settings group must stay folded and silent.
  SimRun idle = Sim_(menu + "key enter\nwait 1\n", "", "", true);  // nothing chosen yet
  EXPECT_EQ(idle.out.find(R"("kind":"sound","clip":"closeSetting")"), std::string::npos) << idle.out;
}

TEST_F(Sim, AScreenOfAnotherShapeShowsTheGameLetterboxed) {
  // 400 x 1090 is taller than 9 : 21: the game's screen is 400 x 933 between bars, buttons are
  // tapped at their places in it, and a shot is the whole 400 x 1090 with the bars.
  fs::path file = dir_ / "script.txt";
  // `shot` accepts only relative paths, so the picture lands in the folder the command runs in.
  // That is why the script is written by hand here and run after a `cd` into the test's directory,
  // instead of through `Sim_`.
  std::ofstream(file) << "prefs set FirstOpenKey int 0\nscreen 400 1090\nstart\nwait 1\ntap LevelButton\nwait 1\n"
                         "shot tall.png\n";
  SimRun r = Run("cd " + dir_.string() + " && " + TICKLE_BINARY_DIR + "/app/tickle sim script.txt --trace - 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(R"("name":"ListLevel","action":"open")"), std::string::npos) << r.out;
  std::ifstream png(dir_ / "tall.png", std::ios::binary);
  // A PNG begins with an 8-byte signature, a 4-byte chunk length and the 4 letters IHDR, which
  // puts the width at byte 16 and the height at byte 20. The buffer starts as zeros, so a missing
  // file fails the size checks below.
  std::string header(24, '\0');
  png.read(header.data(), 24);
  auto word = [&](int at) {
    // PNG numbers are big-endian. Each char goes through `uint8_t` first because char may be
    // signed: 400 is stored as 00 00 01 90, and a negative 0x90 would spread its sign over the
    // higher bytes. The height 1090 is 00 00 04 42, or 4 * 256 + 66.
    return uint32_t(uint8_t(header[at])) << 24 | uint32_t(uint8_t(header[at + 1])) << 16 |
           uint32_t(uint8_t(header[at + 2])) << 8 | uint8_t(header[at + 3]);
  };
  EXPECT_EQ(word(16), 400u);  // the PNG header's width and height
  EXPECT_EQ(word(20), 1090u);
}

TEST_F(Sim, AShotDrawsTheCurrentFrameIntoAPicture) {
  fs::path file = dir_ / "script.txt";
  std::ofstream(file) << "prefs set FirstOpenKey int 0\nload 2\nwait 0.3\nshot pictures/level2.png\n";
  // The folder has to exist before the run, since `shot` reports an error for a path whose folder
  // is missing, as the second half of this test shows.
  fs::create_directory(dir_ / "pictures");
  SimRun r = Run("cd " + dir_.string() + " && " + TICKLE_BINARY_DIR + "/app/tickle sim script.txt --trace - 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(R"("msg":"[app] shot: pictures/level2.png written")"), std::string::npos) << r.out;
  std::ifstream png(dir_ / "pictures/level2.png", std::ios::binary);
  std::string signature(8, '\0');
  png.read(signature.data(), 8);
  EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
  // The order of the redirections matters: standard error is first pointed at the pipe, then
  // standard output is thrown away. The other way round both would go to /dev/null and `r.out`
  // would be empty.
  r = Run("cd " + dir_.string() + " && echo 'shot missing/x.png' > bad.txt && " + TICKLE_BINARY_DIR +
          "/app/tickle sim bad.txt 2>&1 >/dev/null");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("bad.txt:1: shot: "), std::string::npos) << r.out;
}

// Writing to /dev/full fails with "No space left on device". The three forms cover a named trace
// file, standard output asked for with "-", and standard output by default. The status is 1, as
// the script itself is fine; script errors give 2.
TEST_F(Sim, ATraceThatCannotBeWrittenFailsTheRun) {
  for (const char* where : {"--trace /dev/full", "--trace - >/dev/full", ">/dev/full"}) {
    SimRun r = Sim_("start\nwait 0.5\n", where);
    EXPECT_EQ(r.status, 1) << where;
    EXPECT_NE(r.err.find("tickle: the trace was not written to "), std::string::npos) << where << ": " << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << where << ": " << r.err;
  }
}

TEST_F(Sim, ScriptsThatAreNotTextFilesAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: the script is a directory
    const char* message;
  };
  // The NUL case passes its length, because a plain C string would end at "wa". The reported line
  // is the one holding the first bad byte. 0xE9 opens a three-byte sequence that the newline cuts
  // short, and 0xC0 can never occur in UTF-8.
  const Case cases[] = {
      {"a directory", "", "is a directory, not a file"},
      {"a NUL byte", std::string("start\nwa\0it 1\n", 13), "script.txt:2: not a text file (byte 0x00)"},
      {"a picture", "\x89PNG\r\n\x1a\n", "script.txt:1: not a text file (byte 0x89)"},
      {"bytes that are not UTF-8", "# caf\xe9\nstart\n", "script.txt:1: not a text file (byte 0xE9)"},
      {"an overlong slash", "start\n\xc0\xaf\n", "script.txt:2: not a text file (byte 0xC0)"},
  };
  const fs::path file = dir_ / "script.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The path may hold a directory from the first case or a file from a later one. A directory
    // left there would keep the stream below from opening the file.
    fs::remove_all(file);
    if (c.bytes.empty()) {
      fs::create_directory(file);
    } else {
      std::ofstream(file, std::ios::binary) << c.bytes;
    }
    std::string cmd = std::string(TICKLE_BINARY_DIR) + "/app/tickle sim " + file.string() + " 2>&1";
    SimRun r = Run(cmd);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    // Standard error is merged into `out`, so exactly one newline means that the message is all
    // the program printed: the refusal comes before any trace record.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
  fs::remove_all(file);
  // UTF-8 in a comment is text.
  EXPECT_EQ(Sim_("# caf\xc3\xa9 \xf0\x9f\x91\xb9\r\nstart\r\n").status, 0);
}

TEST_F(Sim, ASecondInstanceOnTheSameDataDirectorySaysSoAndExits1) {
  const fs::path data = dir_ / "data";
  InstanceLock running;  // this test stands for the game already running there
  // Nothing creates `data` before this call, so `Acquire` has to cope with a directory that does
  // not exist yet. The test process holds the lock itself, which is why its own process id is
  // expected in the message.
  ASSERT_EQ(running.Acquire(data), InstanceLock::Result::Acquired);
  SimRun second = Sim_("start\nwait 0.1\n", "--data-dir " + data.string());
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("[app] another instance of the game (process " + std::to_string(getpid()) +
                            ") is using the data directory " + data.string()),
            std::string::npos)
      << second.err;
  EXPECT_TRUE(second.out.empty()) << second.out;
  // The second instance must give up before it opens the stored preferences. With no database file
  // and no trace output, it has touched nothing that the running game could be using.
  EXPECT_FALSE(fs::exists(data / "preferences.db"));

  // The same command succeeds once the lock is released, so the refusal above came from the lock
  // and not from the directory or the script.
  running.Release();
  SimRun after = Sim_("start\nwait 0.1\n", "--data-dir " + data.string());
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_TRUE(fs::exists(data / "preferences.db"));
}

// Runs that ended without cleaning up (killed, timed out) leave their temporary data directory;
// the next run removes those, and never those of runs still going.
TEST_F(Sim, TemporaryDataLeftByEndedRunsIsRemovedByTheNextRun) {
  const fs::path tmp = dir_ / "tmp";
  fs::create_directories(tmp);
  const char* oldTmp = std::getenv("TMPDIR");
  // The old value is copied because the pointer from `getenv` may no longer be valid after
  // `setenv`. Whether the variable was set at all is kept in `oldTmp`, since unset and empty must
  // be restored differently.
  const std::string savedTmp = oldTmp ? oldTmp : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  const fs::path ended = MakeTemporaryDir("tickle-data");
  const fs::path going = MakeTemporaryDir("tickle-data");
  const fs::path unlocked = MakeTemporaryDir("tickle-data");  // no lock file: not known as a run's
  const fs::path other = MakeTemporaryDir("tickle-other");
  // TMPDIR is put back before the first assertion, so a failure further down cannot leave it
  // changed for later tests. The simulated run gets its own value through the `env` argument of
  // `Sim_`.
  oldTmp ? setenv("TMPDIR", savedTmp.c_str(), 1) : unsetenv("TMPDIR");
  for (const fs::path& d : {ended, going, unlocked, other}) {
    // An empty path would make the next line write preferences.db into the working directory, so
    // the test stops here instead.
    ASSERT_FALSE(d.empty());
    std::ofstream(d / "preferences.db") << "x";
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // a run that takes its lock and is killed
    InstanceLock lock;
    // SIGKILL lets no destructor run, so the directory is left as a killed run leaves it. `_exit`
    // is reached only when the lock was not obtained; it keeps the child from running the test
    // program's exit handlers, and `WIFSIGNALED` below then fails.
    if (lock.Acquire(ended) == InstanceLock::Result::Acquired) kill(getpid(), SIGKILL);
    _exit(1);
  }
  int st = 0;
  // The child must be gone before the simulation starts, otherwise its lock could still be held
  // and `ended` would count as a run in progress.
  ASSERT_EQ(waitpid(child, &st, 0), child);
  ASSERT_TRUE(WIFSIGNALED(st));
  // This lock has to live until the end of the test, because it is what marks `going` as in use
  // while the simulated run clears up.
  InstanceLock stillGoing;
  ASSERT_EQ(stillGoing.Acquire(going), InstanceLock::Result::Acquired);

  SimRun r = Sim_("start\nwait 0.1\n", "", "TMPDIR=" + tmp.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists(going / "preferences.db"));
  EXPECT_TRUE(fs::exists(unlocked / "preferences.db"));
  EXPECT_TRUE(fs::exists(other / "preferences.db"));
  // The run removed its own directory too: only the three that stay are left.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 3);
}

TEST_F(Sim, VerifyShowsWhyALevelDoesNotLoad) {
  // This replaces the fixture's own level 2 with one whose component type is unknown. Level 4
  // needs no preparation, as the fixture writes only levels 1, 2, 3, 22 and 50.
  std::ofstream(dir_ / "assets/Levels/Level_2.json")
      << R"({"format_version": 1, "root": {"name": "L", "components": [{"type": "NoSuchThing"}]}})";
  // One job and two jobs must report the same reasons, so a message may not be lost or cut when
  // levels are checked side by side. One failed level does not keep the other from being reported.
  for (const char* jobs : {"1", "2"}) {
    SimRun r = Run(std::string(TICKLE_BINARY_DIR) + "/app/tickle verify 2,4 --jobs " + jobs + " --assets " +
                   (dir_ / "assets").string() + " 2>&1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Level 2: FAILED (does not load: [template] " + (dir_ / "assets").string() +
                         "/Levels/Level_2.json: object \"L\" > component \"NoSuchThing\": unknown component type)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Level 4: FAILED (does not load: [template] "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("no such file"), std::string::npos) << r.out;
  }
}

// Two launches share one data directory. The first stores FirstOpenKey as 0, and the second has to
// read it back from preferences.db to choose the main menu.
TEST_F(Sim, UntilLoseWaitsForTheOutcomeAndDataDirKeepsProgress) {
  fs::path data = dir_ / "data";
  SimRun first = Sim_("start\nwait 0.1\n", "--data-dir " + data.string());
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(fs::exists(data / "preferences.db"));
  SimRun second = Sim_("start\nwait 0.1\n", "--data-dir " + data.string());
  // The second launch is no first launch: the main menu opens instead of level 1.
  EXPECT_NE(second.out.find(R"("name":"MainMenu")"), std::string::npos) << second.out;
  // A launch that finds the value stored has no reason to write it, so the key must not appear in
  // the second trace at all.
  EXPECT_EQ(second.out.find(R"("key":"FirstOpenKey")"), std::string::npos);
}

TEST_F(Sim, APlayerDragSolvesAShippedLevelAndTheWinPopupRecordsIt) {
  // Against the real assets: level 2's wall cell dragged onto the plain cell below it.
  // The log goes to its own file: mixed into the trace it could split a record.
  SimRun r = Sim_("prefs set FirstOpenKey int 0\nload 2\nwait 0.3\ndrag 1 4\nuntil win 10\nuntil popup 3\n"
                  "wait 0.5\ntap NextButton\nwait 1\n",
                  "", "", true);
  // This status covers the waits as well: an `until` that is not reached in time, or a `tap` on a
  // button that is not active, ends the script with 2. `until popup` comes before the tap because
  // NextButton belongs to the popup.
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* frag : {R"("kind":"event","name":"OnStopMove")", R"("kind":"sound","clip":"tapToCell")",
                           R"("kind":"event","name":"OnSwap")", R"("kind":"outcome","result":"win","id":2)",
                           R"("kind":"screen","name":"WinPopup","action":"open")",
                           R"("kind":"prefs","key":"CurrentLevelKey","value":3)",
                           // its Next button moves on to the next level
                           R"("kind":"level","action":"destroy","id":2)", R"("kind":"level","action":"load","id":3)"})
    EXPECT_NE(r.out.find(frag), std::string::npos) << frag;
}

TEST_F(Sim, TheSoundAndMusicSwitchesSetByPrefsHoldFromTheStart) {
  // Level 2 won with a drag: a swap sound, then 1 s after the win the music ducks and a win
  // jingle plays; level 1 of a first launch starts with gameplay music.
  const std::string win = "load 2\nwait 0.3\ndrag 1 4\nuntil win 10\nwait 2.5\n";
  // Each switch must silence its own kind and leave the other alone. With sound off the music
  // still ducks and recovers; with music off the win jingle still plays, so the jingle may not
  // depend on the music channel.
  const struct {
    std::string prefs;
    std::vector<const char*> present, absent;
  } cases[] = {
      {"", {R"("kind":"sound","clip":"tapToCell","channel":"effect")", R"("kind":"music","action":"duck_end")",
            R"("kind":"sound","clip":"dialogWin_)"}, {}},
      {"prefs set SoundKey int 0\n", {R"("kind":"music","action":"duck_end")"},
       {R"("channel":"effect")"}},
      {"prefs set MusicKey int 0\n", {R"("kind":"sound","clip":"dialogWin_)"},
       {R"("kind":"music","action":"start")", R"("channel":"music")"}},
  };
  for (const auto& c : cases) {
    // The preferences are set before `start`, so the switches are read from storage and not
    // toggled in the menu. The closing wait of 2.5 s leaves room for the 1 s delay after the win
    // and for the end of the duck.
    SimRun r = Sim_(c.prefs + "start\nwait 0.2\n" + win, "", "", true);
    ASSERT_EQ(r.status, 0) << c.prefs << r.err;
    for (const char* frag : c.present) EXPECT_NE(r.out.find(frag), std::string::npos) << c.prefs << frag;
    for (const char* frag : c.absent) EXPECT_EQ(r.out.find(frag), std::string::npos) << c.prefs << frag;
  }
}

TEST_F(Sim, ServicesStartAndApplyTheServedConfigurationWithScriptedChanges) {
  // The fixture's small asset folder has no service settings, so they are copied in before the
  // run.
  for (const char* f : {"ServicesSettings.json", "RemoteConfig.json", "AdmobSettings.json", "MaxSettings.json"})
    fs::copy_file(fs::path(TICKLE_SOURCE_DIR) / "assets" / f, dir_ / "assets" / f);
  fs::path data = dir_ / "data";
  SimRun r = Sim_("remote adduration 12\nremote theme winter\nservices latency 0.05\nstart\nwait 0.5\n"
                  "push Hello New levels are here\nwait 0.2\n",
                  "--data-dir " + data.string());
  ASSERT_EQ(r.status, 0) << r.err;
  // Each search begins where the previous fragment was found, so the list also checks order:
  // start-up, fetch, the values, the ad load and last the pushed message. The key `theme` is
  // served like the others but must be reported as ignored.
  size_t at = 0;
  for (const char* frag : {
           R"("msg":"Firebase Initialized")", R"("msg":"Fetching data...")", R"("msg":"Fetch completed successfully!")",
           R"("kind":"remote","key":"","value":"","status":"success")",
           R"("kind":"remote","key":"adduration","value":"12","status":"applied")",
           R"("kind":"remote","key":"ad_inhouse","value":"101-asset:CrossAds/Videos/castle_dash.mp4-)",
           R"("kind":"remote","key":"use_admob","value":"true","status":"applied")",
           R"("kind":"remote","key":"theme","value":"winter","status":"ignored")",
           R"("kind":"ad","format":"interstitial","backend":"network","action":"load")",
           R"("kind":"messaging","action":"message","title":"Hello","body":"New levels are here")",
           R"("msg":"title: Hello")", R"("msg":"body: New levels are here")"}) {
    size_t found = r.out.find(frag, at);
    ASSERT_NE(found, std::string::npos) << frag << " (in order)\n" << r.out;
    at = found;
  }
  for (const char* frag : {R"("kind":"messaging","action":"token")", R"("kind":"attribution","action":"push_token")",
                           R"("kind":"analytics","name":"LevelLoaded_01","params":{})", R"("kind":"social","action":"activate")"})
    EXPECT_NE(r.out.find(frag), std::string::npos) << frag;
  // Analytics events go to a file in the data directory as well as to the trace. It is read only
  // after the run has ended, when everything has been written.
  std::stringstream analytics;
  analytics << std::ifstream(data / "analytics.jsonl").rdbuf();
  EXPECT_NE(analytics.str().find(R"("name":"LevelLoaded_01","params":{}})"), std::string::npos);

  SimRun missing = Sim_("services dependency missing\nstart\nwait 0.5\n");
  EXPECT_NE(missing.out.find(R"("level":"error","msg":"Could not resolve all Firebase dependencies: UnavailableMissing")"),
            std::string::npos);
  // Without its dependencies the service must stay entirely quiet, so not even the event for the
  // level that a first launch loads may appear.
  EXPECT_EQ(missing.out.find(R"("kind":"analytics")"), std::string::npos);
  // The expected message holds a complete time of day, which can match on every run only because
  // the services use a simulated clock, here moved on by 7200 s, or two hours.
  SimRun throttled = Sim_("services fetch throttled\nservices clock +7200\nstart\nwait 0.5\n");
  EXPECT_NE(throttled.out.find(R"("msg":"Fetch throttled until 2026-01-01 03:00:00")"), std::string::npos) << throttled.out;
}

TEST_F(Sim, AnAppOpenAdComesBackWithTheAppAndTheViewerClosesIt) {
  for (const char* f : {"ServicesSettings.json", "RemoteConfig.json", "AdmobSettings.json", "MaxSettings.json"})
    fs::copy_file(fs::path(TICKLE_SOURCE_DIR) / "assets" / f, dir_ / "assets" / f);
  // The ad closes 2 s after it is shown, so the wait of 3 s after `resume` outlasts it and leaves
  // time for the next load. The interstitial is made to fail, which must not disturb the app open
  // ad.
  SimRun r = Sim_("services latency 0.05\nads appopen close 2\nads interstitial fail\nstart\nwait 1\npause\nwait 0.5\n"
                  "resume\nwait 3\n");
  ASSERT_EQ(r.status, 0) << r.err;
  size_t at = 0;
  // The order is checked as in the services test. The odd revenue figure is 0.001234 held as a
  // float and printed with a double's digits, so changing the type it passes through would change
  // this text.
  for (const char* frag : {
           R"("kind":"ad","format":"appopen","backend":"network","action":"load")",
           R"("kind":"ad","format":"interstitial","backend":"network","action":"fail",)",
           R"("msg":"App State is Background")", R"("msg":"App State is Foreground")",
           R"("kind":"ad","format":"appopen","backend":"network","action":"show")",
           R"("kind":"screen","name":"Ad","action":"open","format":"appopen")",
           R"("msg":"Track App Open Ad Revenue: 0.0012339999666437507 - )",
           R"("kind":"screen","name":"Ad","action":"close","format":"appopen")",
           R"("kind":"ad","format":"appopen","backend":"network","action":"close")",
           R"("msg":"Loading the app open ad.")"}) {
    size_t found = r.out.find(frag, at);
    ASSERT_NE(found, std::string::npos) << frag << " (in order)\n" << r.out;
    at = found;
  }
}

TEST_F(Sim, SdkCallbacksKeepTheTraceTheSameEveryRunAtAnyLatency) {
  // Each latency is compared only with itself; the two traces may differ from each other. At 60
  // frames a second, 0.05 s is three frames, so callbacks arrive while the script is already
  // running.
  for (const char* latency : {"0", "0.05"}) {
    std::string script = std::string("services latency ") + latency + "\nstart\nwait 0.3\npush A b\nwait 0.2\nload 2\nwait 0.3\n";
    SimRun a = Sim_(script), b = Sim_(script);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out) << "latency " << latency;
  }
}

// Remote values and the fetch result must be set before `start`, while `push` is refused until the
// app has started. Bad words, ranges and number formats are reported with the script's line, like
// any other script error.
TEST_F(Sim, ServicesCommandsRefuseWhatTheyCannotDo) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"services fetch maybe\n", ":1: services fetch needs success, error, throttled or timeout"},
      {"services dependency gone\n", ":1: services dependency needs available or missing"},
      {"services latency -1\n", ":1: services latency needs 0 to 3600 s"},
      {"services clock 5\n", ":1: services clock needs +SECONDS"},
      {"services weather rain\n", ":1: unknown services setting \"weather\""},
      {"start\nremote adduration 5\n", ":2: \"remote\" must come before \"start\""},
      {"start\nservices fetch error\n", ":2: \"services fetch\" must come before \"start\""},
      {"push Hi there\n", ":1: \"push\" needs a started app"},
      {"ads video ready\n", ":1: ads needs interstitial, rewarded, banner or appopen"},
      {"ads rewarded sometimes\n", ":1: ads rewarded needs ready, fail, noreward, showfail, error, latency, close or paid"},
      {"ads rewarded error x\n", ":1: ads rewarded error needs a whole error code, not \"x\""},
      {"ads banner latency -1\n", ":1: ads banner latency needs 0 to 3600 s"},
      {"ads interstitial paid 0.5\n", ":1: ads interstitial paid needs whole millionths"},
      {"ads appopen ready now\n", ":1: usage: ads FORMAT"},
  };
  for (const Case& k : cases) {
    SimRun r = Sim_(k.script);
    EXPECT_EQ(r.status, 2) << k.script;
    EXPECT_NE(r.err.find(k.message), std::string::npos) << k.script << " gave: " << r.err;
  }
}

TEST_F(Sim, MissingScriptAndBadArgumentsAreRefused) {
  struct Case {
    const char* args;
    const char* message;
  };
  // The limits of `--time` are those of a script's `wait`, and even -1e-9 is refused instead of
  // being rounded to 0. No script named x exists either, yet the message has to name `--seed`.
  const Case cases[] = {
      {"sim /nonexistent/script", "tickle: cannot read the script \"/nonexistent/script\": No such file"},
      {"sim x --seed notanumber", "--seed"},
      {"screenshot --level 1 --time 1e300 --out x.png",
       "tickle screenshot: --time: bad time \"1e300\" (seconds from 0 to 3600)"},
      {"screenshot --level 1 --time nan --out x.png", "bad time \"nan\""},
      {"screenshot --level 1 --time 3601 --out x.png", "bad time \"3601\""},
      {"screenshot --level 1 --time -1e-9 --out x.png", "bad time \"-1e-9\""},
  };
  for (const Case& c : cases) {
    SimRun r = Run("cd " + dir_.string() + " && " + TICKLE_BINARY_DIR + "/app/tickle " + c.args + " 2>&1");
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << " gave: " << r.out;
  }
  // The commands run inside the test's directory, so a picture from a refused screenshot would
  // turn up here.
  EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}

TEST_F(Sim, AScreenshotThatCannotBeWrittenFailsTheRun) {
  // `--out` takes an absolute path, unlike `shot` in a script. A picture of 64 by 64 is small
  // enough that the failed write may show only when buffered data is flushed, and it must still
  // end in status 1.
  SimRun r = Run(std::string(TICKLE_BINARY_DIR) + "/app/tickle screenshot --level 1 --time 0 --size 64x64 --out /dev/full 2>&1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("[render] /dev/full: cannot be written"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tickle::test
