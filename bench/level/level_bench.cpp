// Level play costs: one headless frame of a typical level (target: 20,000 frames per second on
// one core), and LoadLevel to first frame done, from a cold cache (target: at most 2 ms) and as a
// replay of the loaded level (target: at most 0.2 ms).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/app_context.h"
#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "engine/io/resources.h"
#include "game/core/game_controller.h"
#include "game/level/level.h"
#include "game/ui/ui_controller.h"

namespace tickle {
namespace {

struct Game {
  Game() : app(Options()) {
    Preferences::Main().SetInt("FirstOpenKey", 0);
    app.Start();
    app.world().Frame();
    UIController::instance->gamePlay->OnOpen();
  }
  static AppOptions Options() {
    AppOptions o;
    o.assets = std::filesystem::path(TICKLE_SOURCE_DIR) / "assets";
    o.temporaryDataDir = true;
    return o;
  }
  AppContext app;
};

// A typical level (a fight, items, a board of six cells) while the character walks and the
// troll waits: frames per second is items_per_second.
void BM_SimulateLevelFrame(benchmark::State& state) {
  LogCapture quiet;
  Game game;
  GameController::instance->LoadLevel(int(state.range(0)));
  World& w = game.app.world();
  int64_t frames = 0;
  for (auto _ : state) {
    if (GameController::instance->currentLevel->isLose || ++frames % 600 == 0) {
      state.PauseTiming();
      GameController::instance->LoadLevel(int(state.range(0)));
      state.ResumeTiming();
    }
    w.Frame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimulateLevelFrame)->Arg(2)->Arg(5);

// LoadLevel plus the level's first frame, from a cold cache: the level left play before (the
// way the menu leaves it), so its template, prefabs, sprites and clips are read and compiled.
void BM_LoadLevel(benchmark::State& state) {
  LogCapture quiet;
  Game game;
  World& w = game.app.world();
  const int level = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    GameController::instance->DestroyLevel();
    state.ResumeTiming();
    GameController::instance->LoadLevel(level);
    w.Frame();
  }
}
BENCHMARK(BM_LoadLevel)->Arg(1)->Arg(5)->Arg(12)->Unit(benchmark::kMicrosecond);

// A replay: LoadLevel of the level being played (its template held, nothing read from disk)
// plus its first frame (target: at most 0.2 ms).
void BM_ReloadLevelHeld(benchmark::State& state) {
  LogCapture quiet;
  Game game;
  World& w = game.app.world();
  const int level = int(state.range(0));
  GameController::instance->LoadLevel(level);
  for (int i = 0; i < 3; ++i) w.Frame();  // the HUD's item slot prefab comes a frame later
  const uint64_t reads = Resources::FileReads();
  for (auto _ : state) {
    GameController::instance->LoadLevel(level);
    w.Frame();
  }
  if (Resources::FileReads() != reads) state.SkipWithError("a replay read files");
}
BENCHMARK(BM_ReloadLevelHeld)->Arg(1)->Arg(5)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
