// Playing and reloading levels for a long time costs nothing that grows: every level loaded over
// and over leaves the same number of live tweens, objects and routines behind.
#include "tests/game/level/play/level_fixture.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/tween/tween_system.h"

namespace tickle::test {
namespace {

using Reload = LevelFixture;

struct Live {
  int tweens;
  size_t objects;
  size_t routines;
  bool operator==(const Live&) const = default;
};

std::vector<int> ShippedLevels() {
  namespace fs = std::filesystem;
  std::vector<int> out;
  // Level_N.json; std::regex is avoided, its headers warn under the sanitizer build.
  const std::string prefix = "Level_", suffix = ".json";
  for (auto& e : fs::directory_iterator(fs::path(TICKLE_SOURCE_DIR) / "assets/Levels")) {
    const std::string file = e.path().filename().string();
    if (file.size() <= prefix.size() + suffix.size() || file.rfind(prefix, 0) != 0 ||
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string digits = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
    if (digits.size() <= 9 && std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
      out.push_back(std::stoi(digits));
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(Reload, EveryLevelLoadedAgainAndAgainLeavesTheSameTweensObjectsAndRoutines) {
  const std::vector<int> levels = ShippedLevels();
  ASSERT_FALSE(levels.empty());
  LogCapture quiet;
  // Long enough for the tutorial hand to show, items to fly into the HUD and traps to act.
  constexpr double kPlaySeconds = 3.0;
  auto play = [&](int n) {
    Load(n);
    Wait(kPlaySeconds);
    return Live{world->System<TweenSystem>()->TotalActiveTweens(), Object::LiveCount(),
                world->RoutineCount()};
  };
  std::map<int, Live> first;
  for (int n : levels) play(n);  // the first round fills caches and pools
  for (int n : levels) first[n] = play(n);
  for (int round = 0; round < 3; ++round)
    for (int n : levels) {
      const Live now = play(n);
      const Live& was = first[n];
      EXPECT_EQ(now.tweens, was.tweens) << "level " << n << ", round " << round;
      EXPECT_EQ(now.objects, was.objects) << "level " << n << ", round " << round;
      EXPECT_EQ(now.routines, was.routines) << "level " << n << ", round " << round;
    }
}

}  // namespace
}  // namespace tickle::test
