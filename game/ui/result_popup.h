// ResultPopup: what the win and lose popups share: the panel that fades in over the decided
// level, a random title, buttons that grow in ("Display"), the camera's zoom on the character,
// the rate check, and the rule that the first button taken is the only one: the popup is left
// behind the screen fade and nothing it started reaches the next level.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/io/registered.h"

namespace tickle {

class Button;
class CanvasGroup;
class CrossAdsEvent;
class Level;
class Text;
class Transform;

class ResultPopup : public Component {
 public:
  /// Seconds after opening at which the HUD closes and the panel starts fading in, and the
  /// panel's fade.
  static constexpr float kPanelDelay = 0.5f, kPanelFade = 0.5f;
  static constexpr float kZoomDelay = 0.2f, kRateCheckDelay = 0.25f, kCrossAdsDelay = 0.1f;

  // Scene settings.
  Ref<CanvasGroup> container;
  Ref<Text> tittleText;
  /// Not clickable for a moment after the popup opens.
  Ref<Button> buttonNext;
  /// The buttons that grow in on opening; zero scale while closed.
  std::vector<Ref<Transform>> listButton;
  Ref<CrossAdsEvent> crossAds;
  Ref<Button> replayButton, selectLevelButton, menuButton;

  /// From OnOpen until OnClose.
  bool isOpen = false;
  /// A button was taken and the popup is on its way out.
  bool leaving() const { return leaving_; }

  void Awake() override;
  virtual void OnOpen() = 0;
  virtual void OnClose() = 0;
  virtual void OnClickRePlay() = 0;
  void OnClickSelectLevel();
  void OnClickBackToMainMenu();

 protected:
  /// The opening steps both popups share, in order; `nextDelay` is when buttonNext is enabled.
  void OpenCommon(const char* screen, const std::vector<std::string>& titles, float nextDelay);
  /// The closing steps both popups share.
  void CloseCommon(const char* screen);
  /// Leaves by the fade, running `behindCover` at full cover; ignored once the popup is leaving,
  /// closed, or while a fade is under way. Returns whether it started.
  bool Leave(std::function<void()> behindCover);
  /// Whether the main-menu button asks for an interstitial.
  virtual bool MenuShowsAd() const = 0;

  bool checkoutSelect_ = false;
  bool leaving_ = false;
  int session_ = 0;  // counts the openings; late steps check that theirs is still the one shown
  Ref<Level> level_;  // the level the popup was opened over

 private:
  TICKLE_REGISTERED(ResultPopup);
};

}  // namespace tickle
