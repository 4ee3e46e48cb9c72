// Level play costs: one headless frame of a typical level (target: 20,000 frames per second on
// one core), and LoadLevel from template to first frame done (target: at most 2 ms).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/app_context.h"
#include "bench/common/game_bench.h"
#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "engine/io/resources.h"
#include "game/core/game_controller.h"
#include "game/level/level.h"
#include "game/ui/ui_controller.h"

namespace tickle {
namespace {

struct Game {
  Game() : app(ShippedGameOptions()) {
    Preferences::Main().SetInt("FirstOpenKey", 0);
    app.Start();
    app.world().Frame();
    UIController::instance->HideMainMenu();
    UIController::instance->gamePlay->OnOpen();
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

// One frame of a level after it was loaded N times (level, N): what the level leaves behind when
// it goes would make later frames dearer. Level 12 has the car, level 1 the tutorial hand.
void BM_FrameAfterLoads(benchmark::State& state) {
  LogCapture quiet;
  Game game;
  World& w = game.app.world();
  const int level = int(state.range(0));
  for (int64_t i = 0; i < state.range(1); ++i) {
    GameController::instance->LoadLevel(level);
    for (int f = 0; f < 20; ++f) w.Frame();  // past the tutorial hand's quarter second
  }
  GameController::instance->LoadLevel(level);
  int64_t frames = 0;
  for (auto _ : state) {
    if (++frames % 600 == 0) {  // before anything is decided
      state.PauseTiming();
      GameController::instance->LoadLevel(level);
      state.ResumeTiming();
    }
    w.Frame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameAfterLoads)->Args({12, 0})->Args({12, 500})->Args({1, 0})->Args({1, 500})
    ->Unit(benchmark::kMicrosecond);

// LoadLevel (the old level destroyed, the template instantiated) plus the level's first frame.
void BM_LoadLevel(benchmark::State& state) {
  LogCapture quiet;
  Game game;
  World& w = game.app.world();
  GameController::instance->LoadLevel(int(state.range(0)));  // the template is cached from here on
  for (auto _ : state) {
    GameController::instance->LoadLevel(int(state.range(0)));
    w.Frame();
  }
}
BENCHMARK(BM_LoadLevel)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
