// The video decoder, the soundtrack decoder and the player on the shipped promo clips, on small
// fixtures and on broken copies of them: frames come out at the texture's size, the soundtrack
// at the mixer's format, loops start over (sound too), bad files give one reason and never crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/soundtrack_decoder.h"
#include "engine/platform/video_decoder.h"
#include "engine/platform/video_player.h"
#include "engine/view/render_texture.h"

namespace tickle {
namespace {

namespace fs = std::filesystem;

const fs::path kClip = fs::path(TICKLE_SOURCE_DIR) / "assets/CrossAds/Videos/troll_bridge.mp4";
const fs::path kFixtures = fs::path(TICKLE_SOURCE_DIR) / "tests/engine/platform/fixtures";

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

TEST(SoundtrackDecoder, ShippedClipsDecodeToTheMixersFormatForTheirWholeLength) {
  for (const char* name : {"castle_dash.mp4", "goblin_drop.mp4", "troll_bridge.mp4"}) {
    SCOPED_TRACE(name);
    SoundtrackDecoder d;
    Soundtrack pcm;
    const std::string path = (kClip.parent_path() / name).string();
    ASSERT_EQ(d.Decode(path, AudioBackend::kMixFrequency, AudioBackend::kMixChannels, pcm),
              SoundtrackDecoder::Result::Decoded)
        << d.error();
    EXPECT_EQ(pcm.frequency, 44100);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.samples.size() % 2, 0u);
    EXPECT_NEAR(pcm.length(), 3.0, 0.03);  // the clip's 3 s, give or take an AAC frame
    int peak = 0;
    for (int16_t v : pcm.samples) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 3000);  // a jingle, not silence
    // Another rate and a mono mix come out at that format and length.
    Soundtrack mono;
    ASSERT_EQ(d.Decode(path, 22050, 1, mono), SoundtrackDecoder::Result::Decoded) << d.error();
    EXPECT_EQ(mono.channels, 1);
    EXPECT_NEAR(mono.length(), 3.0, 0.03);
  }
}

TEST(SoundtrackDecoder, MissingBrokenAndForeignSoundtracksSayWhich) {
  const struct {
    const char* file;
    SoundtrackDecoder::Result result;
    const char* reason;  // part of error()
  } cases[] = {
      {"no_sound.mp4", SoundtrackDecoder::Result::NoSoundtrack, ""},
      {"garbled_sound.mp4", SoundtrackDecoder::Result::Broken, "soundtrack"},
      {"pcm_sound.mov", SoundtrackDecoder::Result::Broken, "is not one the game plays"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SoundtrackDecoder d;
    Soundtrack pcm;
    EXPECT_EQ(d.Decode((kFixtures / c.file).string(), 44100, 2, pcm), c.result);
    EXPECT_NE(d.error().find(c.reason), std::string::npos) << d.error();
    EXPECT_TRUE(pcm.samples.empty());
  }
  SoundtrackDecoder d;
  Soundtrack pcm;
  EXPECT_EQ(d.Decode("/nonexistent/clip.mp4", 44100, 2, pcm), SoundtrackDecoder::Result::Broken);
  EXPECT_NE(d.error().find("/nonexistent/clip.mp4"), std::string::npos);
  EXPECT_EQ(d.Decode(kClip.string(), 0, 2, pcm), SoundtrackDecoder::Result::Broken);
}

TEST(SoundtrackDecoder, DamagedCopiesNeverCrashAndNeverOverrunTheCap) {
  std::string clip = ReadAll(kClip);
  std::string flipped = clip, tail = clip;
  for (size_t i = 1500; i < flipped.size(); i += 61) flipped[i] = char(~flipped[i]);
  // Damage only the back half, where the interleaved packets are: the header still opens.
  for (size_t i = tail.size() / 2; i < tail.size(); i += 7) tail[i] = char(tail[i] * 31 + 7);
  const std::string cases[] = {"", clip.substr(0, 64), clip.substr(0, clip.size() / 3), clip.substr(0, clip.size() - 999),
                               flipped, tail};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    SoundtrackDecoder d;
    Soundtrack pcm;
    auto r = d.DecodeMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 44100, 2, pcm);
    if (r == SoundtrackDecoder::Result::Broken) {
      EXPECT_FALSE(d.error().empty());
    }
    if (r == SoundtrackDecoder::Result::Decoded) {
      EXPECT_LE(pcm.length(), 3.05);
    }
  }
}

// Presents the frames due over `seconds` of play at 60 frames a second. The worker decodes
// ahead; it gets a moment when the frame due is not ready yet (frame times are rounded to the
// file's time base, hence the millisecond of slack).
void PlayFor(VideoPlayer* player, double from, double seconds, double fps = 20) {
  for (int frame = 1; frame <= int(seconds * 60); ++frame) {
    double t = from + frame / 60.0;
    const int64_t due = int64_t((t - 0.001) * fps) + 1;
    for (int tries = 0; tries < 200 && player->isPlaying() && player->frameCount() < due; ++tries) {
      player->Present(t);
      if (player->frameCount() < due) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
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
  PlayFor(player_, 0, 7);  // more than two passes over the 3 s clip
  EXPECT_TRUE(player_->isPlaying());
  EXPECT_GE(player_->frameCount(), 140);  // 7 s at 20 frames a second, over the loop
  EXPECT_EQ(texture_.pixels().size(), size_t(36 * 64 * 4));
  player_->Stop();
  EXPECT_FALSE(player_->isPlaying());
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(VideoPlayerTest, TheSoundtrackPlaysOnTheAudioSourceStartsOverWithTheLoopAndIsReleasedOnStop) {
  auto* source = go_->AddComponent<AudioSource>();
  player_->audioSource = source;
  player_->url = kClip.string();
  player_->isLooping = true;
  ASSERT_TRUE(player_->Play());
  PlayFor(player_, 0, 1.0);
  ASSERT_NE(player_->soundtrack(), nullptr);
  EXPECT_EQ(player_->soundtrack()->frequency, AudioBackend::kMixFrequency);
  EXPECT_EQ(player_->soundtrack()->channels, AudioBackend::kMixChannels);
  EXPECT_NEAR(player_->soundtrack()->length(), 3.0, 0.03);
  EXPECT_EQ(source->clip.get(), player_->soundtrack().get());
  EXPECT_FALSE(source->loop);  // the pictures' loop starts it over
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(player_->soundtrackStarts(), 1);
  PlayFor(player_, 1.0, 2.5);  // over the end of the 3 s clip
  EXPECT_EQ(player_->soundtrackStarts(), 2);
  std::weak_ptr<const AudioClip> clip = player_->soundtrack();
  player_->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->clip.get(), nullptr);
  EXPECT_EQ(player_->soundtrack(), nullptr);
  EXPECT_TRUE(clip.expired());  // nothing holds the decoded samples any more
  EXPECT_TRUE(warnings_.empty());

  // Without an output for it the soundtrack is not even decoded.
  player_->audioOutputMode = VideoPlayer::AudioOutputMode::None;
  ASSERT_TRUE(player_->Play());
  PlayFor(player_, 0, 0.5);
  EXPECT_EQ(player_->soundtrack(), nullptr);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(VideoPlayerTest, APictureFileWithoutOrWithABrokenSoundtrackStillPlaysItsPictures) {
  auto* source = go_->AddComponent<AudioSource>();
  player_->audioSource = source;
  const struct {
    const char* file;
    size_t warnings;
  } cases[] = {{"no_sound.mp4", 0}, {"garbled_sound.mp4", 1}, {"pcm_sound.mov", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    warnings_.clear();
    player_->url = (kFixtures / c.file).string();
    player_->isLooping = true;
    for (int round = 0; round < 2; ++round) {  // shown twice: still one warning for the file
      ASSERT_TRUE(player_->Play());
      PlayFor(player_, 0, 1.5, 10);
      EXPECT_TRUE(player_->isPlaying());
      EXPECT_GE(player_->frameCount(), 14);  // 1.5 s at 10 frames a second, over the loop
      EXPECT_EQ(player_->soundtrack(), nullptr);
      EXPECT_FALSE(source->isPlaying());
    }
    ASSERT_EQ(warnings_.size(), c.warnings);
    if (c.warnings) {
      EXPECT_NE(warnings_[0].find("[video]"), std::string::npos);
      EXPECT_NE(warnings_[0].find(c.file), std::string::npos);
      EXPECT_NE(warnings_[0].find("the pictures play silent"), std::string::npos);
    }
    player_->Stop();
  }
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
