// Button state: press, release and the interactable checks that gate a click.
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

namespace tickle {

void Button::SetInteractable(bool on) {
  interactable_ = on;
  // Drops a press in progress, so a later Release cannot click even if the button is switched on
  // again in between.
  if (!on) pressed_ = false;
  UpdateLook();
}

Button::LookState Button::lookState() const {
  // Disabled outranks pressed and selected. Unlike IsInteractable, this ignores whether the
  // component itself is active and enabled.
  if (!interactable_ || !CanvasGroup::EffectiveInteractable(*gameObject())) return LookState::Disabled;
  return pressed_ ? LookState::Pressed : selected_ ? LookState::Selected : LookState::Normal;
}

void Button::SetSelected(bool on) {
  if (selected_ == on) return;
  selected_ = on;
  UpdateLook();
}

void Button::UpdateLook() {
  Graphic* g = targetGraphic_.get();
  // The fallback is looked up on each call and not stored in targetGraphic_.
  if (!g) g = gameObject()->GetComponent<Graphic>();
  if (!g || transition == Transition::None) return;
  const LookState state = lookState();
  g->SetTint(state == LookState::Pressed    ? pressedColor
             : state == LookState::Disabled ? disabledColor
             : state == LookState::Selected ? selectedColor
                                            : normalColor);
  if (transition != Transition::SpriteSwap) return;
  if (auto* image = dynamic_cast<Image*>(g)) {
    // Normal and Selected pick the image's own sprite, which compares equal below and becomes an
    // empty override, so leaving Pressed undoes the swap.
    const std::string& swap = state == LookState::Pressed    ? pressedSprite
                              : state == LookState::Disabled ? disabledSprite
                                                             : image->sprite();
    image->SetOverrideSprite(swap == image->sprite() ? std::string() : swap);
  }
}

void Button::CancelPress() {
  if (!pressed_) return;
  pressed_ = false;
  UpdateLook();
}

bool Button::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && CanvasGroup::EffectiveInteractable(*gameObject());
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  pressed_ = true;
  UpdateLook();
  return true;
}

bool Button::Release(bool overButton) {
  bool wasPressed = pressed_;
  // Cleared before onClick runs, so a callback sees the button released and may call Click again.
  // Interactability is tested anew because it can change between press and release.
  pressed_ = false;
  if (wasPressed) UpdateLook();
  if (!wasPressed || !overButton || !IsInteractable()) return false;
  onClick_.Invoke();
  return true;
}

bool Button::Click() {
  // The short circuit skips Release when Press is refused.
  return Press() && Release(true);
}

}  // namespace tickle
