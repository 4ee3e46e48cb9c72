/*
 * Offers the rating popup at two levels and remembers the outcome in preferences. CheckRateStatus
 * compares the current level with the last threshold offered, and ShowRatePopup opens the popup
 * after a short delay. Taking the rate button stores a flag that ends further offers; closing
 * stores nothing, so an offer declined at the first level can still return at the second.
 */
#include "game/ui/rate_popup.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/io/preferences.h"
#include "engine/io/registry.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/button.h"
#include "game/core/game_controller.h"
#include "game/core/section_settings.h"
#include "game/core/utility.h"
#include "game/services/bridge.h"
#include "game/ui/base_button.h"
#include "game/ui/ui_controller.h"

namespace tickle {

TICKLE_COMPONENT(RateController) { r.Field("ratePopup", &RateController::ratePopup); }
TICKLE_COMPONENT(RatePopup) {
  r.Field("container", &RatePopup::container);
  r.Field("btnX", &RatePopup::btnX);
  r.Field("rateButton", &RatePopup::rateButton);
}

void RateController::Awake() { instance = this; }

void RateController::OnDestroy() {
  // The test keeps an old controller from clearing the pointer of one that woke after it.
  if (instance == this) instance = nullptr;
}

bool RateController::HasRate() { return Preferences::Main().GetInt(HasRateKey, 0) == 1; }
void RateController::SetHasRate(bool rated) { PrefsBool::SetBool(HasRateKey, rated); }
int RateController::RateLevel() { return Preferences::Main().GetInt(RateLevelKey, 0); }
void RateController::SetRateLevel(int level) { Preferences::Main().SetInt(RateLevelKey, level); }

void RateController::CheckRateStatus() {
  GameController* gc = GameController::instance;
  if (!gc) return;
  const int l = gc->currentLevelID;
  if (l != 6 && l != 16) return;
  // At level 6 with nothing stored, 0 is below 5, so the offer is made and 5 stored; another check
  // at 6 stops on 5 >= 5. At 16 the threshold is 15, so an unrated player is asked once more.
  if (RateLevel() >= l - 1 || HasRate()) return;
  ShowRatePopup();
  // Stored when the offer is scheduled, not when it opens, so a second check within the delay
  // schedules no second popup.
  SetRateLevel(l - 1);
}

void RateController::ShowRatePopup() {
  Ref<RateController> self(this);
  Utility::Delay(this, [self] {
    if (RateController* rc = self.get())
      if (RatePopup* popup = rc->ratePopup.get()) popup->OnOpen();
  }, kShowDelay);
}

void RatePopup::Awake() {
  OnButtonClick(rateButton.get(), this, &RatePopup::OnRateButtonClick);
  if (Transform* x = btnX.get()) OnButtonClick(x->gameObject()->GetComponent<Button>(), this, &RatePopup::OnClose);
}

void RatePopup::OnOpen() {
  if (isOpen) return;
  gameObject()->SetActive(true);
  isOpen = true;
  if (Transform* c = container.get()) DOScale(c, 1, kOpenSeconds).SetEase(Ease::OutBack);
  Ref<RatePopup> self(this);
  Utility::Delay(this, [self] {
    if (RatePopup* p = self.get())
      if (Transform* x = p->btnX.get()) DOScale(x, {1, 1, 1}, kCloseButtonGrow);
  }, kCloseButtonDelay);
  if (UIController* ui = UIController::instance) ui->FadeInPanel();
  TraceScreen("RatePopup", true);
}

void RatePopup::OnRateButtonClick() {
  if (!isOpen) return;
  // Set before the store page is requested and whatever comes of it: the click itself counts as
  // rated.
  RateController::SetHasRate(true);
  Bridge::Instance().OpenRate();
  OnClose();
}

void RatePopup::OnClose() {
  if (!isOpen) return;
  isOpen = false;
  if (UIController* ui = UIController::instance) ui->FadeOutPanel();
  for (Transform* t : {btnX.get(), container.get()}) {
    if (!t) continue;
    // Running tweens must stop before the scale is zeroed, or the next tween step would write over
    // it and the next opening would not grow from nothing.
    DOKill(t);
    t->SetLocalScale({0, 0, 0});
  }
  gameObject()->SetActive(false);
  TraceScreen("RatePopup", false);
}

}  // namespace tickle
