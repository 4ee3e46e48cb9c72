// Target: marks the goal. The walking character touching it ends the level. Key, CheckCollider
// and TargetType carry template data only.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace tickle {

class ShowHide;

class Target : public Component {};

enum class TargetType { None = 0, Win = 1, Lose = 2 };

class Key : public Component {
 public:
  bool isClaim = false;
};

class CheckCollider : public Component {
 public:
  Ref<ShowHide> showHideLose;
};

}  // namespace tickle
