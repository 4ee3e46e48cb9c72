// Level play costs: one headless frame of each level next to the same frame of a bare physics
// program holding the level's bodies (the game's frame should cost no more than that), and
// LoadLevel to first frame done, from a cold cache (target: at most 2 ms) and as a replay of the
// loaded level (target: at most 0.2 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/app_context.h"
#include "bench/level/replica.h"
#include "bench/common/game_bench.h"
#include "engine/core/log.h"
#include "engine/io/resources.h"
#include "game/core/game_controller.h"
#include "game/level/level.h"
#include "game/ui/ui_controller.h"

namespace tickle {
namespace {

// A later launch gone from the menu to the play screen, no level loaded yet.
struct Game : LaterLaunch {
  Game() {
    UIController::instance->HideMainMenu();
    UIController::instance->gamePlay->OnOpen();
  }
};

// A level played from its start for up to kRunFrames frames (10 s; less when it is decided),
// then again in a fresh game, outside the timing, so every run starts from the same state. The
// level's first two frames (its start and the HUD's item slots) are part of the restart: the
// load benchmarks below measure them.
constexpr int64_t kRunFrames = 600;

struct LevelRun {
  explicit LevelRun(int level) : level(level) { Restart(); }
  void Restart() {
    game.reset();
    game = std::make_unique<Game>();
    GameController::instance->LoadLevel(level);
    frames = 0;
    Frame();
    Frame();
  }
  World& world() { return game->app.world(); }
  bool Over() const {
    Level* l = GameController::instance->currentLevel.get();
    return !l || l->isWin || l->isLose || frames == kRunFrames;
  }
  void Frame() {
    world().Frame();
    ++frames;
  }
  int level;
  std::unique_ptr<Game> game;
  int64_t frames = 0;
};

// One game frame of a level while it plays (the character walks, traps and movers run): frames
// per second is items_per_second. Target: at most the cost of the level's replica below.
void BM_LevelFrame(benchmark::State& state) {
  LogCapture quiet;
  LevelRun run(int(state.range(0)));
  for (auto _ : state) {
    if (run.Over()) {
      state.PauseTiming();
      run.Restart();
      state.ResumeTiming();
    }
    run.Frame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelFrame)->DenseRange(1, 12);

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

// One frame of the level's replica: a bare Bullet + Box2D program with the level's bodies and
// colliders, stepped like the game. Every kSyncFrames frames the game plays on (outside the
// timing) and the replica is copied afresh, so it holds the bodies where the game has them.
void BM_LevelReplicaFrame(benchmark::State& state) {
  constexpr int64_t kSyncFrames = 30;
  LogCapture quiet;
  LevelRun run(int(state.range(0)));
  std::unique_ptr<Replica> replica;
  int64_t frames = 0;
  for (auto _ : state) {
    if (frames++ % kSyncFrames == 0) {
      state.PauseTiming();
      for (int64_t i = 0; i < kSyncFrames; ++i) {
        if (run.Over()) run.Restart();
        run.Frame();
      }
      replica.reset();
      replica = std::make_unique<Replica>(run.world());
      state.ResumeTiming();
    }
    replica->Frame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelReplicaFrame)->DenseRange(1, 12);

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
  // The HUD's item slot prefab comes a frame later, and the services' start-up (which loads the
  // cross-promotion panel once) within the first second.
  for (int i = 0; i < 90; ++i) w.Frame();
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
