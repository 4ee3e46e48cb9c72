// LosePopup: the screen after a lost level: condolences, a lose jingle, the camera's zoom on the
// character, and a skip paid with a rewarded video besides replay, level list and main menu.
#pragma once

#include "game/ui/result_popup.h"

namespace tickle {

class LosePopup : public ResultPopup {
 public:
  /// Seconds buttonNext ignores clicks after the popup opens.
  static constexpr float kNextHold = 1.0f;

  Ref<Button> skipButton;

  void Awake() override;
  void OnOpen() override;
  void OnClose() override;
  /// A rewarded video, then (only when earned, and only while this popup still shows the lost
  /// level) the level counts as finished and the next one loads behind the fade.
  void OnClickSkipLevel();
  void OnClickRePlay() override;

  static const std::vector<std::string>& TittleRandoms();

 protected:
  bool MenuShowsAd() const override { return false; }
};

}  // namespace tickle
