// The screens' costs on the shipped play scene: opening the level list (reload and jump; target
// at most 1 ms), one frame of the list while it is flung up and down on the null backend (target
// at most 0.1 ms, allocating nothing), and one frame of the main menu at 1080x1920 drawn by the
// software renderer (target at most 8 ms).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/app_context.h"
#include "bench/common/game_bench.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/ui/recycling_scroller.h"
#include "game/ui/list_level.h"
#include "game/ui/ui_controller.h"

#include "bench/common/alloc_count.h"  // last: it replaces malloc

namespace tickle {
namespace {

// A later launch on the main menu, the furthest level reached 22.
struct Game : LaterLaunch {
  Game() : LaterLaunch({{"LastLevelKey", 22}}) {}
  ListLevel& list() { return *UIController::instance->listLevel; }
};

void BM_ListOpen(benchmark::State& state) {
  LogCapture quiet;
  Game game;
  game.list().OnOpen(false, true);  // the row and cell views exist from here on
  for (auto _ : state) {
    game.list().OnClose();
    game.list().OnOpen(false, true);
  }
}
BENCHMARK(BM_ListOpen)->Unit(benchmark::kMicrosecond);

// A flick of the list: a press, 6 frames of quick moves, a release; then it coasts.
void Flick(World& world, float dy) {
  world.input().Press({540, 960});
  world.Frame();
  for (int i = 1; i <= 6; ++i) {
    world.input().Move({540, 960 + dy * float(i) / 6});
    world.Frame();
  }
  world.input().Release({540, 960 + dy});
  world.Frame();
}

void BM_ListFlingFrameNullBackend(benchmark::State& state) {
  LogCapture quiet;
  Game game;
  World& world = game.app.world();
  world.System<RenderSystem>()->SetBackend(std::make_unique<NullRenderBackend>(1080, 1920));
  UIController::instance->HideMainMenu();
  game.list().OnOpen(false, true);
  RecyclingScroller& s = *game.list().scrollerView();
  // Warm up: one trip down and back creates every view the list will ever need.
  float dy = 700;
  auto trip = [&] {
    Flick(world, dy);
    for (int i = 0; i < 40 && s.IsMoving(); ++i) world.Frame();
    if (s.ScrollPosition() >= s.ScrollSize() - 1 || s.ScrollPosition() <= 1) dy = -dy;
  };
  for (int i = 0; i < 20; ++i) trip();
  const int views = s.CreatedCellViewCount();
  int64_t frames = 0;
  allocations = 0;
  counting = true;
  for (auto _ : state) {
    // Every 48 frames a new flick keeps the list moving.
    if (frames % 48 == 0) {
      world.input().Press({540, 960});
    } else if (frames % 48 < 7) {
      world.input().Move({540, 960 + dy * float(frames % 48) / 6});
    } else if (frames % 48 == 7) {
      world.input().Release({540, 960 + dy});
      if (s.ScrollPosition() >= s.ScrollSize() - 400 || s.ScrollPosition() <= 400) dy = -dy;
    }
    world.Frame();
    ++frames;
  }
  counting = false;
  state.counters["allocs/frame"] = double(allocations.load()) / double(std::max<int64_t>(1, frames));
  state.counters["views"] = double(views);
  state.counters["views_created_while_measured"] = double(s.CreatedCellViewCount() - views);
}
BENCHMARK(BM_ListFlingFrameNullBackend)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_MenuFrameSoftware1080x1920(benchmark::State& state) {
  LogCapture quiet;
  Game game;
  World& world = game.app.world();
  if (!DrawInSoftware(world, state)) return;
  for (int i = 0; i < 30; ++i) world.Frame();  // pictures rasterised, sizes settled
  for (auto _ : state) world.Frame();
}
BENCHMARK(BM_MenuFrameSoftware1080x1920)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
