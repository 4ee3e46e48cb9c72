// The progress store's keys and encodings.
#include <gtest/gtest.h>

#include "engine/io/preferences.h"
#include "game/core/level_data.h"
#include "game/core/section_settings.h"

namespace tickle {
namespace {

// Pins down how progress and settings are stored: the key names, the integers behind booleans and
// level states, and the limits applied on reading. Tests write raw integers through the
// preferences and read them back through SectionSettings or LevelData, or the other way round. The
// store is shared by the whole process, so it is emptied before and after each test.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override { prefs().DeleteAll(); }
  void TearDown() override { prefs().DeleteAll(); }
  Preferences& prefs() { return Preferences::Main(); }
};

TEST_F(Settings, BooleansAreOneForTrueAndAnythingElseReadsFalse) {
  EXPECT_TRUE(SectionSettings::SoundEnable());  // default true
  // 2 is not zero, yet it reads as false: only 1 stands for true.
  prefs().SetInt("SoundKey", 2);
  EXPECT_FALSE(SectionSettings::SoundEnable());
  SectionSettings::SetMusicEnable(false);
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(prefs().GetInt("MusicKey", -1), 0);
  EXPECT_TRUE(PrefsBool::SetBool("X", true));
  EXPECT_TRUE(PrefsBool::GetBool("X"));
}

TEST_F(Settings, CurrentLevelDefaultsToLastLevelAndReadsWithinTheLevels) {
  prefs().SetInt("LastLevelKey", 7);
  // CurrentLevelKey has not been written yet, so the last level stands in for it.
  EXPECT_EQ(SectionSettings::CurrentLevel(), 7);
  // Values are brought into 1 to 50 on reading: 80 gives 50, and 0 and -5 give 1.
  const std::pair<int, int> cases[] = {{80, 50}, {0, 1}, {-5, 1}, {12, 12}};
  for (auto [stored, read] : cases) {
    prefs().SetInt("CurrentLevelKey", stored);
    EXPECT_EQ(SectionSettings::CurrentLevel(), read);
    prefs().SetInt("LastLevelKey", stored);
    EXPECT_EQ(SectionSettings::LastLevel(), read);
    // Reading leaves the store as it was.
    EXPECT_EQ(prefs().GetInt("LastLevelKey", 99), stored);
  }
}

TEST_F(Settings, PassTotalLevelIsFalseBelowTheLastLevel) {
  // The flag is set from the start but counts only once the last level is 50; at 49 the result is
  // still false.
  prefs().SetInt("PassTotalLevelKey", 1);
  prefs().SetInt("LastLevelKey", 49);
  EXPECT_FALSE(SectionSettings::PassTotalLevel());
  prefs().SetInt("LastLevelKey", 50);
  EXPECT_TRUE(SectionSettings::PassTotalLevel());
}

TEST_F(Settings, LevelStatesLiveUnderTheZeroBasedIndexAndAreCached) {
  // Index 49 is the fiftieth level.
  LevelData first(0), last(49);
  EXPECT_EQ(first.Key(), "LevelStatusKey0");
  EXPECT_EQ(last.Key(), "LevelStatusKey49");
  EXPECT_EQ(first.State(), LevelState::Lock);
  last.SetState(LevelState::Pass);
  EXPECT_EQ(prefs().GetInt("LevelStatusKey49"), 3);
  // Written behind the back of first, which has already read its state, so only a new LevelData
  // sees the 2 as Unlock.
  prefs().SetInt("LevelStatusKey0", 2);
  EXPECT_EQ(first.State(), LevelState::Lock);  // read once, then cached
  EXPECT_EQ(LevelData(0).State(), LevelState::Unlock);
  SectionSettings::SetLevelFollowCamera(4, true);
  EXPECT_EQ(prefs().GetInt("LevelFollowCameraKey4"), 1);
}

}  // namespace
}  // namespace tickle
