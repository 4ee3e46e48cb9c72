// The popups' costs on the shipped play scene over level 2: opening (and closing) the win and the
// lose popup (target at most 0.5 ms each), and one frame of the open win popup with its confetti
// at 1080x1920 drawn by the software renderer (target at most 8 ms).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/app_context.h"
#include "bench/common/game_bench.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_render_backend.h"
#include "game/core/game_controller.h"
#include "game/ui/ui_controller.h"

namespace tickle {
namespace {

// A later launch playing level 2, the furthest level reached.
struct Game : LaterLaunch {
  Game() : LaterLaunch({{"LastLevelKey", 2}, {"CurrentLevelKey", 2}}) {
    UIController::instance->HideMainMenu();
    GameController::instance->LoadLevel(2);
    UIController::instance->gamePlay->OnOpen();
    world().Frame();
  }
};

template <class Popup>
void OpenAndClose(benchmark::State& state, Popup* popup) {
  GameController& gc = *GameController::instance;
  popup->OnOpen();  // first opening: the popup's objects wake up
  popup->OnClose();
  World& world = *World::Current();
  for (auto _ : state) {
    gc.currentLevelID = 2;
    popup->OnOpen();
    popup->OnClose();
    // A frame between openings, as in play: it clears the delays the closed popup left.
    state.PauseTiming();
    world.Frame();
    state.ResumeTiming();
  }
}

void BM_WinPopupOpenClose(benchmark::State& state) {
  LogCapture quiet;
  Game game;
  OpenAndClose(state, UIController::instance->winPopup.get());
}
BENCHMARK(BM_WinPopupOpenClose)->Unit(benchmark::kMicrosecond);

void BM_LosePopupOpenClose(benchmark::State& state) {
  LogCapture quiet;
  Game game;
  OpenAndClose(state, UIController::instance->losePopup.get());
}
BENCHMARK(BM_LosePopupOpenClose)->Unit(benchmark::kMicrosecond);

void BM_WinPopupFrameSoftware1080x1920(benchmark::State& state) {
  LogCapture quiet;
  Game game;
  World& world = game.app.world();
  if (!DrawInSoftware(world, state)) return;
  GameController::instance->effectComplete->PlayEffect();
  UIController::instance->winPopup->OnOpen();
  for (int i = 0; i < 90; ++i) world.Frame();  // panel faded in, zoom done, confetti flowing
  size_t particles = 0;
  for (auto _ : state) world.Frame();
  for (ParticleSystem* ps : UIController::instance->winPopup->gameObject()->GetComponentsInChildren<ParticleSystem>())
    particles += ps->particles().size();
  state.counters["popup_particles"] = double(particles);
}
BENCHMARK(BM_WinPopupFrameSoftware1080x1920)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
