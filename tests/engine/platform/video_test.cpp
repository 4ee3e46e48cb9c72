// The video decoder and player on the shipped promo clips and on broken copies of them: frames
// come out at the texture's size, loops start over, bad files give one reason and never crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/video_decoder.h"
#include "engine/platform/video_player.h"
#include "engine/view/render_texture.h"

namespace tickle {
namespace {

namespace fs = std::filesystem;

const fs::path kClip = fs::path(TICKLE_SOURCE_DIR) / "assets/CrossAds/Videos/troll_bridge.mp4";

std::string ReadAll(const fs::path& p) {
  std::stringstream s;
  s << std::ifstream(p, std::ios::binary).rdbuf();
  return s.str();
}

fs::path WriteTemp(const std::string& name, const std::string& bytes) {
  fs::path p = fs::temp_directory_path() / ("tickle-video-" + std::to_string(::getpid()) + "-" + name);
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

TEST(VideoDecoder, DecodesEveryFrameAtTheTargetSizeAndStartsOverAfterRewind) {
  VideoDecoder d;
  ASSERT_TRUE(d.Open(kClip.string(), 360, 640)) << d.error();  // its own size: the unscaled path
  EXPECT_EQ(d.sourceWidth(), 360);
  EXPECT_EQ(d.sourceHeight(), 640);
  EXPECT_DOUBLE_EQ(d.frameRate(), 20);
  std::vector<uint8_t> rgba;
  double t = -1, last = -1;
  int frames = 0;
  while (d.Next(rgba, t)) {
    EXPECT_GT(t, last);
    last = t;
    ++frames;
  }
  EXPECT_TRUE(d.error().empty()) << d.error();
  EXPECT_EQ(frames, 60);  // 3 s at 20 frames a second
  EXPECT_EQ(rgba.size(), size_t(360 * 640 * 4));
  ASSERT_TRUE(d.Rewind()) << d.error();
  ASSERT_TRUE(d.Next(rgba, t));
  EXPECT_DOUBLE_EQ(t, 0);
}

TEST(VideoDecoder, BrokenFilesGiveAReasonAndNeverCrash) {
  std::string clip = ReadAll(kClip);
  ASSERT_GT(clip.size(), 4096u);
  std::string flipped = clip;
  for (size_t i = 2000; i < flipped.size(); i += 97) flipped[i] = char(~flipped[i]);
  struct Case {
    const char* name;
    std::string bytes;
    bool opens;  // whether it may open at all (then decoding ends early or with an error)
  } cases[] = {
      {"empty", "", false},
      {"text", "<html>not found</html>", false},
      {"header only", clip.substr(0, 64), false},
      {"truncated", clip.substr(0, clip.size() / 2), true},
      {"flipped bytes", flipped, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = WriteTemp("broken.mp4", c.bytes);
    VideoDecoder d;
    bool opened = d.Open(file.string(), 36, 64);
    if (!opened) {
      EXPECT_FALSE(d.error().empty());
    }
    if (!c.opens) {
      EXPECT_FALSE(opened);
    }
    std::vector<uint8_t> rgba;
    double t = 0;
    for (int i = 0; opened && i < 200 && d.Next(rgba, t); ++i) EXPECT_EQ(rgba.size(), size_t(36 * 64 * 4));
    VideoDecoder m;  // the same bytes from memory
    if (m.OpenMemory(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), 36, 64))
      for (int i = 0; i < 200 && m.Next(rgba, t); ++i) {
      }
    fs::remove(file);
  }
  VideoDecoder d;
  EXPECT_FALSE(d.Open("/nonexistent/clip.mp4", 36, 64));
  EXPECT_NE(d.error().find("/nonexistent/clip.mp4"), std::string::npos);
  EXPECT_FALSE(d.Open(kClip.string(), 0, 64));
}

class VideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink_ = Log::AddSink([this](LogLevel level, std::string_view msg) {
      if (level == LogLevel::Warning) warnings_.emplace_back(msg);
    });
    go_ = world_.CreateGameObject("Player");
    player_ = go_->AddComponent<VideoPlayer>();
    player_->targetTexture = &texture_;
  }
  void TearDown() override { Log::RemoveSink(sink_); }
  int sink_ = 0;
  World world_;
  GameObject* go_ = nullptr;
  VideoPlayer* player_ = nullptr;
  RenderTexture texture_{36, 64};
  std::vector<std::string> warnings_;
};

TEST_F(VideoPlayerTest, FramesReachTheTextureAsTheyFallDueAndLoopsGoOn) {
  player_->url = kClip.string();
  player_->isLooping = true;
  ASSERT_TRUE(player_->Play());
  EXPECT_EQ(texture_.version(), 1u);  // the first picture shows at once
  // 7 s of frames at 60 a second: more than two passes over the 3 s clip.
  for (int frame = 1; frame <= 420; ++frame) {
    double t = frame / 60.0;
    // The worker decodes ahead; give it a moment when the frame due is not ready yet (frame
    // times are rounded to the file's time base, hence the millisecond of slack).
    const int64_t due = int64_t((t - 0.001) * 20) + 1;
    for (int tries = 0; tries < 200 && player_->frameCount() < due; ++tries) {
      player_->Present(t);
      if (player_->frameCount() < due) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  EXPECT_TRUE(player_->isPlaying());
  EXPECT_GE(player_->frameCount(), 140);  // 7 s at 20 frames a second, over the loop
  EXPECT_EQ(texture_.pixels().size(), size_t(36 * 64 * 4));
  player_->Stop();
  EXPECT_FALSE(player_->isPlaying());
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(VideoPlayerTest, AFileThatDoesNotDecodeIsOneWarningAndAStillPicture) {
  fs::path file = WriteTemp("notavideo.mp4", "<html>404</html>");
  player_->url = file.string();
  EXPECT_FALSE(player_->Play());
  EXPECT_FALSE(player_->isPlaying());
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("[video]"), std::string::npos);
  EXPECT_NE(warnings_[0].find(file.string()), std::string::npos);
  EXPECT_EQ(texture_.version(), 0u);
  fs::remove(file);
}

TEST_F(VideoPlayerTest, DestroyingAPlayingPlayerEndsItsWorker) {
  player_->url = kClip.string();
  ASSERT_TRUE(player_->Play());
  Destroy(go_);
  world_.Frame(1.0 / 60);
  SUCCEED();
}

}  // namespace
}  // namespace tickle
