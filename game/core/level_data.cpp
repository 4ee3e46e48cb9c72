#include "game/core/level_data.h"

#include "engine/io/preferences.h"
#include "game/core/section_settings.h"

namespace tickle {

std::string LevelData::Key() const { return SectionSettings::LevelStatusKey + std::to_string(id); }

LevelState LevelData::State() {
  if (state_ == LevelState::Null) {
    // A stored value that is no state reads as Lock; the store keeps it until the next write.
    const int stored = Preferences::Main().GetInt(Key(), int(LevelState::Lock));
    state_ = stored >= int(LevelState::Null) && stored <= int(LevelState::Pass) ? LevelState(stored) : LevelState::Lock;
  }
  return state_;
}

void LevelData::SetState(LevelState state) {
  state_ = state;
  Preferences::Main().SetInt(Key(), int(state));
}

}  // namespace tickle
