// Button: a UI element that fires its onClick callbacks when pressed and released over it while
// interactable. Scripts and the hit test drive it through Press, Release and Click.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/io/registered.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace tickle {

class Button : public Component {
 public:
  /// The button's own switch; see IsInteractable for the effective state.
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  /// Interactable, active and enabled, and every canvas group above allows interaction.
  bool IsInteractable() const;
  /// The graphic that shows the button's state (usually the Image on the same object).
  Graphic* targetGraphic() const { return targetGraphic_.get(); }
  void SetTargetGraphic(Graphic* g) { targetGraphic_ = g; }

  /// Callbacks run on each click, in the order added.
  UiEvent& onClick() { return onClick_; }

  /// Pointer went down on the button. Ignored (returns false) when not interactable.
  bool Press();
  /// Pointer went up; clicks if it was pressed, is released over the button and is still
  /// interactable. Returns whether onClick ran.
  bool Release(bool overButton = true);
  /// Press then Release over the button. Returns whether onClick ran.
  bool Click();
  bool isPressed() const { return pressed_; }

  void OnDisable() override { pressed_ = false; }
  const char* TypeName() const override { return "Button"; }

 private:
  TICKLE_REGISTERED(Button);
  bool interactable_ = true;
  bool pressed_ = false;
  Ref<Graphic> targetGraphic_;
  UiEvent onClick_;
};

}  // namespace tickle
