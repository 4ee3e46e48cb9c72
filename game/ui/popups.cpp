/*
 * Shows a plain panel over a decided level and moves on at the next mouse press. OnOpen marks the
 * popup open and notes the frame; Update then waits for a press in another frame, closes the panel
 * and asks GameController for the next level or a reload. The win popup records progress on
 * opening, while the lose popup leaves it alone.
 */
#include "game/ui/popups.h"

#include "game/audio/sound_manager.h"

#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "game/core/game_controller.h"
#include "game/core/utility.h"
#include "game/level/camera_viewport_handle.h"
#include "game/level/charactor.h"
#include "game/level/level.h"
#include "game/ui/ui_controller.h"

namespace tickle {

TICKLE_COMPONENT(WinPopup) { r.Field("panel", &WinPopup::panel); }
TICKLE_COMPONENT(LosePopup) { r.Field("panel", &LosePopup::panel); }
TICKLE_COMPONENT(EffectComplete) {}

namespace {
// A popup zooms the camera in on the character a moment after it opens.
void ZoomOnCharactorSoon(Component* popup) {
  // Level and character are looked up when the delay fires, so no pointer is held across it; if
  // either is gone, there is no zoom.
  Utility::Delay(popup, [] {
    Level* level = GameController::CurrentLevel();
    Charactor* hero = level ? level->charactor.get() : nullptr;
    if (hero && CameraViewportHandle::instance)
      CameraViewportHandle::instance->ZoomAndMove(hero->transform()->position());
  }, 0.2f);
}
}  // namespace

void WinPopup::OnOpen() {
  isOpen = true;
  opened_ = world().frameCount();
  if (GameObject* p = panel.get()) p->SetActive(true);
  ZoomOnCharactorSoon(this);
  // Recorded at opening rather than at the press, so leaving the popup only has to call NextLevel.
  if (GameController* gc = GameController::instance) gc->NextLevelData();
  TraceScreen("WinPopup", true);
}

void WinPopup::Update() {
  // A press in the opening frame does not count: opened at frame 100, the popup ignores a press in
  // 100 and closes on one in 101.
  if (!isOpen || world().frameCount() == opened_ || !world().input().GetMouseButtonDown()) return;
  OnClose();
  if (GameController* gc = GameController::instance) gc->NextLevel();
}

void WinPopup::OnClose() {
  isOpen = false;
  if (GameObject* p = panel.get()) p->SetActive(false);
  TraceScreen("WinPopup", false);
}

void LosePopup::OnOpen() {
  isOpen = true;
  opened_ = world().frameCount();
  if (GameObject* p = panel.get()) p->SetActive(true);
  ZoomOnCharactorSoon(this);
  if (SoundManager* sound = SoundManager::instance) sound->PlayLose();
  TraceScreen("LosePopup", true);
}

void LosePopup::Update() {
  if (!isOpen || world().frameCount() == opened_ || !world().input().GetMouseButtonDown()) return;
  // Closing first clears isOpen, so later updates return at once and one press asks for one
  // reload.
  OnClose();
  if (GameController* gc = GameController::instance) gc->ReloadLevel();
}

void LosePopup::OnClose() {
  isOpen = false;
  if (GameObject* p = panel.get()) p->SetActive(false);
  TraceScreen("LosePopup", false);
}

void EffectComplete::PlayEffect() { Trace::Emit("screen", {{"name", "EffectComplete"}, {"action", "open"}}); }

}  // namespace tickle
