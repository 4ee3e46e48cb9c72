// Real PCM end to end: the sound manager's music through SDL2_mixer on SDL's disk audio driver,
// which writes every mixed buffer to a file in real time. The file holds sound while the music
// plays and exact silence once the music switch is off and the fade is over.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/app_context.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sdl_audio_backend.h"
#include "tests/game/audio/sound_fixture.h"

namespace tickle::test {
namespace {

class Device : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    dir_ = MakeTemporaryDir("tickle-audio-device");
    file_ = dir_ / "mix.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
  }
  void TearDown() override {
    SoundFixture::TearDown();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  /// Runs frames on the fixed clock, each one 1/60 s of wall time, as the device plays.
  void RealTime(double seconds, const std::function<void()>& eachFrame = {}) {
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < int(seconds * 60); ++i) {
      world->Frame();
      if (eachFrame) eachFrame();
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
  }

  std::filesystem::path dir_, file_;
};

TEST_F(Device, MusicIsHeardUntilTheMusicSwitchIsTurnedOff) {
  auto opened = SdlAudioBackend::Open();
  ASSERT_NE(opened, nullptr) << "SDL's disk audio driver did not open";
  SdlAudioBackend* device = opened.get();
  const int frames = device->bufferFrames();
  world->System<AudioSystem>()->SetBackend(std::move(opened));
  StartManager();

  const uint64_t musicOn = device->callbacks();
  sm->PlayBackgroundSound(sm->listMusicMainMenu);
  RealTime(1.5);
  const uint64_t switchedOff = device->callbacks();
  sm->SetMusicEnable(false);
  sm->UpdateSoundBG();
  uint64_t stopped = 0;
  RealTime(2.0, [&] {
    if (!stopped && !music->isPlaying()) stopped = device->callbacks();
  });
  const uint64_t end = device->callbacks();
  world->System<AudioSystem>()->SetBackend(nullptr);  // closes the device: the file is complete
  ASSERT_GT(stopped, switchedOff);
  ASSERT_GT(end, stopped + 10);

  std::ifstream in(file_, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t perCallback = size_t(frames) * 2;  // stereo 16-bit samples
  const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
  const size_t count = bytes.size() / 2;
  ASSERT_GE(count, end * perCallback);
  auto rms = [&](uint64_t from, uint64_t to) {
    double sum = 0;
    for (size_t i = from * perCallback; i < to * perCallback; ++i)
      sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double((to - from) * perCallback));
  };
  // A few buffers of slack each side for the commands to reach the mixer.
  EXPECT_GT(rms(musicOn + 4, switchedOff), 500.0);
  EXPECT_EQ(rms(stopped + 4, end), 0.0);
}

TEST_F(Device, WithoutASoundDeviceTheGameRunsSilentAfterOneInfoLine) {
  for (const char* driver : {"dummy", "no-such-driver"}) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    LogCapture log;
    EXPECT_EQ(SdlAudioBackend::Open(), nullptr) << driver;
    ASSERT_EQ(log.Lines().size(), 1u) << driver;
    EXPECT_TRUE(log.Contains(LogLevel::Info, "[audio] no sound device")) << driver;
  }
  StartManager();  // on the null backend: time is kept, nothing is heard
  sm->PlayBackgroundSound(sm->listMusicMainMenu);
  world->RunFor(0.5);
  EXPECT_TRUE(music->isPlaying());
}

}  // namespace
}  // namespace tickle::test
