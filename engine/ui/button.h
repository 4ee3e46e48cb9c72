// Button: a UI element that fires its onClick callbacks when pressed and released over it while
// interactable. Scripts and the hit test drive it through Press, Release and Click. Its look
// follows its state (normal, pressed, disabled) by tinting or swapping its target graphic.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/io/registered.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace tickle {

class Button : public Component {
 public:
  /// How the look follows the state: not at all, by tinting the target graphic, or by giving
  /// the target image another sprite (the tint of the state applies too).
  enum class Transition { None, ColorTint, SpriteSwap };
  enum class LookState { Normal, Selected, Pressed, Disabled };

  Transition transition = Transition::ColorTint;
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// The keyboard's choice (UiEventSystem::SelectNext) in a cool tint.
  Color selectedColor{0.8f, 0.88f, 1.0f, 1};
  /// SpriteSwap pictures; an empty one keeps the image's own sprite.
  std::string pressedSprite;
  std::string disabledSprite;

  /// The state the look shows now.
  LookState lookState() const;
  /// Puts the target graphic in the look of the current state.
  void UpdateLook();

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
  /// Forgets a press without clicking (the pointer moved on into a drag).
  void CancelPress();
  bool isPressed() const { return pressed_; }
  /// Chosen by the keyboard: Enter or Space would click it.
  bool isSelected() const { return selected_; }
  void SetSelected(bool on);

  void OnEnable() override { UpdateLook(); }
  void OnDisable() override {
    pressed_ = false;
    UpdateLook();
  }
  const char* TypeName() const override { return "Button"; }

 private:
  TICKLE_REGISTERED(Button);
  bool interactable_ = true;
  bool pressed_ = false;
  bool selected_ = false;
  Ref<Graphic> targetGraphic_;
  UiEvent onClick_;
};

}  // namespace tickle
