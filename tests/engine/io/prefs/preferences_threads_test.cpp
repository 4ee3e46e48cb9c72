// The preferences store used from several threads at once: no write is lost or torn.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/preferences.h"
#include "tests/engine/io/prefs/temp_dir.h"

namespace tickle {
namespace {

// Four threads write to one store, each setting keys of its own and one key they all overwrite,
// and read both back straight away. The observer's tally is checked once the threads have joined
// and the store is gone. A second store on the same file must then hold every write.
TEST(PreferencesThreads, ConcurrentWritersAndReadersLoseNothing) {
  testutil::TempDir dir;
  const auto file = dir.Path() / "preferences.db";
  constexpr int kThreads = 4;
  constexpr int kWrites = 60;
  std::atomic<int> notified{0};
  {
    Preferences store(file);
    ASSERT_TRUE(store.IsPersistent());
    // Atomic counter, since the writes being counted come from several threads.
    store.SetWriteObserver([&](const std::string&, const Preferences::Value&) { ++notified; });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&store, t] {
        for (int i = 0; i < kWrites; ++i) {
          std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
          store.SetInt(key, t * 1000 + i);
          store.SetString("shared", key);
          // A reader racing the other writers always sees a whole value.
          std::string shared = store.GetString("shared", "?");
          // This thread has already set the key, so the "?" default can't appear, though another
          // thread's value may.
          EXPECT_EQ(shared[0], 't') << shared;
          EXPECT_EQ(store.GetInt(key, -1), t * 1000 + i);
        }
      });
    }
    for (auto& th : threads) th.join();
  }
  EXPECT_EQ(notified.load(), kThreads * kWrites * 2);

  Preferences reopened(file);
  // 4 * 60 keys of the threads' own plus "shared" make 241.
  EXPECT_EQ(reopened.Count(), size_t(kThreads * kWrites + 1));
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kWrites; ++i) {
      EXPECT_EQ(reopened.GetInt("t" + std::to_string(t) + "_" + std::to_string(i), -1),
                t * 1000 + i);
    }
  }
}

}  // namespace
}  // namespace tickle
