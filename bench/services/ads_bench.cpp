// Costs the ad back-ends add to a frame: both back-ends and the ad SDKs' per-frame work with
// nothing to do (target: at most 100 ns a frame), and the frames of a whole rewarded flow on the
// direct network and on the mediation platform, request, page, reward and completion on the main
// thread (target: no frame over 2 ms; `max_frame_ms` is the slowest frame of all the flows).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/resources.h"
#include "engine/ui/button.h"
#include "game/services/ads/ads_manager.h"
#include "sdk/simulated_sdks.h"

namespace tickle {
namespace {

struct Run {
  explicit Run(bool admob) {
    Resources::SetRoot(std::filesystem::path(TICKLE_SOURCE_DIR) / "assets");
    sdk::SimulatedSdksOptions o;
    o.remoteConfigUrl = "asset:RemoteConfig.json";
    o.assetRoot = Resources::Root();
    sdks = std::make_unique<sdk::SimulatedSdks>(o);
    sdks->env().latencySeconds = 0.05;
    world = std::make_unique<World>();
    world->SetFixedClock(true);
    world->SetBeginFrameHook([c = &sdks->clock()](double now) { c->Advance(now); });
    kestrel::AdsManager::Instance()->SetAdDuration(30);
    world->RunFor(0.1);
    kestrel::AdsManager::Instance()->LoadAds(admob);
    world->RunFor(1);
  }
  ~Run() {
    world.reset();
    sdks.reset();
  }
  std::unique_ptr<sdk::SimulatedSdks> sdks;
  std::unique_ptr<World> world;
};

// The per-frame steps of both back-ends and both SDKs' objects, all idle.
void BM_AdsIdleFrame(benchmark::State& state) {
  Log::SetStderr(false);
  Run run(true);
  std::vector<Component*> steps = {kestrel::admob::AdsManager::Instance(), kestrel::max::AdsManager::Instance()};
  for (const char* host : {"MobileAdsMainThread", "MediationMainThread"})
    if (GameObject* go = run.world->Find(host)) steps.push_back(go->GetComponent<sdk::AdSdkHost>());
  for (auto _ : state)
    for (Component* c : steps) c->Update();
  Log::SetStderr(true);
}
BENCHMARK(BM_AdsIdleFrame);

// Request, show, five seconds of page, reward, completion, close: every frame of it timed.
void BM_RewardedFlow(benchmark::State& state) {
  Log::SetStderr(false);
  Run run(state.range(0) == 1);
  double slowest = 0;
  int completions = 0;
  for (auto _ : state) {
    bool earned = false;
    kestrel::AdsManager::Instance()->ShowRewardedAd([&] {
      earned = true;
      ++completions;
    });
    for (int frame = 0; frame < 400 && !earned; ++frame) {
      auto start = std::chrono::steady_clock::now();
      run.world->Frame();
      slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (GameObject* close = run.world->Find("CloseAdButton")) close->GetComponent<Button>()->Click();
    run.world->RunFor(0.2);  // the next rewarded ad loads
  }
  state.counters["max_frame_ms"] = slowest;
  state.counters["completions"] = completions;
  Log::SetStderr(true);
}
// Arg 1: the direct network; 0: the mediation platform.
BENCHMARK(BM_RewardedFlow)->Arg(1)->Arg(0)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
