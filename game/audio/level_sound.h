// LevelSound: a level's own sounds. This first version names its win clip in the trace; the
// sound manager's level channel plays it once audio exists.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace tickle {

class LevelSound : public Component {
 public:
  std::string winClip = "level_win";

  void PlayWinSound();
  /// Levels have no lose sound of their own: this does nothing.
  void PlayLoseSound() {}
};

}  // namespace tickle
