// The win and lose popups, until they get their buttons.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace tickle {

class GameObject;

/// Until the popups get their buttons: a panel that opens over the level and, at the next press,
/// closes and moves on (the win popup to the next level, the lose popup to a replay).
class WinPopup : public Component {
 public:
  Ref<GameObject> panel;
  bool isOpen = false;

  /// Records the progress of the won level (GameController::NextLevelData) and opens.
  void OnOpen();
  void OnClose();
  void Update() override;

 private:
  int64_t opened_ = -1;
};

class LosePopup : public Component {
 public:
  Ref<GameObject> panel;
  bool isOpen = false;

  void OnOpen();
  void OnClose();
  void Update() override;

 private:
  int64_t opened_ = -1;
};

/// The win particle effect.
class EffectComplete : public Component {
 public:
  void PlayEffect();
};

}  // namespace tickle
