// The player's progress and settings in the preferences store: the keys, their encodings and the
// static accessors the game reads them through. Every read goes to the store, every write is
// stored at once.
#pragma once

#include <string>
#include <string_view>

namespace tickle {

/// Booleans are stored as integers: 1 is true, anything else reads false.
struct PrefsBool {
  /// Stores 1 or 0; false (and nothing raised) when the store refuses the write.
  static bool SetBool(std::string_view key, bool value);
  static bool GetBool(std::string_view key, bool defaultValue = false);
};

class SectionSettings {
 public:
  static constexpr int TotalLevel = 50;

  static constexpr const char* SoundKey = "SoundKey";
  static constexpr const char* MusicKey = "MusicKey";
  static constexpr const char* LevelStatusKey = "LevelStatusKey";
  static constexpr const char* CurrentLevelkey = "CurrentLevelKey";
  static constexpr const char* FirstOpenKey = "FirstOpenKey";
  static constexpr const char* LevelFollowCameraKey = "LevelFollowCameraKey";
  static constexpr const char* PassTotalLevelKey = "PassTotalLevelKey";

  /// The furthest level reached, "LastLevelKey", default 1, read within 1..50.
  static int LastLevel();
  static void SetLastLevel(int level);
  /// The level the play button starts: "CurrentLevelKey" (default LastLevel), read within 1..50.
  static int CurrentLevel();
  static void SetCurrentLevel(int level);
  static bool FirstOpen();
  static void SetFirstOpen(bool value);
  static bool SoundEnable();
  static void SetSoundEnable(bool value);
  static bool MusicEnable();
  static void SetMusicEnable(bool value);
  /// False without asking the store while LastLevel is below 50.
  static bool PassTotalLevel();
  static void SetPassTotalLevel(bool value);
  static bool IsLevelFollowCamera(int id);
  static void SetLevelFollowCamera(int id, bool value);

 private:
  static constexpr const char* LastLevelKey = "LastLevelKey";
};

}  // namespace tickle
