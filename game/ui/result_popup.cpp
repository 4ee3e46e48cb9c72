/*
 * Carries the shared life of a result popup, from opening over a decided level to leaving behind
 * the screen fade. OpenCommon starts a new session, resets the buttons and schedules the zoom,
 * panel, rate check and promotion as separate delays. A button then calls Leave, which accepts one
 * exit per opening and runs the given step under full cover; that step prepares the destination
 * and calls OnClose, which leads to CloseCommon. Delayed and covered steps hold a Ref and look the
 * popup up again when they run.
 */
#include "game/ui/result_popup.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/tween/dotween_animation.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_controller.h"
#include "game/core/utility.h"
#include "game/level/camera_viewport_handle.h"
#include "game/level/charactor.h"
#include "game/level/level.h"
#include "game/services/bridge.h"
#include "game/ui/base_button.h"
#include "game/ui/cross_ads_event.h"
#include "game/ui/list_level.h"
#include "game/ui/rate_popup.h"
#include "game/ui/ui_controller.h"

namespace tickle {

TICKLE_ABSTRACT_COMPONENT(ResultPopup) {
  r.Field("container", &ResultPopup::container);
  r.Field("tittleText", &ResultPopup::tittleText);
  r.Field("buttonNext", &ResultPopup::buttonNext);
  r.Field("listButton", &ResultPopup::listButton);
  r.Field("crossAds", &ResultPopup::crossAds);
  r.Field("replayButton", &ResultPopup::replayButton);
  r.Field("selectLevelButton", &ResultPopup::selectLevelButton);
  r.Field("menuButton", &ResultPopup::menuButton);
}

void ResultPopup::Awake() {
  OnButtonClick(replayButton.get(), this, &ResultPopup::OnClickRePlay);
  OnButtonClick(selectLevelButton.get(), this, &ResultPopup::OnClickSelectLevel);
  OnButtonClick(menuButton.get(), this, &ResultPopup::OnClickBackToMainMenu);
  // Sets the same hidden state that CloseCommon leaves, so the first opening starts like later
  // ones.
  if (CanvasGroup* c = container.get()) c->SetAlpha(0);
  for (auto& t : listButton)
    if (Transform* b = t.get()) b->SetLocalScale({0, 0, 0});
}

void ResultPopup::OpenCommon(const char* screen, const std::vector<std::string>& titles, float nextDelay) {
  gameObject()->SetActive(true);
  isOpen = true;
  leaving_ = false;
  // Each opening gets its own number, which is never reset; late callbacks compare it to tell this
  // opening from a later one of the same popup.
  const int session = ++session_;
  level_ = GameController::CurrentLevel();
  for (auto& t : listButton) {
    Transform* b = t.get();
    if (!b) continue;
    // Only the "Display" animations are restarted; others on the same button are left as they are.
    for (DOTweenAnimation* anim : b->gameObject()->GetComponents<DOTweenAnimation>())
      if (anim->id == "Display") anim->DORestart();
  }
  if (Button* next = buttonNext.get()) next->SetInteractable(false);
  // The popup's own delays are dropped when it closes; each also checks the level it was for.
  Ref<ResultPopup> self(this);
  // CloseCommon resets level_, and the comparison with the current level covers a level replaced
  // meanwhile; in both cases the camera stays where it is.
  Utility::Delay(this, [self] {
    ResultPopup* p = self.get();
    Level* level = p ? p->level_.get() : nullptr;
    Charactor* hero = level ? level->charactor.get() : nullptr;
    if (hero && level == GameController::CurrentLevel() && CameraViewportHandle::instance)
      CameraViewportHandle::instance->ZoomAndMove(hero->transform()->position());
  }, kZoomDelay);
  Utility::Delay(this, [self] {
    if (ResultPopup* p = self.get())
      if (Button* next = p->buttonNext.get()) next->SetInteractable(true);
  }, nextDelay);
  // The index relies on Range leaving out its upper bound: four titles need 0 to 3. With no titles
  // the text stays unchanged.
  if (Text* title = tittleText.get(); title && !titles.empty())
    title->SetText(titles[size_t(world().random().Range(0, int(titles.size())))]);
  // Hosted by the rate controller so that they survive the popup; the HUD closes only while this
  // opening is still the one shown, so a popup left early never hides the next level's HUD.
  Component* host = RateController::instance ? static_cast<Component*>(RateController::instance) : this;
  // Closed and reopened within half a second, the popup is open again but its session has gone
  // from 2 to 3, so the step from 2 does nothing and the one from 3 fades the panel in on time.
  Utility::Delay(host, [self, session] {
    ResultPopup* p = self.get();
    if (!p || !p->isOpen || p->session_ != session) return;
    UIController* ui = UIController::instance;
    if (ui && ui->gamePlay) ui->gamePlay->OnClose();
    if (CanvasGroup* c = p->container.get()) DOFade(c, 1, kPanelFade);
  }, kPanelDelay);
  // Captures nothing of the popup, so the check does not depend on it still being open. An offer
  // made here waits another 0.25 seconds, so it appears about 0.5 seconds after opening, as the
  // panel starts to fade in.
  Utility::Delay(host, [] {
    if (RateController* rate = RateController::instance) rate->CheckRateStatus();
  }, kRateCheckDelay);
  Utility::Delay(this, [self] {
    if (ResultPopup* p = self.get())
      if (CrossAdsEvent* ads = p->crossAds.get()) ads->ShowCrossAds();
  }, kCrossAdsDelay);
  TraceScreen(screen, true);
}

void ResultPopup::CloseCommon(const char* screen) {
  if (CrossAdsEvent* ads = crossAds.get()) ads->HideCrossAds();
  if (CanvasGroup* c = container.get()) {
    // A fade still running would raise the alpha again after it is set to 0.
    DOKill(c);
    c->SetAlpha(0);
  }
  for (auto& t : listButton) {
    Transform* b = t.get();
    if (!b) continue;
    // Paused before the scale is zeroed, so a half-grown button does not keep growing; the next
    // opening restarts it.
    for (DOTweenAnimation* anim : b->gameObject()->GetComponents<DOTweenAnimation>()) anim->DOPause();
    b->SetLocalScale({0, 0, 0});
  }
  // Remembered before the flag is cleared, so closing a popup that is not open traces nothing.
  const bool was = isOpen;
  isOpen = false;
  level_.Reset();
  gameObject()->SetActive(false);
  if (was) TraceScreen(screen, false);
}

bool ResultPopup::Leave(std::function<void()> behindCover) {
  UIController* ui = UIController::instance;
  // A refused call changes nothing, so the button can be pressed again once the fade ends.
  if (!isOpen || leaving_ || !ui || ui->IsFading()) return false;
  // Set before the fade begins, so a second button pressed while the popup is still visible is
  // refused. Only the next OpenCommon clears it.
  leaving_ = true;
  ui->StartFadeScreen(Callback<>([behindCover = std::move(behindCover)] { behindCover(); }));
  return true;
}

void ResultPopup::OnClickSelectLevel() {
  Ref<ResultPopup> self(this);
  Leave([self] {
    UIController* ui = UIController::instance;
    if (!ui) return;
    if (GameObject* hint = ui->hintObj.get()) hint->SetActive(true);
    if (GameController* gc = GameController::instance) gc->DestroyLevel();
    Bridge::Instance().ShowInterstitialAd(false);
    if (SoundManager* sound = SoundManager::instance) sound->PlayBackgroundSound(sound->listMusicSelectLevel);
    // Only this step needs the popup itself; the level is destroyed and the list opened even if
    // the popup has gone.
    if (ResultPopup* p = self.get()) p->OnClose();
    // With both flags false the list jumps to the current level rather than to the top or the
    // furthest one.
    if (ListLevel* list = ui->listLevel.get()) list->OnOpen(false, false);
  });
}

void ResultPopup::OnClickBackToMainMenu() {
  Ref<ResultPopup> self(this);
  Leave([self] {
    if (UIController* ui = UIController::instance) ui->BackToMain();
    if (SoundManager* sound = SoundManager::instance) sound->PlayBackgroundSound(sound->listMusicMainMenu);
    ResultPopup* p = self.get();
    GameController* gc = GameController::instance;
    // The subclass decides first, then the level: at level 3 no interstitial is requested, from 4
    // on it is. LosePopup answers false, so its menu button requests none.
    if (p && p->MenuShowsAd() && gc && gc->currentLevelID > 3) Bridge::Instance().ShowInterstitialAd(false);
    if (p) p->OnClose();
  });
}

}  // namespace tickle
