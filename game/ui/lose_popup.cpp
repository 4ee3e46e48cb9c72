/*
 * Runs the screen after a lost level on top of the open, leave and close steps it shares through
 * ResultPopup. Opening plays the jingle and notes whether the lost level is the last one. Skip and
 * replay both go through Leave, so their work runs behind the screen fade and only for the first
 * button taken. Skip also waits for a rewarded video, so it checks the popup's state at the click
 * and again when the reward arrives.
 */
#include "game/ui/lose_popup.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/io/registry.h"
#include "engine/ui/button.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_controller.h"
#include "game/core/section_settings.h"
#include "game/services/bridge.h"
#include "game/ui/base_button.h"
#include "game/ui/list_level.h"
#include "game/ui/ui_controller.h"

namespace tickle {

TICKLE_COMPONENT(LosePopup) {
  r.Base<ResultPopup>();
  r.Field("skipButton", &LosePopup::skipButton);
}

const std::vector<std::string>& LosePopup::TittleRandoms() {
  static const std::vector<std::string> titles = {"Oh no!", "Poor fellow!", "What a pity!", "Oops!"};
  return titles;
}

void LosePopup::Awake() {
  ResultPopup::Awake();
  OnButtonClick(skipButton.get(), this, &LosePopup::OnClickSkipLevel);
}

void LosePopup::OnOpen() {
  if (SoundManager* sound = SoundManager::instance) sound->PlayLose();
  GameController* gc = GameController::instance;
  // Decided at opening and kept, so the skip's choice of destination does not depend on what
  // NextLevelData changes before it.
  checkoutSelect_ = gc && gc->IsLastLevel(gc->currentLevelID);
  OpenCommon("LosePopup", TittleRandoms(), kNextHold);
}

void LosePopup::OnClose() { CloseCommon("LosePopup"); }

void LosePopup::OnClickSkipLevel() {
  if (!isOpen || leaving_) return;
  Ref<LosePopup> self(this);
  // If the popup closes and opens again while the video runs, session_ moves on, say from 3 to 4,
  // and the reward for 3 is dropped.
  const int session = session_;
  Bridge::Instance().ShowRewardedAd([self, session] {
    LosePopup* p = self.get();
    GameController* gc = GameController::instance;
    UIController* ui = UIController::instance;
    // The fade is tested before NextLevelData because Leave refuses to start during one: progress
    // would be recorded with no move to the next level.
    if (!p || !gc || !ui || !p->isOpen || p->leaving_ || p->session_ != session || ui->IsFading()) {
      Log::Info("[ui] a skip reward arrived after its lose popup had gone; nothing skipped");
      return;
    }
    gc->NextLevelData();
    const bool last = p->checkoutSelect_;
    Ref<LosePopup> ref(p);
    p->Leave([ref, last] {
      GameController* gc = GameController::instance;
      UIController* ui = UIController::instance;
      if (gc && ui) {
        // No level follows the last one, so the current level goes back to 1 in both the
        // controller and SectionSettings, and the list opens at its top.
        if (last) {
          gc->currentLevelID = 1;
          gc->DestroyLevel();
          SectionSettings::SetCurrentLevel(1);
          if (ListLevel* list = ui->listLevel.get()) list->OnOpen(true, false);
        } else {
          gc->NextLevel();
          if (ui->gamePlay) ui->gamePlay->OnOpen();
        }
      }
      if (LosePopup* lp = ref.get()) lp->OnClose();
    });
  });
}

void LosePopup::OnClickRePlay() {
  Ref<LosePopup> self(this);
  Leave([self] {
    if (LosePopup* p = self.get()) p->OnClose();
    if (UIController* ui = UIController::instance; ui && ui->gamePlay) ui->gamePlay->OnOpen();
    if (GameController* gc = GameController::instance) gc->LoadLevel(gc->currentLevelID);
  });
}

}  // namespace tickle
