// WinPopup: the screen after a won level. It records the win, cheers, zooms in on the character
// and offers the next level, a replay, the level list, the main menu and the share sheet with a
// picture of the solved level. EffectComplete: the burst of particles just before it opens.
#pragma once

#include <vector>

#include "game/ui/result_popup.h"

namespace tickle {

class ParticleSystem;

class WinPopup : public ResultPopup {
 public:
  /// Seconds the Next button ignores clicks after the popup opens.
  static constexpr float kNextHold = 0.2f;

  std::vector<Ref<ParticleSystem>> fxWin;
  Ref<Button> shareButton;

  void Awake() override;
  /// Opens and records the won level (GameController::NextLevelData), which advances the
  /// current level unless the won one was the last.
  void OnOpen() override;
  void OnClose() override;
  void OnClickNextLevel();
  void OnClickRePlay() override;
  /// A picture of the solved level for the platform's share sheet.
  void OnClickShare();

  static const std::vector<std::string>& TittleRandoms();

 protected:
  bool MenuShowsAd() const override { return true; }
};

class EffectComplete : public Component {
 public:
  std::vector<Ref<ParticleSystem>> listParticles;
  /// Starts every particle system of the list, children included.
  void PlayEffect();
};

}  // namespace tickle
