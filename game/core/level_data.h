// One level's record: its 0-based id and its stored state (Lock, Unlock, Pass).
#pragma once

#include <string>

namespace tickle {

enum class LevelState { Null = 0, Lock = 1, Unlock = 2, Pass = 3 };

class LevelData {
 public:
  explicit LevelData(int id) : id(id) {}

  /// Read from "LevelStatusKey" + id on first use (default Lock) and cached; writing stores it
  /// at once.
  LevelState State();
  void SetState(LevelState state);
  std::string Key() const;

  int id;

 private:
  LevelState state_ = LevelState::Null;
};

}  // namespace tickle
