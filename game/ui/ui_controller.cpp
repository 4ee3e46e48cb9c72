/*
 * Switches between the main menu, the level list and a level, and runs the effects that hide those
 * switches. The Play and Level buttons pass their change as a callback to StartFadeScreen, so the
 * menu is swapped while the cover is opaque. `menuShown_` keeps the MainMenu trace records in
 * pairs, and `fadeDepth_` counts overlapping fades so that only the last one hides the cover. The
 * music and sound switches go through SoundManager when there is one and through SectionSettings
 * otherwise. Fade callbacks hold a Ref to the controller and check it, as it may be gone by the
 * time they run.
 */
#include "game/ui/ui_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/tween/dotween_animation.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_controller.h"
#include "game/core/section_settings.h"
#include "game/core/utility.h"
#include "game/services/bridge.h"
#include "game/ui/cross_ads_event.h"
#include "game/ui/list_level.h"

namespace tickle {

// The six buttons at the end are private but are filled from here as well. They must be set before
// Awake, which hooks their clicks once.
TICKLE_COMPONENT(UIController) {
  r.Field("listLevel", &UIController::listLevel);
  r.Field("winPopup", &UIController::winPopup);
  r.Field("losePopup", &UIController::losePopup);
  r.Field("hintObj", &UIController::hintObj);
  r.Field("skipObj", &UIController::skipObj);
  r.Field("layoutGroup", &UIController::layoutGroup);
  r.Field("panelPopup", &UIController::panelPopup);
  r.Field("menuObj", &UIController::menuObj);
  r.Field("crossAds", &UIController::crossAds);
  r.Field("fadeScreen", &UIController::fadeScreen);
  r.Field("gamePlay", &UIController::gamePlay);
  r.Field("listSettingButton", &UIController::listSettingButton);
  r.Field("musicImage", &UIController::musicImage);
  r.Field("musicEnableSprite", &UIController::musicEnableSprite);
  r.Field("musicDisableSprite", &UIController::musicDisableSprite);
  r.Field("soundImage", &UIController::soundImage);
  r.Field("soundEnableSprite", &UIController::soundEnableSprite);
  r.Field("soundDisableSprite", &UIController::soundDisableSprite);
  r.Field("playButton", &UIController::playButton_);
  r.Field("levelButton", &UIController::levelButton_);
  r.Field("settingButton", &UIController::settingButton_);
  r.Field("musicButton", &UIController::musicButton_);
  r.Field("soundButton", &UIController::soundButton_);
  r.Field("privacyButton", &UIController::privacyButton_);
}

void TraceScreen(const std::string& name, bool open) {
  Trace::Emit("screen", {{"name", name}, {"action", open ? "open" : "close"}});
}

namespace {
SoundManager* Sound() { return SoundManager::instance; }
// The switches as the sound manager holds them, or as stored when there is none.
bool MusicOn() {
  SoundManager* sound = Sound();
  return sound ? sound->MusicEnable() : SectionSettings::MusicEnable();
}
bool SoundOn() {
  SoundManager* sound = Sound();
  return sound ? sound->SoundEnable() : SectionSettings::SoundEnable();
}

// An unset button is skipped. The listener keeps the plain `ui` pointer, so the controller has to
// live as long as its buttons can be clicked.
void Hook(const Ref<Button>& button, UIController* ui, void (UIController::*click)()) {
  if (Button* b = button.get()) b->onClick().AddListener([ui, click] { (ui->*click)(); });
}

// The dimming panel's fade in: alpha climbs from 0 to `target` over `time`.
Routine FadeInRoutine(World* world, Ref<Image> image, float target, float time) {
  // The image is fetched through the Ref on each frame because it may be destroyed between two of
  // them. With target 190/255 and time 0.2, the frame at t = 0.1 sets an alpha of about 0.37.
  for (float t = 0; t < time; t += world->deltaTime()) {
    if (Image* img = image.get()) img->SetAlpha(target * Mathf::Clamp01(t / time));
    co_await NextFrame();
  }
  // The loop ends at the first t that reaches `time` without drawing it, so the exact target is
  // set here.
  if (Image* img = image.get()) img->SetAlpha(target);
}

// The fade out: from the alpha it has down to just above 0 over `time`, then `done`.
Routine FadeOutRoutine(World* world, Ref<Image> image, float time, std::function<void()> done) {
  Image* img = image.get();
  // Starting from the present alpha lets a fade out take over from an unfinished fade in without a
  // jump.
  const float a0 = img ? img->alpha() : 0;
  float s = 0;
  // The body runs before the test, so at least one frame passes before `done`. Alpha 0 is not
  // drawn: with steps of 0.25 the last s drawn is 0.75, which leaves a quarter of a0 for `done` to
  // hide.
  do {
    if (Image* i = image.get()) i->SetAlpha(a0 * (1 - Mathf::Clamp01(s)));
    co_await NextFrame();
    s += world->deltaTime() / time;
  } while (s < 1);
  if (done) done();
}
}  // namespace

void UIController::Awake() {
  if (!instance) instance = this;
  world().SetTargetFrameRate(60);
  Hook(playButton_, this, &UIController::OnPlayButtonClick);
  Hook(levelButton_, this, &UIController::OnClickSelectLevel);
  Hook(settingButton_, this, &UIController::OnSettingButtonClick);
  Hook(musicButton_, this, &UIController::OnMusicButtonClick);
  Hook(soundButton_, this, &UIController::OnSoundButtonClick);
  Hook(privacyButton_, this, &UIController::OnClickPrivacy);
  // A closed settings group has its buttons at zero scale.
  for (auto& t : listSettingButton)
    if (Transform* b = t.get()) b->SetLocalScale({0, 0, 0});
}

void UIController::OnDestroy() {
  // Awake gives the slot to the first controller only, so a second one being destroyed must not
  // empty it.
  if (instance == this) instance = nullptr;
}

// The order of the tests matters: a first launch goes into the level even if the current level is
// also the last. Without a GameController a later launch falls through to the main menu.
void UIController::Start() {
  UpdateMusicState();
  UpdateSoundState();
  GameController* gc = GameController::instance;
  SoundManager* sound = Sound();
  if (SectionSettings::FirstOpen()) {
    SectionSettings::SetFirstOpen(false);
    // `menuShown_` is still false at this point, so the menu object is hidden without a close
    // record that has no open before it.
    HideMainMenu();
    if (GamePlay* hud = gamePlay.get()) hud->OnOpen();
    if (sound) sound->PlayBackgroundSound(sound->listMusicGamePlay);
    if (gc) gc->LoadLevel(gc->currentLevelID);
  } else if (gc && gc->currentLevelID == SectionSettings::TotalLevel) {
    if (ListLevel* list = listLevel.get()) list->OnOpen(true, false);
    if (sound) sound->PlayBackgroundSound(sound->listMusicSelectLevel);
    HideMainMenu();
  } else {
    if (GameObject* menu = menuObj.get()) menu->SetActive(true);
    menuShown_ = true;
    TraceScreen("MainMenu", true);
    if (sound) sound->PlayBackgroundSound(sound->listMusicMainMenu);
  }
  Utility::Delay(this, [this] { ShowMenuCrossAds(true); }, kCrossAdsDelay);
}

void UIController::ShowMenuCrossAds(bool show) {
  if (CrossAdsEvent* c = crossAds.get()) show ? c->ShowCrossAds() : c->HideCrossAds();
}

// ---------------------------------------------------------------------------------------------
// Screen fade

void UIController::StartFadeScreen(Callback<> callback) {
  Image* cover = fadeScreen.get();
  if (!cover) {
    // Without a cover the change happens at once.
    callback();
    return;
  }
  // IsFading reads this active flag, so the fade counts as running from here and not from the
  // first visible change of alpha.
  cover->gameObject()->SetActive(true);
  // Only the step from 0 to 1 writes the open record. A second fade started during the first
  // raises the count to 2 silently.
  if (fadeDepth_++ == 0) TraceScreen("Fade", true);
  Ref<UIController> self(this);
  // The uncovering is started first and the callback runs right after it in the same completion,
  // while the cover is still opaque. The callback is called even if the controller is gone, which
  // is why the ones passed in check their own Ref.
  DOFade(cover, 1, kFadeSeconds).SetEase(Ease::InBack).OnComplete([self, callback] {
    if (UIController* ui = self.get()) ui->EndFadeScreen();
    callback();
  });
}

void UIController::EndFadeScreen() {
  Image* cover = fadeScreen.get();
  if (!cover) return;
  Ref<UIController> self(this);
  DOFade(cover, 0, kFadeSeconds).SetEase(Ease::OutBack).OnComplete([self] {
    UIController* ui = self.get();
    // EndFadeScreen is public and can be called without a StartFadeScreen before it; the test for
    // 0 keeps the count from going negative.
    if (!ui || ui->fadeDepth_ == 0) return;
    // With two overlapping fades the first completion takes the count from 2 to 1 and stops here,
    // and the second takes it to 0 and hides the cover.
    if (--ui->fadeDepth_ > 0) return;  // another cover is still on its way
    if (Image* c = ui->fadeScreen.get()) c->gameObject()->SetActive(false);
    TraceScreen("Fade", false);
  });
}

bool UIController::IsFading() const {
  // Without a cover image the answer is false, in step with StartFadeScreen, which then makes its
  // change at once.
  Image* cover = fadeScreen.get();
  return cover && cover->gameObject()->activeSelf();
}

// ---------------------------------------------------------------------------------------------
// Main menu

void UIController::HideMainMenu() {
  if (GameObject* menu = menuObj.get()) menu->SetActive(false);
  // HideMainMenu is also called when the menu is already closed, and the flag keeps that from
  // writing a second close record.
  if (menuShown_) TraceScreen("MainMenu", false);
  menuShown_ = false;
}

void UIController::BackToMain() {
  if (GameObject* menu = menuObj.get()) menu->SetActive(true);
  if (!menuShown_) TraceScreen("MainMenu", true);
  menuShown_ = true;
  // The settings group is put back to closed without animation, so the menu comes up with its
  // buttons at zero scale whatever state it was left in.
  ResetZoomSetting();
  if (GameController* gc = GameController::instance) gc->DestroyLevel();
  ShowMenuCrossAds(true);
}

void UIController::OnPlayButtonClick() {
  if (SoundManager* sound = Sound()) sound->PlayAudioClip(sound->playButton);
  Ref<UIController> self(this);
  // The level load, the music and the menu swap wait for full cover; the click sound and the
  // hiding of the cross-promotion belong to the press itself. When there is no cover image, this
  // callback has already run by the time StartFadeScreen returns.
  StartFadeScreen(Callback<>([self] {
    UIController* ui = self.get();
    if (!ui) return;
    if (GameController* gc = GameController::instance) gc->LoadLevel(gc->currentLevelID);
    if (SoundManager* sound = Sound()) sound->PlayBackgroundSound(sound->listMusicGamePlay);
    ui->HideMainMenu();
    if (GamePlay* hud = ui->gamePlay.get()) hud->OnOpen();
  }));
  ShowMenuCrossAds(false);
}

void UIController::OnClickSelectLevel() {
  Ref<UIController> self(this);
  StartFadeScreen(Callback<>([self] {
    UIController* ui = self.get();
    if (!ui) return;
    ui->HideMainMenu();
    if (ListLevel* list = ui->listLevel.get()) list->OnOpen(false, true);
  }));
  // The list's music starts with the press, whereas OnPlayButtonClick changes the music only under
  // full cover.
  if (SoundManager* sound = Sound()) sound->PlayBackgroundSound(sound->listMusicSelectLevel);
  ShowMenuCrossAds(false);
}

void UIController::OnClickPrivacy() { Bridge::Instance().PrivacyPolicy(); }

// ---------------------------------------------------------------------------------------------
// Settings group

void UIController::OnSettingButtonClick() {
  // Both zooms set this flag and clear it after the lock time. Without the test, a quick second
  // click would start the opposite tweens while the first ones were still moving the buttons.
  if (isPlaySettingAnim_) return;
  SoundManager* sound = Sound();
  // The clips are named after the gear's look: opening the group plays closeSetting.
  if (settingGroupShowing_) {
    if (sound) sound->PlayAudioClip(sound->openSetting);
    ZoomInSetting();
  } else {
    if (sound) sound->PlayAudioClip(sound->closeSetting);
    ZoomOutSetting();
  }
}

// A button may carry several tweens told apart by id. Those with the wanted id start over and the
// others are paused, so that two tweens don't pull on the same button.
void UIController::RestartSettingTweens(const char* id) {
  for (auto& t : listSettingButton) {
    Transform* b = t.get();
    if (!b) continue;
    for (DOTweenAnimation* anim : b->gameObject()->GetComponents<DOTweenAnimation>()) {
      if (anim->id == id)
        anim->DORestart();
      else
        anim->DOPause();
    }
  }
}

// Out is the opening direction and In the closing one. The showing flag flips at the start of the
// animation, so the next click that is accepted goes the other way.
void UIController::ZoomOutSetting() {
  settingGroupShowing_ = true;
  isPlaySettingAnim_ = true;
  RestartSettingTweens("Out");
  Utility::Delay(this, [this] { isPlaySettingAnim_ = false; }, kSettingLockSeconds);
}

void UIController::ZoomInSetting() {
  settingGroupShowing_ = false;
  isPlaySettingAnim_ = true;
  RestartSettingTweens("In");
  Utility::Delay(this, [this] { isPlaySettingAnim_ = false; }, kSettingLockSeconds);
}

// Closes the group in one step. The tweens are paused before the scale is set, because one still
// running would overwrite the zero on its next update.
void UIController::ResetZoomSetting() {
  settingGroupShowing_ = false;
  isPlaySettingAnim_ = false;
  for (auto& t : listSettingButton) {
    Transform* b = t.get();
    if (!b) continue;
    for (DOTweenAnimation* anim : b->gameObject()->GetComponents<DOTweenAnimation>()) anim->DOPause();
    b->SetLocalScale({0, 0, 0});
  }
}

void UIController::OnMusicButtonClick() {
  // The new value is the opposite of what MusicOn reports, and UpdateMusicState reads the same
  // source afterwards, so switch and icon agree with or without a sound manager.
  const bool on = !MusicOn();
  if (SoundManager* sound = Sound()) {
    sound->SetMusicEnable(on);
    // Comes after SetMusicEnable so that the background music is updated from the new value.
    sound->UpdateSoundBG();
  } else {
    SectionSettings::SetMusicEnable(on);
  }
  UpdateMusicState();
}

void UIController::OnSoundButtonClick() {
  const bool on = !SoundOn();
  if (SoundManager* sound = Sound())
    sound->SetSoundEnable(on);
  else
    SectionSettings::SetSoundEnable(on);
  UpdateSoundState();
}

void UIController::UpdateMusicState() {
  if (Image* icon = musicImage.get())
    icon->SetSprite(MusicOn() ? musicEnableSprite : musicDisableSprite);
}

void UIController::UpdateSoundState() {
  if (Image* icon = soundImage.get())
    icon->SetSprite(SoundOn() ? soundEnableSprite : soundDisableSprite);
}

// ---------------------------------------------------------------------------------------------
// Dimming panel

void UIController::FadeInPanel() { FadeInPanelTo(190.0f / 255.0f, 0.2f); }

// Lighter and quicker than FadeInPanel: an alpha of about 0.59 against 0.75, reached in half the
// time.
void UIController::FadeInPanelForLoading() { FadeInPanelTo(150.0f / 255.0f, 0.1f); }

void UIController::FadeInPanelTo(float alpha, float seconds) {
  Image* panel = panelPopup.get();
  if (!panel) return;
  // One handle serves both directions, so at most one panel fade runs. Without the stop, an
  // earlier fade out would go on lowering the alpha and then hide the panel that was just opened.
  world().StopRoutine(panelRoutine_);
  panel->gameObject()->SetActive(true);
  panelRoutine_ = StartRoutine(FadeInRoutine(&world(), panel, alpha, seconds));
}

void UIController::FadeOutPanel() {
  Image* panel = panelPopup.get();
  if (!panel) return;
  world().StopRoutine(panelRoutine_);
  Ref<Image> ref(panel);
  // The panel is deactivated only after the last step. If FadeInPanelTo stops the routine before
  // that, this callback does not run and the panel stays up.
  panelRoutine_ = StartRoutine(FadeOutRoutine(&world(), panel, 0.2f, [ref] {
    if (Image* p = ref.get()) p->gameObject()->SetActive(false);
  }));
}

// ---------------------------------------------------------------------------------------------

bool UIController::IsPopupOpen() const {
  // A popup that is not set counts as closed.
  return (winPopup && winPopup->isOpen) || (losePopup && losePopup->isOpen);
}

bool UIController::OnBack() {
  if (IsFading() || IsPopupOpen()) return true;
  // The list is tested before `currentState`, so while it shows, its own back action is taken
  // whatever the state says.
  if (ListLevel* list = listLevel.get(); list && list->showing) {
    list->OnClickBackToMainMenu();
    return true;
  }
  if (currentState == State::Play) {
    if (GamePlay* hud = gamePlay.get()) hud->OnClickSelectLevel();
    return true;
  }
  // Reached with no fade, popup, list or playing level. If the menu is not up either, the press is
  // swallowed so that the app does not quit from an in-between state.
  return !menuShown_;
}

}  // namespace tickle
