// RateController: decides when to offer the rate-the-app popup (when the current level first
// reads 6 and 16, until the player has rated) and hosts the popups' steps that must outlive them.
// RatePopup: the offer itself, with a rate button (the store page) and a close button that
// appears after a second.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace tickle {

class Button;
class GameObject;
class Transform;
class RatePopup;

class RateController : public Component {
 public:
  static inline RateController* instance = nullptr;
  static constexpr const char* HasRateKey = "HasRateKey";
  static constexpr const char* RateLevelKey = "RateLevelKey";
  static constexpr float kShowDelay = 0.25f;

  Ref<RatePopup> ratePopup;

  void Awake() override;
  void OnDestroy() override;

  static bool HasRate();
  static void SetHasRate(bool rated);
  /// The last level threshold at which the popup was offered (5, then 15).
  static int RateLevel();
  static void SetRateLevel(int level);

  void CheckRateStatus();
  void ShowRatePopup();
};

class RatePopup : public Component {
 public:
  static constexpr float kOpenSeconds = 0.5f, kCloseButtonDelay = 1.0f, kCloseButtonGrow = 0.25f;

  Ref<Transform> container;
  /// The close button; it grows in a second after the popup opens.
  Ref<Transform> btnX;
  Ref<Button> rateButton;
  bool isOpen = false;

  void Awake() override;
  void OnOpen();
  void OnRateButtonClick();
  void OnClose();
};

}  // namespace tickle
