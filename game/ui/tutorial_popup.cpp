#include "game/ui/tutorial_popup.h"

#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/io/preferences.h"
#include "engine/io/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/game_controller.h"
#include "game/core/section_settings.h"
#include "game/level/cell.h"
#include "game/level/level.h"
#include "game/objects/gadgets.h"
#include "game/objects/moving_traps.h"
#include "game/objects/traps.h"
#include "game/ui/base_button.h"
#include "game/ui/ui_controller.h"

namespace tickle {

TICKLE_COMPONENT(TutorialPopup) {
  r.Field("container", &TutorialPopup::container);
  r.Field("tutorialLevel1", &TutorialPopup::tutorialLevel1);
  r.Field("tutorialLevel2", &TutorialPopup::tutorialLevel2);
  r.Field("picture", &TutorialPopup::picture);
  r.Field("message", &TutorialPopup::message);
  r.Field("okButton", &TutorialPopup::okButton);
}

const std::vector<TutorialPopup::Mechanic>& TutorialPopup::Mechanics() {
  static const std::vector<Mechanic> all = {
      {"TutorialLock", "Sprites/cell_locked", "A locked cell stays put. Collect its key to open it!"},
      {"TutorialTroll", "Sprites/troll", "A troll blocks the way. Bring the right item to get past him!"},
      {"TutorialBalloon", "Sprites/balloon", "A balloon lifts what hangs on it. Swap it into the right place!"},
      {"TutorialLion", "Sprites/lion", "A hungry lion! Feed him some meat before you walk by."},
      {"TutorialGadget", "Sprites/lever_on", "Gadgets move on their own. Watch them and swap at the right moment!"},
  };
  return all;
}

namespace {
bool HasTroll(const GameObject& go) {
  if (go.name().rfind("Troll", 0) == 0) return true;
  for (const auto& child : go.children())
    if (HasTroll(*child)) return true;
  return false;
}
}  // namespace

std::vector<const TutorialPopup::Mechanic*> TutorialPopup::MechanicsIn(const Level& level) {
  const GameObject& root = *level.gameObject();
  bool lock = false;
  for (Cell* cell : root.GetComponentsInChildren<Cell>(true)) lock = lock || cell->isLock;
  const bool found[] = {
      lock,
      HasTroll(root),
      !root.GetComponentsInChildren<Balloon>(true).empty(),
      !root.GetComponentsInChildren<TrapLion>(true).empty(),
      !root.GetComponentsInChildren<Lever>(true).empty() || !root.GetComponentsInChildren<GasEngine>(true).empty() ||
          !root.GetComponentsInChildren<TrapSwitch>(true).empty() ||
          !root.GetComponentsInChildren<PendulumTrap>(true).empty(),
  };
  std::vector<const Mechanic*> out;
  for (size_t i = 0; i < Mechanics().size(); ++i)
    if (found[i]) out.push_back(&Mechanics()[i]);
  return out;
}

void TutorialPopup::Awake() {
  instance = this;
  OnButtonClick(okButton.get(), this, &TutorialPopup::OnOKButtonClick);
}

void TutorialPopup::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void TutorialPopup::OnLevelLoaded(const Level& level) {
  OnClose();  // a card of the level before goes with it
  pendingFor_ = const_cast<Level*>(&level);
  for (const Mechanic* m : MechanicsIn(level))
    if (Preferences::Main().GetInt(m->key, 0) != 1) pending_.push_back(m);
}

void TutorialPopup::Update() {
  Level* level = pendingFor_.get();
  UIController* ui = UIController::instance;
  if (isOpen) {
    // The card belongs to the level in play: it goes when the level is decided or left.
    if (!level || level != GameController::CurrentLevel() || level->isWin || level->isLose || !ui ||
        ui->currentState != UIController::State::Play)
      OnClose();
    return;
  }
  if (pending_.empty()) return;
  if (!level || level != GameController::CurrentLevel()) {
    pending_.clear();
    return;
  }
  // The card opens once the level is uncovered and playing.
  if (!ui || ui->IsFading() || ui->currentState != UIController::State::Play) return;
  isOpen = true;
  if (GameObject* c = container ? container->gameObject() : nullptr) c->SetActive(true);
  if (CanvasGroup* c = container.get()) c->SetAlpha(1);
  TraceScreen("TutorialPopup", true);
  Show(*pending_.front());
}

void TutorialPopup::Show(const Mechanic& m) {
  PrefsBool::SetBool(m.key, true);
  if (Image* p = picture.get()) p->SetSprite(m.sprite);
  if (Text* t = message.get()) t->SetText(m.text);
}

void TutorialPopup::OnOKButtonClick() {
  if (!isOpen) return;
  if (!pending_.empty()) pending_.erase(pending_.begin());
  if (!pending_.empty()) {
    Show(*pending_.front());
    return;
  }
  OnClose();
}

void TutorialPopup::OnClose() {
  if (!isOpen) return;
  isOpen = false;
  pending_.clear();
  if (CanvasGroup* c = container.get()) {
    c->SetAlpha(0);
    c->gameObject()->SetActive(false);
  }
  TraceScreen("TutorialPopup", false);
}

}  // namespace tickle
