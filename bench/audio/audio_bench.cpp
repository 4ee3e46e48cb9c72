// The sound manager's frame on the null backend (a music fade and 8 one-shots running), the
// SDL2_mixer callback against its period (8 voices and music, SDL's disk driver writing to
// /dev/null as fast as it can), and proof that a steady frame reads no clip file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/preferences.h"
#include "engine/io/resources.h"
#include "engine/io/template.h"
#include "game/audio/sound_manager.h"

namespace tickle {
namespace {

const char* kScene = R"({"format_version": 1, "root": {"name": "Sound",
  "components": [{"type": "SoundManager", "fields": {
    "listMusicMainMenu": ["Sounds/musicMainMenu_1"], "listMusicGamePlay": ["Sounds/musicGamePlay_1"],
    "audioSource": {"ref": "fx"}, "backGroundSound": {"ref": "music"},
    "tapToCell": "Sounds/tapToCell", "attackTroll": "Sounds/attackTroll"}}],
  "children": [
    {"name": "Effects", "components": [{"type": "AudioSource", "id": "fx"}]},
    {"name": "Music", "components": [{"type": "AudioSource", "id": "music", "fields": {"loop": true}}]}]}})";

std::unique_ptr<World> MakeWorld() {
  Resources::SetRoot(std::filesystem::path(TICKLE_SOURCE_DIR) / "assets");
  Preferences::Main().DeleteAll();
  auto world = std::make_unique<World>();
  world->SetFixedClock(true);
  Template::Compile(kScene, "BenchSound", "bench_sound.json")->Instantiate(*world);
  world->Frame();
  return world;
}

void BM_SoundManagerFrame(benchmark::State& state) {
  auto world = MakeWorld();
  SoundManager* sm = SoundManager::instance;
  AudioSystem* audio = world->GetSystem<AudioSystem>();
  sm->PlayBackgroundSound(sm->listMusicMainMenu);
  const uint64_t filesBefore = AudioClip::FilesRead();
  const size_t cachedBefore = Resources::LoadedCount();
  int64_t frame = 0;
  for (auto _ : state) {
    // Keep a fade running (a 2 s switch every 2.5 s) and 8 one-shots in the air.
    if (frame % 150 == 0)
      sm->PlayBackgroundSound(frame % 300 ? sm->listMusicGamePlay : sm->listMusicMainMenu);
    while (audio->PlayingCount() < 9)
      sm->PlayAudioClip(frame % 2 ? sm->attackTroll : sm->tapToCell);
    world->Frame();
    ++frame;
  }
  state.counters["clip_files_read"] = double(AudioClip::FilesRead() - filesBefore);
  state.counters["assets_cached_added"] = double(Resources::LoadedCount()) - double(cachedBefore);
  world.reset();
  Resources::UnloadAll();
}
BENCHMARK(BM_SoundManagerFrame);

void BM_EmptyWorldFrame(benchmark::State& state) {
  World world;
  world.SetFixedClock(true);
  for (auto _ : state) world.Frame();
}
BENCHMARK(BM_EmptyWorldFrame);

// The audio thread, fed through /dev/null without pauses, runs callback after callback: the
// wall time of one is the mixing callback's cost (plus a write to /dev/null).
void BM_MixerCallback(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  Log::SetStderrLevel(LogLevel::Warning);
  auto world = MakeWorld();
  auto opened = SdlAudioBackend::Open();
  if (!opened) {
    state.SkipWithError("no disk audio driver");
    return;
  }
  SdlAudioBackend* device = opened.get();
  world->System<AudioSystem>()->SetBackend(std::move(opened));
  SoundManager* sm = SoundManager::instance;
  sm->PlayBackgroundSound(sm->listMusicMainMenu);
  std::vector<AudioSource*> voices;
  for (int i = 0; i < 8; ++i) {
    auto* s = world->CreateGameObject("Voice")->AddComponent<AudioSource>();
    s->clip = Asset<AudioClip>(i % 2 ? "Sounds/attackTroll" : "Sounds/hintButton");
    s->loop = true;
    s->volume = 0.5f;
    s->Play();
  }
  world->Frame();
  while (device->callbacks() < 20) std::this_thread::yield();  // the voices have started
  const double period = double(device->bufferFrames()) / device->frequency();
  constexpr uint64_t kCallbacks = 200;
  double total = 0;
  for (auto _ : state) {
    const uint64_t start = device->callbacks();
    const auto t0 = std::chrono::steady_clock::now();
    while (device->callbacks() < start + kCallbacks) std::this_thread::yield();
    const double each =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kCallbacks;
    state.SetIterationTime(each);
    total += each;
  }
  state.counters["period_us"] = period * 1e6;
  state.counters["share_of_period_pct"] = 100.0 * total / double(state.iterations()) / period;
  world.reset();
  Resources::UnloadAll();
  unsetenv("SDL_DISKAUDIODELAY");
}
BENCHMARK(BM_MixerCallback)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
