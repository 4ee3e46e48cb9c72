// The cross-promotion end to end through `tickle sim`: the promo videos served from a local HTTP
// server, one data directory kept across runs, assertions on the trace and on the directory.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/app/sim_fixture.h"
#include "tests/engine/net/local_server.h"

// Handed to posix_spawn so that the child runs with this process's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

namespace tickle::test {
namespace {

// Reads the whole clip in binary mode. A file that does not open gives an empty string, not an
// error, and the server would then answer 200 with an empty body.
std::string Clip(const char* name) {
  std::stringstream s;
  s << std::ifstream(fs::path(TICKLE_SOURCE_DIR) / "assets/CrossAds/Videos" / name, std::ios::binary).rdbuf();
  return s.str();
}

// Each test gets its own server and data folder, but the runs inside one test share them: what one
// Run stores is there for the next, so the order of the runs is part of the test.
class CrossAds : public Sim {
 protected:
  void SetUp() override {
    Sim::SetUp();
    fs::copy_file(fs::path(TICKLE_SOURCE_DIR) / "assets/RemoteConfig.json", dir_ / "assets/RemoteConfig.json");
    data_ = dir_ / "data";
    fs::create_directories(data_);
    for (const char* name : {"castle_dash.mp4", "goblin_drop.mp4", "troll_bridge.mp4"})
      server_.Set(std::string("/") + name, {200, Clip(name), "video/mp4"});
  }
  // Joins the four fields of an entry with '-': the id, the clip's address on the local server, a
  // link ending in "g" and the id, and the name. Entry(7, ...) has a link ending in "g7". The
  // tests join several entries with ';'.
  std::string Entry(int id, const char* clip, const char* name) {
    return std::to_string(id) + "-" + server_.Url(std::string("/") + clip) + "-https://kestrel.games/g" +
           std::to_string(id) + "-" + name;
  }
  /// Starts on the main menu with `value` served as "ad_inhouse", then runs `then`.
  SimRun Run(const std::string& value, const std::string& then = "wait 2\n", const std::string& before = "") {
    // `before` goes ahead of "start", so preferences and network settings given there are in place
    // when the game starts. FirstOpenKey is written in every run.
    return Sim_("prefs set FirstOpenKey int 0\n" + before + "remote ad_inhouse " + value + "\nstart\n" + then,
                "--trace - --data-dir " + data_.string());
  }
  /// The files of the data directory other than the preferences and the lock.
  std::set<std::string> Files() const {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(data_)) {
      std::string n = e.path().filename().string();
      // The prefix match skips any file whose name begins with "preferences.db", not just that
      // one. The analytics log is left out as well, so what remains is the downloaded clips and
      // any stray file.
      if (n.rfind("preferences.db", 0) != 0 && n != "instance.lock" && n != "analytics.jsonl") out.insert(n);
    }
    return out;
  }
  LocalServer server_;
  fs::path data_;
};

TEST_F(CrossAds, FreshInstallSameValueChangedIdAndShrunkList) {
  std::string three = Entry(1, "castle_dash.mp4", "Castle Dash") + ";" + Entry(2, "goblin_drop.mp4", "Goblin Drop") +
                      ";" + Entry(3, "troll_bridge.mp4", "Troll Bridge");
  SimRun first = Run(three);
  ASSERT_EQ(first.status, 0) << first.err;
  auto starts = TraceLines(first.out, {R"("kind":"crossads","action":"download")", R"("result":"start")"});
  ASSERT_EQ(starts.size(), 3u);
  // Slots 0 and 2 have to start in the same frame: the downloads run side by side, not one after
  // another.
  EXPECT_EQ(FrameOf(first.out, {R"("slot":0)", R"("result":"start")"}), FrameOf(first.out, {R"("slot":2)", R"("result":"start")"}));
  EXPECT_EQ(TraceLines(first.out, {R"("key":"CROSS_ADS_TOTAL","value":3)"}).size(), 1u);
  for (const char* slot : {"CROSS_ADS_INFO0", "CROSS_ADS_INFO1", "CROSS_ADS_INFO2"})
    EXPECT_EQ(TraceLines(first.out, {"\"key\":\"", slot}).size(), 1u) << slot;
  EXPECT_EQ(Files(), (std::set<std::string>{"cache1.mp4", "cache2.mp4", "cache3.mp4"}));
  EXPECT_EQ(TraceLines(first.out, {R"("action":"reveal")", R"("shown":true)"}).size(), 1u);

  // The same value again: the clips stored by the first run must be enough, so no download record
  // of any kind may appear.
  SimRun again = Run(three);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(TraceLines(again.out, {R"("action":"download")"}).empty());
  EXPECT_EQ(TraceLines(again.out, {R"("action":"show")", R"("id":"")"}).size(), 0u);  // shown from the cache

  // Only the middle entry's id changes, from 2 to 5; its clip and name stay the same. A single
  // download, for slot 1, shows that a new id alone makes a slot fetch again while its neighbours
  // keep their files.
  std::string changed = Entry(1, "castle_dash.mp4", "Castle Dash") + ";" + Entry(5, "goblin_drop.mp4", "Goblin Drop") +
                        ";" + Entry(3, "troll_bridge.mp4", "Troll Bridge");
  SimRun next = Run(changed);
  ASSERT_EQ(next.status, 0) << next.err;
  auto downloads = TraceLines(next.out, {R"("action":"download")", R"("result":"start")"});
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_NE(downloads[0].find(R"("slot":1,"id":5)"), std::string::npos);
  // cache2.mp4 is expected to stay although no entry has id 2 any longer.
  EXPECT_EQ(Files(), (std::set<std::string>{"cache1.mp4", "cache2.mp4", "cache3.mp4", "cache5.mp4"}));

  std::string two = Entry(1, "castle_dash.mp4", "Castle Dash") + ";" + Entry(5, "goblin_drop.mp4", "Goblin Drop");
  // The list shrinks to two while cache3.mp4 is still in the folder. Several seeds are tried so
  // that one lucky pick cannot hide a third entry that is still being shown.
  for (int seed = 1; seed <= 4; ++seed) {
    SimRun shrunk = Sim_("prefs set FirstOpenKey int 0\nremote ad_inhouse " + two + "\nstart\nwait 2\n",
                         "--trace - --seed " + std::to_string(seed) + " --data-dir " + data_.string());
    ASSERT_EQ(shrunk.status, 0) << shrunk.err;
    EXPECT_EQ(TraceLines(shrunk.out, {R"("key":"CROSS_ADS_TOTAL","value":2)"}).size(), 1u);
    EXPECT_TRUE(TraceLines(shrunk.out, {R"("action":"show")", R"("id":"3")"}).empty());
  }
}

TEST_F(CrossAds, HostileValuesAndServersAreOneLineEachAndLeaveNoFile) {
  server_.Set("/gone.mp4", {404, "missing", "text/plain"});
  server_.Set("/broken.mp4", {500, "oops", "text/plain"});
  // The address redirects to itself, so following it never reaches a body.
  server_.Set("/loop.mp4", {302, "", "text/plain", {{"Location", "/loop.mp4"}}});
  // The status is 200 here, so only a look at the answer itself can turn it down.
  server_.Set("/page.mp4", {200, "<html>a page, not a video</html>", "text/html"});
  std::string many;
  for (int i = 0; i < 10000; ++i) {
    // The separator goes in front of every entry but the first, so the list has no empty last
    // entry; that is a case of its own below.
    if (i) many += ';';
    many += std::to_string(i + 1);
    many += "-asset:nothing.mp4-https://x.y/z-N";
  }
  struct Case {
    const char* name;
    std::string value;
    // Matched against the raw JSON of the trace, which is why quotes inside a message are written
    // \" here. Entries count from 0: one good entry followed by ';' leaves an empty second one,
    // reported as entry 1 with 1 of the 4 fields.
    const char* line;  // a part of the one line that says what was wrong
  } cases[] = {
      {"trailing separator", Entry(1, "castle_dash.mp4", "A") + ";", R"(entry 1 \"\" has 1 of the 4 fields)"},
      {"no separators", "just some text", "has 1 of the 4 fields"},
      {"id out of range", "99999999999-" + server_.Url("/castle_dash.mp4") + "-https://a.b/c-N", "the id is not a whole number"},
      {"huge name", "1-" + server_.Url("/castle_dash.mp4") + "-https://a.b/c-" + std::string(1 << 20, 'n'), "longer than 2048 bytes"},
      {"10000 entries", many, "entries are left out"},
      {"file scheme", "1-file:///etc/passwd-https://a.b/c-N", "Download Error: only http, https and asset"},
      {"javascript scheme", "1-javascript:alert(1)-https://a.b/c-N", "Download Error: only http, https and asset"},
      {"asset outside", "1-asset:../../etc/passwd-https://a.b/c-N", "must name a file inside the assets folder"},
      {"404", Entry(1, "gone.mp4", "N"), "HTTP/1.1 404"},
      {"500", Entry(1, "broken.mp4", "N"), "HTTP/1.1 500"},
      {"redirect loop", Entry(1, "loop.mp4", "N"), "redirect"},
      {"not a video", Entry(1, "page.mp4", "N"), "is not an MP4 video"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Many cases use id 1, so a clip or a stored list left by an earlier case could change the
    // result; each case starts from an empty folder.
    fs::remove_all(data_);
    fs::create_directories(data_);
    SimRun r = Run(c.value);
    ASSERT_EQ(r.status, 0) << r.err;
    // The output is cut in the failure message because one case alone serves a name of 1 << 20
    // characters.
    EXPECT_EQ(TraceLines(r.out, {R"("kind":"log")", c.line}).size(), 1u) << r.out.substr(0, 4000);
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(TraceLines(r.out, {R"("action":"reveal")"}).empty());  // nothing to show
    // A value refused while parsing must stop there, with no total stored and no download begun.
    // Cases that parse and fail later, in the download, do not take this branch.
    if (TraceLines(r.out, {R"("action":"parse")", R"("result":"error")"}).size() == 1) {
      EXPECT_TRUE(TraceLines(r.out, {R"("key":"CROSS_ADS_TOTAL")"}).empty());
      EXPECT_TRUE(TraceLines(r.out, {R"("action":"download")"}).empty());
    }
  }
}

TEST_F(CrossAds, HideWithinTheDelayAndOfflineTap) {
  std::string one = Entry(7, "troll_bridge.mp4", "Troll Bridge");
  // The menu asks for the panel 0.5 s after start; Play hides it before the video's 0.5 s delay.
  SimRun hidden = Run(one, "wait 0.7\ntap PlayButton\nwait 1\n");
  ASSERT_EQ(hidden.status, 0) << hidden.err;
  // The panel is asked for at 0.5 s and the video is due at 1.0 s, so the tap at 0.7 s falls
  // between them. The reveal must still be traced once, as not shown.
  EXPECT_EQ(TraceLines(hidden.out, {R"("action":"reveal")", R"("shown":false)"}).size(), 1u);
  EXPECT_TRUE(TraceLines(hidden.out, {R"("action":"reveal")", R"("shown":true)"}).empty());

  SimRun offline = Run(one, "wait 2\ntap CrossAdsPanel\nwait 0.2\n", "services network offline\n");
  ASSERT_EQ(offline.status, 0) << offline.err;
  EXPECT_EQ(TraceLines(offline.out, {R"("action":"tap")", R"("id":"7")", R"("result":"offline")"}).size(), 1u);
  // An offline tap is recorded but must not open the link.
  EXPECT_TRUE(TraceLines(offline.out, {R"("kind":"url")"}).empty());

  // The same taps without the offline line: the link opens, which shows that the run before was
  // held back by the network setting and not by a tap that missed the panel.
  SimRun online = Run(one, "wait 2\ntap CrossAdsPanel\nwait 0.2\n");
  ASSERT_EQ(online.status, 0) << online.err;
  EXPECT_EQ(TraceLines(online.out, {R"("kind":"url","url":"https://kestrel.games/g7")"}).size(), 1u);
}

TEST_F(CrossAds, TheSoundtrackFollowsTheSoundSwitch) {
  std::string one = Entry(4, "goblin_drop.mp4", "Goblin Drop");
  SimRun on = Run(one);
  ASSERT_EQ(on.status, 0) << on.err;
  EXPECT_EQ(TraceLines(on.out, {R"("action":"reveal")", R"("shown":true,"muted":false)"}).size(), 1u);

  // The switch is written before "start", so the video has to be muted from its first reveal, not
  // by a later change.
  SimRun off = Run(one, "wait 2\n", "prefs set SoundKey int 0\n");
  ASSERT_EQ(off.status, 0) << off.err;
  EXPECT_EQ(TraceLines(off.out, {R"("action":"reveal")", R"("shown":true,"muted":true)"}).size(), 1u);

  // Flipping the switch in the settings while the video plays mutes it and brings it back.
  SimRun flip = Run(one, "wait 2\ntap SettingButton\nwait 0.5\ntap SoundButton\nwait 0.3\ntap SoundButton\nwait 0.3\n",
                    "prefs set SoundKey int 1\n");  // the data directory kept the last run's switch
  ASSERT_EQ(flip.status, 0) << flip.err;
  auto sound = TraceLines(flip.out, {R"("kind":"crossads","action":"sound")"});
  // One record for each tap on the switch. The state the video starts with is part of the reveal
  // record, so it adds none here.
  ASSERT_EQ(sound.size(), 2u) << flip.out;
  EXPECT_NE(sound[0].find(R"("muted":true)"), std::string::npos);
  EXPECT_NE(sound[1].find(R"("muted":false)"), std::string::npos);
  EXPECT_TRUE(TraceLines(flip.out, {"the soundtrack does not play"}).empty());
}

// Kills the game with SIGKILL in the middle of a download, when it has no chance to clean up, then
// checks that no partial clip is left and that the next start downloads it in full.
TEST_F(CrossAds, AKillDuringADownloadLeavesNothingASlotPointsTo) {
  // A server of its own, because this answer has to stall halfway through the body.
  httplib::Server slow;
  // Shared between the server's threads and the test: `asked` tells that the body was requested,
  // `release` lets the stalled answer end.
  std::atomic<bool> asked{false}, release{false};
  std::string clip = Clip("castle_dash.mp4");
  slow.Get("/slow.mp4", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("video/mp4", [&](size_t offset, httplib::DataSink& sink) {
      asked = true;
      if (offset == 0) sink.write(clip.data(), 1000);  // a start, then nothing until released
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      sink.done();
      return true;
    });
  });
  // Bound before the thread starts, since the script needs the port number in its address.
  int port = slow.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { slow.listen_after_bind(); });
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/slow.mp4";
  fs::path script = dir_ / "kill.txt";
  std::ofstream(script) << "prefs set FirstOpenKey int 0\nremote ad_inhouse 4-" << url
                        << "-https://a.b/c-Slow\nstart\nwait 5\n";
  // Spawned directly and not through a shell, so that pid is the game itself and the kill reaches
  // it. The strings are named locals because argv holds plain pointers into them.
  std::string tickle = std::string(TICKLE_BINARY_DIR) + "/app/tickle";
  std::string assets = (dir_ / "assets").string(), data = data_.string();
  std::vector<char*> argv = {tickle.data(), const_cast<char*>("sim"), const_cast<char*>(script.c_str()),
                             const_cast<char*>("--assets"), assets.data(), const_cast<char*>("--data-dir"),
                             data.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, tickle.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  // Waits up to 1000 x 10 ms, about 10 s, for the download to begin; a kill before that would
  // prove nothing.
  for (int i = 0; i < 1000 && !asked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(asked);
  ::kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // Confirms that the game died by the signal and had not already finished its script, which waits
  // only 5 s after the start.
  EXPECT_TRUE(WIFSIGNALED(status));
  // Must come before stop and join: the handler loops until it is released, and the join would
  // wait for it forever. The join in turn keeps the handler from using these locals after the test
  // returns.
  release = true;
  slow.stop();
  serving.join();
  EXPECT_TRUE(Files().empty());
  // A killed process cannot remove its own files, so the test clears any lock it left.
  fs::remove(data_ / "instance.lock");

  // The next start fetches it again, from a server that answers.
  server_.Set("/slow.mp4", {200, clip, "video/mp4"});
  // The same id as the killed run, so a leftover taken for a finished clip would show up as a
  // missing download.
  SimRun retry = Run("4-" + server_.Url("/slow.mp4") + "-https://a.b/c-Slow");
  ASSERT_EQ(retry.status, 0) << retry.err;
  EXPECT_EQ(TraceLines(retry.out, {R"("action":"download")", R"("result":"done")"}).size(), 1u);
  EXPECT_EQ(Files(), (std::set<std::string>{"cache4.mp4"}));
}

}  // namespace
}  // namespace tickle::test
