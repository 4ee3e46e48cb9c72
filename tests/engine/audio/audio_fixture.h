// A world on the fixed clock over a temporary assets folder, with a backend that records what
// reaches it, and helpers to write small WAV files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/resources.h"
#include "engine/io/template.h"

namespace tickle::test {

/// A RIFF/WAVE file of `frames` frames of 16-bit PCM.
inline std::vector<uint8_t> WavBytes(int frames, int channels = 1, int rate = 44100) {
  std::vector<uint8_t> b;
  // The header is 44 bytes, followed by 2 bytes for every sample of every channel.
  b.reserve(44 + size_t(frames * channels * 2));
  // Numbers are written lowest byte first, as RIFF requires, whatever the byte order of the
  // machine.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
  };
  const uint32_t data = uint32_t(frames * channels * 2);
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the
  // samples. For 100 mono frames, data is 200, this field is 236 and the file has 244 bytes.
  u32(36 + data);
  tag("WAVE");
  tag("fmt ");
  // The format chunk holds 16 bytes: sample type 1 for plain PCM, channels, frame rate, bytes per
  // second, bytes per frame and bits per sample. Mono at 44100 Hz gives 88200 bytes per second.
  u32(16);
  u16(1);
  u16(uint16_t(channels));
  u32(uint32_t(rate));
  u32(uint32_t(rate * channels * 2));
  u16(uint16_t(channels * 2));
  u16(16);
  tag("data");
  u32(data);
  // A ramp from -10000 to 9600 that repeats every 50 samples, so the data has both signs and is
  // not silence. The index runs over the interleaved samples, not over frames.
  for (int i = 0; i < frames * channels; ++i) u16(uint16_t(int16_t((i % 50) * 400 - 10000)));
  return b;
}

/// Remembers every call, as "start 3 beep 0.5 loop", "stop 3", "volume 3 0.25", "unload beep".
class RecordingBackend final : public AudioBackend {
 public:
  // The list is held by reference, so it must outlive the backend; in return the calls stay
  // readable after the backend is gone.
  explicit RecordingBackend(std::vector<std::string>& calls) : calls_(calls) {}
  void Start(int voice, const std::shared_ptr<const AudioClip>& clip, float volume,
             bool loop) override {
    calls_.push_back("start " + std::to_string(voice) + " " + clip->name + " " + Num(volume) +
                     (loop ? " loop" : ""));
  }
  void Stop(int voice) override { calls_.push_back("stop " + std::to_string(voice)); }
  void SetVolume(int voice, float volume) override {
    calls_.push_back("volume " + std::to_string(voice) + " " + Num(volume));
  }
  void Unload(const std::shared_ptr<const AudioClip>& clip) override { calls_.push_back("unload " + clip->name); }
  static std::string Num(float v) {
    char s[32];
    // %g drops trailing zeros, so tests can expect "0.5" where std::to_string would give
    // "0.500000".
    std::snprintf(s, sizeof s, "%g", double(v));
    return s;
  }

 private:
  std::vector<std::string>& calls_;
};

class AudioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, so differently named tests do not see each
    // other's files.
    root_ = std::filesystem::temp_directory_path() /
            ("tickle-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // WriteFile creates no folders, so the one used for clips has to exist before the first write.
    std::filesystem::create_directories(root_ / "Sounds");
    Resources::UnloadAll();
    Resources::SetRoot(root_);
    world = std::make_unique<World>();
    world->SetFixedClock(true);
    audio = world->System<AudioSystem>();
    audio->SetBackend(std::make_unique<RecordingBackend>(calls));
  }
  void TearDown() override {
    // The world goes first: it owns the audio system and its backend, which writes to the calls
    // list, and the audio pointer is dangling from here on.
    world.reset();
    Resources::UnloadAll();
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so leftover files do not
    // fail a test.
    std::filesystem::remove_all(root_, ec);
  }
  void WriteFile(const std::string& rel, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read at once.
    std::ofstream(root_ / rel, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  /// A clip file of `seconds` (whole 1/60 s frames) at 44100 Hz.
  void WriteClip(const std::string& name, double seconds) {
    // Adding 0.5 rounds to the nearest frame; a product just below a whole number would otherwise
    // lose one. For 0.1 s this gives 4410 frames.
    WriteFile("Sounds/" + name + ".wav", WavBytes(int(seconds * 44100 + 0.5)));
  }
  AudioSource* MakeSource(const std::string& clipPath = {}, bool loop = false) {
    GameObject* go = world->CreateGameObject("Source");
    auto* s = go->AddComponent<AudioSource>();
    // Without a path the source keeps no clip, which suits tests that pass one to PlayOneShot.
    if (!clipPath.empty()) s->clip = Asset<AudioClip>(clipPath);
    s->loop = loop;
    return s;
  }

  std::unique_ptr<World> world;
  AudioSystem* audio = nullptr;
  std::vector<std::string> calls;

 private:
  std::filesystem::path root_;
};

}  // namespace tickle::test
