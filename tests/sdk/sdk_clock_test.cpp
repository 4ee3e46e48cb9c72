// The SDK clock: in lockstep every job due by a published time has run (in due order, across
// workers) when Advance returns; in free mode the frame never waits.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "sdk/sdk_clock.h"

namespace tickle::sdk {
namespace {

TEST(SdkClock, LockstepRunsEveryDueJobInDueOrderAcrossWorkers) {
  SdkClock clock(true);
  SdkWorker a(clock, "a"), b(clock, "b");
  std::vector<std::string> order;  // written only by jobs, which take turns in lockstep
  a.Post(0.3, [&] { order.push_back("a0.3"); });
  b.Post(0.1, [&] { order.push_back("b0.1"); });
  a.Post(0.1, [&] { order.push_back("a0.1"); });
  b.Post(0.2, [&] {
    order.push_back("b0.2");
    a.Post(0, [&] { order.push_back("a-chained"); });  // due at once: runs in the same Advance
  });
  clock.Advance(0.25);
  EXPECT_EQ(order, (std::vector<std::string>{"b0.1", "a0.1", "b0.2", "a-chained"}));
  clock.Advance(0.3);
  EXPECT_EQ(order.back(), "a0.3");
  EXPECT_DOUBLE_EQ(clock.Now(), 0.3);
}

TEST(SdkClock, FreeModeNeverMakesTheFrameWait) {
  SdkClock clock(false);
  SdkWorker w(clock, "w");
  std::atomic<bool> release{false}, ran{false};
  w.Post(0, [&] {
    while (!release) std::this_thread::yield();
    ran = true;
  });
  clock.Advance(1);  // returns although the job is still busy
  EXPECT_FALSE(ran);
  release = true;
  while (!ran) std::this_thread::yield();
}

TEST(SdkClock, StoppingDropsWhatIsQueuedAndRefusesMore) {
  SdkClock clock(true);
  SdkWorker w(clock, "w");
  int runs = 0;
  w.Post(1, [&] { ++runs; });
  w.Post(2, [&] { ++runs; });
  EXPECT_EQ(w.Stop(), 2u);
  w.Post(0, [&] { ++runs; });
  clock.Advance(5);
  EXPECT_EQ(runs, 0);
}

TEST(SdkClock, PostsFromManyThreadsAllRunByTheirDueTime) {
  SdkClock clock(true);
  SdkWorker w(clock, "w");
  std::atomic<int> runs{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < 8; ++t)
    posters.emplace_back([&] {
      for (int i = 0; i < 200; ++i) w.Post(0, [&] { ++runs; });
    });
  for (int frame = 1; frame <= 50; ++frame) clock.Advance(frame / 60.0);
  for (auto& p : posters) p.join();
  clock.Advance(1);
  EXPECT_EQ(runs, 1600);
}

TEST(SdkClock, TheWallClockIsAFixedDatePlusGameTimePlusTheOffset) {
  SdkClock clock(true);
  int64_t start = clock.WallClockMs();
  clock.Advance(2.5);
  clock.AddWallClockSeconds(60);
  EXPECT_EQ(clock.WallClockMs() - start, 62500);
}

}  // namespace
}  // namespace tickle::sdk
