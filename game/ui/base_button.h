// BaseButton: the press animation of the game's buttons. A click swells the button to
// `percentScale` percent and back (0.05 s each way) with the `mainButton` clip, and only then runs
// the button's action; clicks during those 0.1 s are ignored. The press runs on unscaled time,
// so buttons answer while the game is paused.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/io/registered.h"
#include "engine/ui/ui_event.h"

namespace tickle {

class Button;

class BaseButton : public Component {
 public:
  static constexpr float kHalfPressSeconds = 0.05f;

  /// The button's action, run when the press animation has finished.
  UiEvent completedAnimCallback;
  /// Size of the press in percent of the button's scale.
  float percentScale = 110;
  /// Play the click sound (buttons with a clip of their own switch it off).
  bool isSound = true;

  /// Hooks the click of the Button on the same object.
  void Awake() override;
  /// A press cut short by the button hiding puts its scale back and runs no action.
  void OnDisable() override;
  void ButtonClick();
  bool isAnimRun() const { return isAnimRun_; }

 private:
  TICKLE_REGISTERED(BaseButton);
  bool isAnimRun_ = false;
  Vector3 restScale_;
};

/// Runs `action` on each click of `button`: after its press animation when it carries a
/// BaseButton, at once otherwise. Nothing happens for a null button.
void OnButtonClick(Button* button, std::function<void()> action);

/// OnButtonClick calling `click` on `owner` while it lives.
template <class T>
void OnButtonClick(Button* button, T* owner, void (T::*click)()) {
  Ref<T> ref(owner);
  OnButtonClick(button, [ref, click] {
    if (T* o = ref.get()) (o->*click)();
  });
}

}  // namespace tickle
