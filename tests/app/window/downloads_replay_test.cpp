// A recorded window session whose cross-promotion videos come from a slow server: while recording,
// downloads finish in the frame after the one that started them, as in headless runs, so the
// replay through `tickle sim` writes the same records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/shell_run.h"
#include "tests/app/window/dummy_video.h"
#include "tests/app/window/replay_support.h"
#include "tests/engine/net/local_server.h"

namespace tickle {
namespace {

namespace fs = std::filesystem;

// The frame of the first record holding every fragment, or -1.
long FrameOf(const std::vector<std::string>& records, std::initializer_list<const char*> fragments) {
  for (const std::string& r : records) {
    bool all = true;
    for (const char* f : fragments) all = all && r.find(f) != std::string::npos;
    if (all) return std::stol(r.substr(r.find("\"frame\":") + 8));
  }
  return -1;
}

TEST(DownloadsReplay, ARecordedSessionDownloadsInLockstepAndReplaysAlike) {
  DummyVideo video;
  const fs::path dir = MakeTemporaryDir("tickle-downloads-replay-test");
  test::LocalServer server;
  std::string clip;
  {
    std::stringstream s;
    s << std::ifstream(fs::path(TICKLE_SOURCE_DIR) / "assets/CrossAds/Videos/castle_dash.mp4", std::ios::binary).rdbuf();
    clip = s.str();
  }
  server.Set("/castle_dash.mp4", {200, clip, "video/mp4", {}, 400});
  // The shipped assets, but a configuration that promotes one game from the server.
  const fs::path assets = dir / "assets";
  fs::create_directories(assets);
  for (const auto& e : fs::directory_iterator(fs::path(TICKLE_SOURCE_DIR) / "assets"))
    if (e.path().filename() != "RemoteConfig.json") fs::create_symlink(e.path(), assets / e.path().filename());
  std::ofstream(assets / "RemoteConfig.json")
      << R"({"adduration": 45, "use_admob": true, "ad_inhouse": "7-)" << server.Url("/castle_dash.mp4")
      << R"(-https://kestrel.games/castle_dash-Castle Dash"})";

  const fs::path replay = dir / "replay.txt", windowTrace = dir / "window.jsonl";
  AppOptions o;
  o.assets = assets;
  o.dataDir = dir / "data";
  RecordWindowSession(o, replay, windowTrace, [](int64_t frame) {
    if (frame == 120) {
      DummyVideo::PushQuit();
    }
  });
  if (HasFatalFailure()) return;
  const std::vector<std::string> played = GameRecords(windowTrace);
  const long started = FrameOf(played, {R"("kind":"crossads","action":"download")", R"("result":"start")"});
  const long done = FrameOf(played, {R"("kind":"crossads","action":"download")", R"("result":"done")"});
  ASSERT_GE(started, 0) << Text(windowTrace);
  EXPECT_EQ(done, started + 1) << "the download ran on the real clock";

  const fs::path replayTrace = dir / "replay.jsonl";
  ShellRun r = RunShell(std::string(TICKLE_BINARY_DIR) + "/app/tickle sim " + replay.string() + " --assets " +
                        assets.string() + " --data-dir " + (dir / "replayed").string() + " --trace " +
                        replayTrace.string() + " 2>/dev/null");
  ASSERT_EQ(r.status, 0) << Text(replay);
  EXPECT_EQ(played, GameRecords(replayTrace));
  EXPECT_EQ(server.hits(), 2);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tickle
