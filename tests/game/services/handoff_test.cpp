// Hand-offs from SDK threads to the main thread: many threads fill the service queues while the
// frames drain them; every action runs once, on the main thread, in each thread's order.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/ui/button.h"
#include "game/services/ads/ads_manager.h"
#include "game/services/bridge.h"
#include "game/services/services_manager.h"
#include "tests/game/services/services_fixture.h"

namespace tickle {
namespace {

class Handoff : public test::ServicesFixture {
 protected:
  /// A new run in the window's mode: the clock does not wait for the SDKs. `configure` sets the
  /// SDKs up before the world exists.
  void StartFreeRunning(const std::function<void(sdk::SimulatedSdks&)>& configure = {}) {
    Stop();
    sdk::SimulatedSdksOptions o;
    o.lockstep = false;
    o.remoteConfigUrl = "asset:RemoteConfig.json";
    o.assetRoot = root();
    sdks = std::make_unique<sdk::SimulatedSdks>(o);
    if (configure) configure(*sdks);
    world = std::make_unique<World>();
    world->SetFixedClock(true);
    HookClock();
  }
};

TEST_F(Handoff, ManyThreadsRacingTheFrameLoseNothingAndKeepTheirOrder) {
  Restart();
  Bridge& bridge = Bridge::Instance();
  ServicesManager& services = *ServicesManager::Instance();
  constexpr int kThreads = 8, kEach = 500;
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<int> last(kThreads, -1);  // touched only by the actions, on the main thread
  int ran = 0, outOfOrder = 0, offMain = 0;
  std::atomic<int> started{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ++started;
      for (int i = 0; i < kEach; ++i) {
        auto action = [&, t, i] {
          if (std::this_thread::get_id() != mainThread) ++offMain;
          if (last[size_t(t)] >= i) ++outOfOrder;
          last[size_t(t)] = i;
          ++ran;
        };
        // Half to the bridge's queues, half to the services', as the SDK callbacks do.
        if (t % 2 == 0) bridge.ExecuteOnMainThread->Enqueue(action);
        else services.ExecuteOnMainThread->Enqueue(action);
        if (i % 50 == 0) std::this_thread::yield();
      }
    });
  while (started < kThreads) std::this_thread::yield();
  for (int frame = 0; frame < 600 && ran < kThreads * kEach; ++frame) world->Frame();
  for (auto& t : threads) t.join();
  Frames(0.05);
  EXPECT_EQ(ran, kThreads * kEach);
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_EQ(offMain, 0);
}

TEST_F(Handoff, SdkCallbacksFromEveryWorkerReachTheMainThreadInPostingOrder) {
  Restart();
  sdks->env().latencySeconds = 0;
  ServicesManager& services = *ServicesManager::Instance();
  std::vector<int> seen;
  sdk::SdkWorker& cloud = sdks->cloud().worker();
  for (int i = 0; i < 300; ++i)
    cloud.Post(i / 600.0, [&services, &seen, i] { services.ExecuteOnMainThread->Enqueue([&seen, i] { seen.push_back(i); }); });
  Frames(1);
  ASSERT_EQ(seen.size(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(seen[size_t(i)], i);
}

TEST_F(Handoff, FreeRunningSdksNeverBlockTheFrame) {
  // The window's mode: the clock does not wait, so a slow SDK call only delays its own answer.
  StartFreeRunning();
  ServicesManager* services = ServicesManager::Instance();
  for (int i = 0; i < 240 && !Has("key: use_admob - true"); ++i) {
    world->Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(services->IsFirebaseInitialized());
  EXPECT_TRUE(Has("key: adduration - 45"));
}

TEST_F(Handoff, AdCallbacksRacingTheFrameNeverRewardTwiceOrOffTheMainThread) {
  // Free-running SDKs answer while frames run: loads, shows, rewards, closes, paid events and
  // app-state changes cross between the ad threads and the main thread the whole time.
  StartFreeRunning([](sdk::SimulatedSdks& s) {
    s.env().latencySeconds = 0;
    for (sdk::AdFormat f : {sdk::AdFormat::Interstitial, sdk::AdFormat::Rewarded, sdk::AdFormat::AppOpen}) {
      sdk::AdBehaviour b;
      b.closeAfterSeconds = 5.05;  // the viewer closes each page right after the reward
      b.loadLatencySeconds = 0.02;
      s.ads().Set(f, b);
    }
  });
  kestrel::AdsManager& facade = *kestrel::AdsManager::Instance();
  facade.SetAdDuration(0);
  world->Frame();
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<int> completions(2000, 0);
  int offMain = 0, asked = 0;
  std::atomic<bool> done{false};
  // Another thread keeps the SDKs' event tables and executor busy meanwhile.
  std::thread side([&] {
    while (!done) {
      int id = sdks->mediation().Rewarded.OnAdLoadedEvent.Add([](const std::string&, const sdk::mediation::AdInfo&) {});
      sdks->network().PostToMainThread([] {});
      sdks->mediation().Rewarded.OnAdLoadedEvent.Remove(id);
      (void)sdks->mediation().IsAdReady(sdk::mediation::FullScreenKind::Rewarded, "b2c3d4e5f6a7b8c9");
      std::this_thread::yield();
    }
  });
  for (int frame = 0; frame < 4000; ++frame) {
    if (frame % 1000 == 1) facade.LoadAds(frame % 2000 == 1);
    if (frame % 13 == 0 && asked < int(completions.size())) {
      int i = asked++;
      facade.ShowRewardedAd([&, i] {
        if (std::this_thread::get_id() != mainThread) ++offMain;
        ++completions[size_t(i)];
      });
    }
    if (frame % 17 == 0) facade.ShowInterstitialAd(true);
    if (frame % 401 == 0) {
      world->SetPaused(true);
      world->SetPaused(false);
    }
    if (frame % 997 == 0)
      if (GameObject* close = world->Find("CloseAdButton")) close->GetComponent<Button>()->Click();
    world->Frame();
    if (frame % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  done = true;
  side.join();
  int earned = 0;
  for (int c : completions) {
    EXPECT_LE(c, 1);
    earned += c;
  }
  EXPECT_EQ(offMain, 0);
  EXPECT_GT(earned, 0);
  Stop();  // quits with loads and pages under way
}

}  // namespace
}  // namespace tickle
