// The logger fans lines out to sinks from any thread without tearing them.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.h"

namespace tickle {
namespace {

// Captures log lines in memory and checks their order, level and text, first from one thread and
// then from four at once, joining the writers before counting.
TEST(Log, SinksSeeEveryLineWithItsLevel) {
  LogCapture cap;
  Log::Info("hello");
  Log::Warning("careful");
  Log::Error("[core] broken");
  auto lines = cap.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].level, LogLevel::Warning);
  EXPECT_EQ(lines[2].msg, "[core] broken");
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "broken"));
  EXPECT_FALSE(cap.Contains(LogLevel::Info, "broken"));
}

TEST(Log, LinesFromManyThreadsArriveWhole) {
  LogCapture cap;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) Log::Info("thread " + std::to_string(t) + " line");
    });
  for (auto& th : threads) th.join();
  // 4 threads times 200 lines; a lost or split line would change the count.
  EXPECT_EQ(cap.Count(LogLevel::Info), 800u);
  // Thread numbers are single digits, so whole lines all have the same length and a torn or merged
  // one stands out.
  for (auto& l : cap.Lines()) EXPECT_EQ(l.msg.size(), std::string("thread 0 line").size());
}

}  // namespace
}  // namespace tickle
