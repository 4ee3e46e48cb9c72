// The swap search's unit of work: one headless frame of a level, set up as `tickle solve` sets
// up each search (memory preferences, no sound bytes, the SDKs stopped, a trace sink listening,
// the log captured), after the level's first swap was made as the player would.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/level_driver.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "game/level/cell.h"
#include "game/level/hint.h"
#include "game/level/level.h"
#include "sdk/simulated_sdks.h"

namespace tickle {
namespace {

constexpr double kSearchFirstLook = 0.5;  // the search's first decision comes after half a second
constexpr int64_t kSearchSequenceFrames = 20 * 60;  // and a sequence ends at 20 s at the latest

// A level searched from its start: loaded, looked at, its first hinted swap made; then played
// until it is decided or its sequence ends, when it is set up afresh outside the timing.
struct SearchedLevel {
  explicit SearchedLevel(int level) : level(level) { Restart(); }
  ~SearchedLevel() { Trace::RemoveSink(sink); }

  void Restart() {
    run.reset();
    AppOptions o = LevelRun::Options(std::filesystem::path(TICKLE_SOURCE_DIR) / "assets", {});
    o.temporaryDataDir = false;
    o.memoryPreferences = true;
    run = std::make_unique<LevelRun>(o);
    Level* l = run->Load(level);
    run->app.sdks().Shutdown();
    loaded = l;
    frames = 0;
    if (!l) return;
    RunFramesUntil(world(), kSearchFirstLook, [] { return false; });
    for (auto& h : l->hints) {
      const Hint* step = h.get();
      if (!step || !step->originalCell || !step->targetCell) continue;
      DragCell(world(), *step->originalCell, *step->targetCell);
      break;
    }
  }
  World& world() { return run->app.world(); }
  bool Over() const {
    const Level* l = loaded.get();
    return !l || l->isWin || l->isLose || frames >= kSearchSequenceFrames;
  }

  int level;
  // The search listens for the character's deaths.
  int sink = Trace::AddSink([this](std::string_view kind, const std::vector<TraceField>& fields) {
    if (kind != "event") return;
    for (const TraceField& f : fields)
      if (f.key == "name")
        if (auto* name = std::get_if<std::string>(&f.value); name && *name == "OnTrapDied") ++deaths;
  });
  int64_t deaths = 0;
  std::unique_ptr<LevelRun> run;
  Ref<Level> loaded;
  int64_t frames = 0;
};

// One frame of a searched level: items_per_second is frames per second of one core.
void BM_SearchFrame(benchmark::State& state) {
  LogCapture quiet(true);
  AudioClip::KeepEncodedBytes(false);
  SearchedLevel searched(int(state.range(0)));
  if (!searched.loaded) {
    state.SkipWithError("the level does not load");
    return;
  }
  for (auto _ : state) {
    if (searched.Over()) {
      state.PauseTiming();
      searched.Restart();
      state.ResumeTiming();
    }
    searched.world().Frame();
    ++searched.frames;
  }
  state.SetItemsProcessed(state.iterations());
  AudioClip::KeepEncodedBytes(true);
}
BENCHMARK(BM_SearchFrame)->Arg(1)->Arg(12)->Arg(26)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
