/*
 * Maps key actions to script names and back, and carries them out on the user interface or the
 * shown list. Actions whose target is absent do nothing and still return true, so only OnBack can
 * ask the app to quit.
 */
#include "app/key_actions.h"

#include <iterator>

#include "app/level_driver.h"
#include "engine/ui/event_system.h"
#include "engine/ui/recycling_scroller.h"
#include "game/ui/ui_controller.h"

namespace tickle {

namespace {
// In the order of KeyAction, whose values index this table in both directions: a new action needs
// its name at the same position.
constexpr const char* kNames[] = {"back", "tab", "backtab", "enter", "up", "down", "pageup", "pagedown"};
}  // namespace

const char* KeyActionName(KeyAction action) { return kNames[int(action)]; }

std::optional<KeyAction> KeyActionNamed(const std::string& name) {
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (name == kNames[i]) return KeyAction(i);
  return std::nullopt;
}

const char* KeyActionNames() { return "back, tab, backtab, enter, up, down, pageup or pagedown"; }

bool ApplyKeyAction(KeyAction action, World& world) {
  UiEventSystem* ui = UiEventSystem::current;
  float notches = 0;
  switch (action) {
    case KeyAction::Back:
      return !UIController::instance || UIController::instance->OnBack();
    case KeyAction::Next:
    case KeyAction::Previous:
      if (ui) ui->SelectNext(action == KeyAction::Next ? 1 : -1);
      return true;
    case KeyAction::Submit:
      if (ui) ui->SubmitSelected();
      return true;
    case KeyAction::Up:
      notches = 1;
      break;
    case KeyAction::Down:
      notches = -1;
      break;
    case KeyAction::PageUp:
      notches = 5;
      break;
    case KeyAction::PageDown:
      notches = -5;
      break;
  }
  // Positive notches stand for up: PageDown sends -5, as five Down presses would in sum.
  if (RecyclingScroller* list = ActiveScroller(world)) list->OnScroll({0, notches});
  return true;
}

}  // namespace tickle
