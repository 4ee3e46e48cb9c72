// Game-wide constants.
#pragma once

namespace tickle {

struct GlobalParameters {
  /// The character's walking speed, world units per second.
  static constexpr float CharactorMoveSpeed = 4.0f;
  static constexpr float CharactorRunSpeed = 4.0f;
};

}  // namespace tickle
