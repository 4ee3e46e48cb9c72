/*
 * Typed access to the preferences store with nothing cached here, so a getter sees the latest
 * write at once. Booleans go through PrefsBool. Level numbers are limited when read, not when
 * written, and the defaults build on each other: CurrentLevel falls back to LastLevel, which falls
 * back to 1.
 */
#include "game/core/section_settings.h"

#include <algorithm>

#include "engine/io/preferences.h"

namespace tickle {

namespace {
Preferences& Store() { return Preferences::Main(); }
// LevelFollowCameraKey with 7 gives "LevelFollowCameraKey7", one entry per level.
std::string Keyed(const char* base, int n) { return base + std::to_string(n); }
}  // namespace

bool PrefsBool::SetBool(std::string_view key, bool value) { return Store().SetInt(key, value ? 1 : 0); }

bool PrefsBool::GetBool(std::string_view key, bool defaultValue) {
  // The default matters only without a stored value: a stored 2 reads false even when the default
  // is true.
  return Store().GetInt(key, defaultValue ? 1 : 0) == 1;
}

// Level numbers read within 1..TotalLevel whatever was stored; the store keeps what it has.
int SectionSettings::LastLevel() { return std::clamp(Store().GetInt(LastLevelKey, 1), 1, TotalLevel); }
void SectionSettings::SetLastLevel(int level) { Store().SetInt(LastLevelKey, level); }

int SectionSettings::CurrentLevel() {
  // With no current level stored and 12 as the last level, this reads 12.
  return std::clamp(Store().GetInt(CurrentLevelkey, LastLevel()), 1, TotalLevel);
}
void SectionSettings::SetCurrentLevel(int level) { Store().SetInt(CurrentLevelkey, level); }

bool SectionSettings::FirstOpen() { return PrefsBool::GetBool(FirstOpenKey, true); }
void SectionSettings::SetFirstOpen(bool value) { PrefsBool::SetBool(FirstOpenKey, value); }
bool SectionSettings::SoundEnable() { return PrefsBool::GetBool(SoundKey, true); }
void SectionSettings::SetSoundEnable(bool value) { PrefsBool::SetBool(SoundKey, value); }
bool SectionSettings::MusicEnable() { return PrefsBool::GetBool(MusicKey, true); }
void SectionSettings::SetMusicEnable(bool value) { PrefsBool::SetBool(MusicKey, value); }

bool SectionSettings::PassTotalLevel() {
  if (LastLevel() < TotalLevel) return false;
  return PrefsBool::GetBool(PassTotalLevelKey, false);
}
void SectionSettings::SetPassTotalLevel(bool value) { PrefsBool::SetBool(PassTotalLevelKey, value); }

bool SectionSettings::IsLevelFollowCamera(int id) {
  return PrefsBool::GetBool(Keyed(LevelFollowCameraKey, id), false);
}
void SectionSettings::SetLevelFollowCamera(int id, bool value) {
  PrefsBool::SetBool(Keyed(LevelFollowCameraKey, id), value);
}

}  // namespace tickle
