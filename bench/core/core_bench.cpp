// Frame-loop costs: the per-component overhead of Update, and a frame of an idle world.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace tickle {
namespace {

struct Ticker : Component {
  int n = 0;
  void Update() override { benchmark::DoNotOptimize(++n); }
};
struct Passive : Component {};

// One frame of a world holding `range(0)` components with an Update; the per-item figure is the
// frame overhead per component (target: at most 50 ns).
void BM_UpdateOverheadPerComponent(benchmark::State& state) {
  World w;
  w.SetFixedClock(true);
  const int count = int(state.range(0));
  for (int i = 0; i < count; ++i) w.CreateGameObject("t")->AddComponent<Ticker>();
  for (int i = 0; i < count; ++i) w.CreateGameObject("p")->AddComponent<Passive>();
  w.Frame();
  for (auto _ : state) w.Frame();
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UpdateOverheadPerComponent)->Arg(1000);

void BM_CreateAndDestroyObject(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    GameObject* go = w.CreateGameObject("x");
    go->AddComponent<Ticker>();
    w.DestroyImmediate(go);
  }
}
BENCHMARK(BM_CreateAndDestroyObject);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
