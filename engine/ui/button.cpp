// Button state: press, release and the interactable checks that gate a click.
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"

namespace tickle {

void Button::SetInteractable(bool on) {
  interactable_ = on;
  if (!on) pressed_ = false;
}

bool Button::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && CanvasGroup::EffectiveInteractable(*gameObject());
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  pressed_ = true;
  return true;
}

bool Button::Release(bool overButton) {
  bool wasPressed = pressed_;
  pressed_ = false;
  if (!wasPressed || !overButton || !IsInteractable()) return false;
  onClick_.Invoke();
  return true;
}

bool Button::Click() {
  return Press() && Release(true);
}

}  // namespace tickle
