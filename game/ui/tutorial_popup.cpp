#include "game/ui/tutorial_popup.h"

#include <algorithm>
#include <array>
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
// Each flag is one mechanic of Mechanics(), set once the walk meets it: a locked cell, an object
// named for a troll, a balloon, a lion, a gadget.
using Found = std::array<bool, 5>;

void Scan(const GameObject& go, Found& found) {
  if (go.name().rfind("Troll", 0) == 0) found[1] = true;
  for (Component* c : go.GetComponents<Component>()) {
    if (auto* cell = dynamic_cast<Cell*>(c); cell && cell->isLock) found[0] = true;
    if (dynamic_cast<Balloon*>(c)) found[2] = true;
    if (dynamic_cast<TrapLion*>(c)) found[3] = true;
    if (dynamic_cast<Lever*>(c) || dynamic_cast<GasEngine*>(c) || dynamic_cast<TrapSwitch*>(c) ||
        dynamic_cast<PendulumTrap*>(c))
      found[4] = true;
  }
  for (const auto& child : go.children()) Scan(*child, found);
}
}  // namespace

std::vector<const TutorialPopup::Mechanic*> TutorialPopup::MechanicsIn(const Level& level) {
  Found found{};
  Scan(*level.gameObject(), found);
  std::vector<const Mechanic*> out;
  for (size_t i = 0; i < std::min(found.size(), Mechanics().size()); ++i)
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

void TutorialPopup::OnLevelLoaded(const Level& level, const std::shared_ptr<const Template>& from) {
  OnClose();  // a card of the level before goes with it
  pendingFor_ = const_cast<Level*>(&level);
  // Every instance of one template brings the same mechanics: a replay looks nothing up. (The
  // weak reference never takes a new template at a dropped one's address for it.)
  if (!from || mechanicsOf_.lock() != from) {
    mechanics_ = MechanicsIn(level);
    mechanicsOf_ = from;
  }
  for (const Mechanic* m : mechanics_)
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
