// Replaying a shipped level finds its template, prefabs, sprites and clips still loaded.
#include "tests/game/level/play/level_fixture.h"

namespace tickle::test {
namespace {

using LevelReload = LevelFixture;

TEST_F(LevelReload, ReplayingAShippedLevelReadsNoFile) {
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    Load(n);
    Wait(0.5);  // the HUD's item slots come a frame later
    const uint64_t reads = Resources::FileReads();
    Load(n);
    Wait(0.5);
    EXPECT_EQ(Resources::FileReads(), reads);
  }
}

}  // namespace
}  // namespace tickle::test
