/*
 * Runs the popup of a won level on top of ResultPopup. OnOpen notes whether the level was the last
 * one and then records the win; the next and replay handlers copy that note into the work they
 * hand to Leave. EffectComplete only starts a list of particle systems.
 */
#include "game/ui/win_popup.h"

#include "engine/core/game_object.h"
#include "engine/io/registry.h"
#include "engine/render/particle_system.h"
#include "engine/ui/button.h"
#include "game/core/game_controller.h"
#include "game/core/section_settings.h"
#include "game/services/bridge.h"
#include "game/ui/base_button.h"
#include "game/ui/list_level.h"
#include "game/ui/ui_controller.h"

namespace tickle {

TICKLE_COMPONENT(WinPopup) {
  r.Base<ResultPopup>();
  r.Field("fxWin", &WinPopup::fxWin);
  r.Field("shareButton", &WinPopup::shareButton);
}
TICKLE_COMPONENT(EffectComplete) { r.Field("listParticles", &EffectComplete::listParticles); }

const std::vector<std::string>& WinPopup::TittleRandoms() {
  static const std::vector<std::string> titles = {"Very Impressive!", "Amazing !", "Righteous Distress",
                                                  "So Good", "So Easy"};
  return titles;
}

void WinPopup::Awake() {
  ResultPopup::Awake();
  OnButtonClick(buttonNext.get(), this, &WinPopup::OnClickNextLevel);
  OnButtonClick(shareButton.get(), this, &WinPopup::OnClickShare);
}

void WinPopup::OnOpen() {
  GameController* gc = GameController::instance;
  // Has to be read before NextLevelData below, which may move `currentLevelID` on to the following
  // level.
  checkoutSelect_ = gc && gc->IsLastLevel(gc->currentLevelID);
  OpenCommon("WinPopup", TittleRandoms(), kNextHold);
  if (gc) gc->NextLevelData();
}

void WinPopup::OnClose() {
  for (auto& fx : fxWin)
    if (ParticleSystem* ps = fx.get()) ps->Stop(true);
  CloseCommon("WinPopup");
}

void WinPopup::OnClickNextLevel() {
  Ref<WinPopup> self(this);
  // Copied by value, so the callback can still use it when the popup is gone and `self` is null.
  const bool last = checkoutSelect_;
  Leave([self, last] {
    if (WinPopup* p = self.get()) p->OnClose();
    GameController* gc = GameController::instance;
    UIController* ui = UIController::instance;
    if (!gc || !ui) return;
    if (last) {
      // After the last level the game starts over from the list's top.
      gc->currentLevelID = 1;
      gc->DestroyLevel();
      SectionSettings::SetCurrentLevel(1);
      if (ListLevel* list = ui->listLevel.get()) list->OnOpen(true, false);
      return;
    }
    gc->NextLevel();
    if (gc->currentLevelID > 3) Bridge::Instance().ShowInterstitialAd(false);
    if (ui->gamePlay) ui->gamePlay->OnOpen();
  });
}

void WinPopup::OnClickRePlay() {
  Ref<WinPopup> self(this);
  const bool last = checkoutSelect_;
  Leave([self, last] {
    if (WinPopup* p = self.get()) p->OnClose();
    GameController* gc = GameController::instance;
    if (!gc) return;
    // OnOpen has already advanced the current level unless the last one was won. After winning
    // level 5 the current level is 6, and 6 - 1 + 0 loads 5 again; after winning the last level N
    // it is still N, and N - 1 + 1 loads N.
    gc->LoadLevel(gc->currentLevelID - 1 + (last ? 1 : 0));
    if (gc->currentLevelID > 3) Bridge::Instance().ShowInterstitialAd(false);
    if (UIController* ui = UIController::instance; ui && ui->gamePlay) ui->gamePlay->OnOpen();
  });
}

void WinPopup::OnClickShare() {
  // No picture is taken once a way out has been chosen.
  if (!isOpen || leaving_) return;
  if (GameController* gc = GameController::instance) gc->CapturePose2WhenWin();
}

void EffectComplete::PlayEffect() {
  for (auto& p : listParticles)
    if (ParticleSystem* ps = p.get()) ps->Play(true);
}

}  // namespace tickle
