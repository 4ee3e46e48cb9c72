// Level: the root component of a loaded level. This first version carries the outcome flags and
// the win and lose timings the game flow relies on; the board, cells, character, items and hints
// build on it.
#pragma once

#include "engine/core/component.h"
#include "game/core/callback.h"

namespace tickle {

class Level : public Component {
 public:
  bool isWin = false;
  bool isLose = false;
  /// True while input and contacts must be ignored (the level is decided).
  bool BlockLevel() const { return isWin || isLose; }

  /// Marks the level won and calls `callback` 1.5 s later.
  void Win(Callback<> callback);
  /// Marks the level lost and calls `callback` 1 s later.
  void Lose(Callback<> callback, bool byDefault);
  /// Shows the current hint step.
  void ShowHint();
};

}  // namespace tickle
