// Per-frame cost of the tween system with many running move tweens.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween_system.h"

namespace tickle {
namespace {

struct Scene {
  explicit Scene(int count) {
    world.SetFixedClock(true);
    for (int i = 0; i < count; ++i) {
      Transform* t = world.CreateGameObject("Mover")->transform();
      t->SetPosition({float(i), 0, 0});
      DOMove(t, {float(i), 5, 1}, 1.5f).SetLoops(-1, LoopType::Yoyo);
    }
    world.Frame();  // every tween has started
  }
  World world;
};

// The tween pass alone: what the tweens add to a frame.
void BM_TweenSystemAdvance(benchmark::State& state) {
  Scene scene(int(state.range(0)));
  TweenSystem* system = scene.world.System<TweenSystem>();
  for (auto _ : state) system->AfterUpdate();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenSystemAdvance)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole world frame with the tweens (objects have no other components).
void BM_WorldFrameWithTweens(benchmark::State& state) {
  Scene scene(int(state.range(0)));
  for (auto _ : state) scene.world.Frame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WorldFrameWithTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Creating and finishing short tweens: the cost of churn (slots, compaction).
void BM_TweenChurn(benchmark::State& state) {
  Scene scene(0);
  Transform* t = scene.world.CreateGameObject("Mover")->transform();
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) DOMoveX(t, float(i), 0);
    scene.world.Frame();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_TweenChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
