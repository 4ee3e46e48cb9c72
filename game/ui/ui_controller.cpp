#include "game/ui/ui_controller.h"

#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/ui/text.h"
#include "game/core/game_controller.h"
#include "game/core/section_settings.h"

namespace tickle {

TICKLE_COMPONENT(GamePlay) {
  r.Field("levelName", &GamePlay::levelName);
  r.Field("collectItemParent", &GamePlay::collectItemParent);
}
TICKLE_COMPONENT(WinPopup) {}
TICKLE_COMPONENT(LosePopup) {}
TICKLE_COMPONENT(EffectComplete) {}
TICKLE_COMPONENT(UIController) {
  r.Field("hintObj", &UIController::hintObj);
  r.Field("skipObj", &UIController::skipObj);
  r.Field("layoutGroup", &UIController::layoutGroup);
  r.Field("gamePlay", &UIController::gamePlay);
  r.Field("winPopup", &UIController::winPopup);
  r.Field("losePopup", &UIController::losePopup);
}

void TraceScreen(const std::string& name, bool open) {
  Trace::Emit("screen", {{"name", name}, {"action", open ? "open" : "close"}});
}

void GamePlay::OnOpen() {
  if (UIController* ui = UIController::instance) ui->currentState = UIController::State::Play;
  TraceScreen("GamePlay", true);
}

void GamePlay::LoadLevelItemCollects(const std::vector<Ref<CollectItem>>& items) {
  levelItems = items;
  collectedCount = 0;
}

void GamePlay::OnItemCollected(CollectItem* /*item*/) { ++collectedCount; }

void GamePlay::OnClose() {
  if (UIController* ui = UIController::instance) ui->currentState = UIController::State::None;
  TraceScreen("GamePlay", false);
}

void WinPopup::OnOpen() {
  isOpen = true;
  if (GameController* gc = GameController::instance) gc->NextLevelData();
  TraceScreen("WinPopup", true);
}

void WinPopup::OnClose() {
  isOpen = false;
  TraceScreen("WinPopup", false);
}

void LosePopup::OnOpen() {
  isOpen = true;
  TraceScreen("LosePopup", true);
}

void LosePopup::OnClose() {
  isOpen = false;
  TraceScreen("LosePopup", false);
}

void UIController::Awake() {
  instance = this;
  world().SetTargetFrameRate(60);
}

void UIController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void UIController::Start() {
  GameController* gc = GameController::instance;
  if (SectionSettings::FirstOpen()) {
    SectionSettings::SetFirstOpen(false);
    if (gamePlay) gamePlay->OnOpen();
    if (gc) gc->LoadLevel(gc->currentLevelID);
  } else {
    TraceScreen("MainMenu", true);
  }
}

bool UIController::IsPopupOpen() const {
  return (winPopup && winPopup->isOpen) || (losePopup && losePopup->isOpen);
}

void EffectComplete::PlayEffect() { Trace::Emit("screen", {{"name", "EffectComplete"}, {"action", "open"}}); }

}  // namespace tickle
