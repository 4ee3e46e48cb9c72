// Costs the services add to a frame: draining the bridge's and the services' queues when nothing
// is queued (target: at most 50 ns a frame), posting an action from an SDK thread (target: at
// most 1 us), and the services' start-up to the first frame (target: adds at most 2 ms).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/resources.h"
#include "game/services/bridge.h"
#include "game/services/services_manager.h"
#include "sdk/simulated_sdks.h"

namespace tickle {
namespace {

struct Run {
  Run() {
    Resources::SetRoot(std::filesystem::path(TICKLE_SOURCE_DIR) / "assets");
    sdk::SimulatedSdksOptions o;
    o.remoteConfigUrl = "asset:RemoteConfig.json";
    o.assetRoot = Resources::Root();
    sdks = std::make_unique<sdk::SimulatedSdks>(o);
    world = std::make_unique<World>();
    world->SetFixedClock(true);
    world->SetBeginFrameHook([c = &sdks->clock()](double now) { c->Advance(now); });
  }
  ~Run() {
    world.reset();
    sdks.reset();
  }
  std::unique_ptr<sdk::SimulatedSdks> sdks;
  std::unique_ptr<World> world;
};

// Both per-frame drains with empty queues, once the services are up.
void BM_EmptyQueuesDrain(benchmark::State& state) {
  Log::SetStderr(false);
  Run run;
  Bridge& bridge = Bridge::Instance();
  ServicesManager& services = *ServicesManager::Instance();
  run.world->RunFor(1);
  for (auto _ : state) {
    bridge.Update();
    services.Update();
  }
  Log::SetStderr(true);
}
BENCHMARK(BM_EmptyQueuesDrain);

// One action posted from an SDK thread; with several threads they contend for the queue.
void BM_PostFromSdkThread(benchmark::State& state) {
  static std::shared_ptr<ActionQueue> queue;
  if (state.thread_index() == 0) queue = ActionQueue::Make("bench");
  int n = 0;
  for (auto _ : state) {
    queue->Enqueue([&n] { ++n; });
    if (state.thread_index() == 0 && queue->Size() > 4096) {
      state.PauseTiming();
      while (queue->RunOne()) {
      }
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostFromSdkThread)->Threads(1)->Threads(4)->UseRealTime();

// The first frame of a fresh world, with (arg 1) and without (arg 0) the services starting.
void BM_FirstFrame(benchmark::State& state) {
  Log::SetStderr(false);
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<Run>();
    state.ResumeTiming();
    if (state.range(0)) ServicesManager::Instance();
    run->world->Frame();
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
  Log::SetStderr(true);
}
// Setting a run up and tearing it down is not timed, so the count is fixed.
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
