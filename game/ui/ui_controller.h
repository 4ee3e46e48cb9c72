// UIController: the root of the interface and the owner of the screen flow: the start-up choice
// of the first screen, the full-screen fade behind every screen change, the dimming panel behind
// small popups, the main menu (Play, Level, privacy) and its collapsible settings group with the
// music and sound switches. `currentState` tells gameplay whether a level is on screen.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/io/registered.h"
#include "game/core/callback.h"
#include "game/ui/game_play.h"
#include "game/ui/popups.h"

namespace tickle {

class Button;
class CrossAdsEvent;
class GameObject;
class Image;
class ListLevel;
class Transform;

/// Writes a "screen" trace record.
void TraceScreen(const std::string& name, bool open);

class UIController : public Component {
 public:
  enum class State { None = 0, Play = 1 };
  static inline UIController* instance = nullptr;

  /// Seconds the fade takes to cover, and again to uncover.
  static constexpr float kFadeSeconds = 0.45f;
  /// Seconds the settings group ignores clicks after each toggle.
  static constexpr float kSettingLockSeconds = 0.5f;
  /// Seconds after start-up before the main menu shows its cross-promotion.
  static constexpr float kCrossAdsDelay = 0.5f;

  State currentState = State::None;
  Ref<ListLevel> listLevel;
  Ref<WinPopup> winPopup;
  Ref<LosePopup> losePopup;
  Ref<GameObject> hintObj;
  Ref<GameObject> skipObj;
  Ref<GameObject> layoutGroup;
  Ref<Image> panelPopup;
  Ref<GameObject> menuObj;
  /// The main menu's cross-promotion container.
  Ref<CrossAdsEvent> crossAds;
  Ref<Image> fadeScreen;
  Ref<GamePlay> gamePlay;
  std::vector<Ref<Transform>> listSettingButton;
  Ref<Image> musicImage;
  std::string musicEnableSprite, musicDisableSprite;
  Ref<Image> soundImage;
  std::string soundEnableSprite, soundDisableSprite;

  void Awake() override;
  /// The first screen: straight into the current level on the very first launch, the level list
  /// at the top when the current level is the last one, else the main menu.
  void Start() override;
  void OnDestroy() override;

  // ---- Screen fade ----
  /// Covers the screen (alpha to 1 in 0.45 s, ease InBack), runs `callback` at full cover while
  /// the uncovering starts (alpha to 0 in 0.45 s, ease OutBack), then hides the cover.
  void StartFadeScreen(Callback<> callback);
  void EndFadeScreen();
  /// Whether the fade cover is up (from the start of covering to the end of uncovering).
  bool IsFading() const;

  // ---- Main menu ----
  void BackToMain();
  void HideMainMenu();
  void OnPlayButtonClick();
  void OnClickSelectLevel();
  void OnClickPrivacy();
  /// Shows or hides the cross-promotion in the main menu's container.
  void ShowMenuCrossAds(bool show);

  // ---- Settings ----
  void OnSettingButtonClick();
  void OnMusicButtonClick();
  void OnSoundButtonClick();
  void ResetZoomSetting();
  bool settingGroupShowing() const { return settingGroupShowing_; }
  bool isPlaySettingAnim() const { return isPlaySettingAnim_; }

  // ---- Dimming panel ----
  /// Alpha 0 → 190/255 over 0.2 s.
  void FadeInPanel();
  /// Alpha 0 → 150/255 over 0.1 s.
  void FadeInPanelForLoading();
  /// Alpha → 0 over 0.2 s, then the panel is hidden.
  void FadeOutPanel();

  void UpdateMusicState();
  void UpdateSoundState();
  bool IsPopupOpen() const;
  /// The platform's back (Escape, Backspace): from the list as its back button, from a playing
  /// HUD as its level-list button. Returns false on the main menu (the app then quits) and true
  /// when the press was taken or ignored (during a fade, over a popup).
  bool OnBack();

 private:
  void FadeInPanelTo(float alpha, float seconds);
  void ZoomOutSetting();
  void ZoomInSetting();
  void RestartSettingTweens(const char* id);

  TICKLE_REGISTERED(UIController);
  // The menu's buttons and what they call.
  Ref<Button> playButton_, levelButton_, settingButton_, musicButton_, soundButton_, privacyButton_;
  bool menuShown_ = false;  // the main menu was announced open
  bool settingGroupShowing_ = false;
  bool isPlaySettingAnim_ = false;
  int fadeDepth_ = 0;  // covers under way (a second fade may start during one)
  RoutineHandle panelRoutine_;
};

}  // namespace tickle
