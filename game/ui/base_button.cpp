/*
 * Turns a click into two chained tweens, out and back, and fires the callback after the second.
 * isAnimRun_ ties the steps together: a press sets it, further clicks are dropped while it is set,
 * and the finish or OnDisable clears it, whichever comes first.
 */
#include "game/ui/base_button.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/io/registry.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/button.h"
#include "game/audio/sound_manager.h"

namespace tickle {

TICKLE_COMPONENT(BaseButton) {
  r.Field("percentScale", &BaseButton::percentScale);
  r.Field("isSound", &BaseButton::isSound);
}

void BaseButton::Awake() {
  if (Button* b = gameObject()->GetComponent<Button>()) {
    Ref<BaseButton> self(this);
    b->onClick().AddListener([self] {
      if (BaseButton* bb = self.get()) bb->ButtonClick();
    });
  }
}

void BaseButton::OnDisable() {
  if (!isAnimRun_) return;
  // The tween goes first, or it would go on writing over the restored scale.
  DOKill(transform());
  transform()->SetLocalScale(restScale_);
  isAnimRun_ = false;
}

void BaseButton::ButtonClick() {
  if (isAnimRun_) return;
  if (isSound) {
    if (SoundManager* sound = SoundManager::instance) sound->PlayAudioClip(sound->mainButton);
  }
  isAnimRun_ = true;
  restScale_ = transform()->localScale();
  const Vector3 s = restScale_;
  // At 110 percent k is 1.1, so a button resting at scale 2 swells to 2.2.
  const float k = percentScale / 100;
  Ref<BaseButton> self(this);
  DOScale(transform(), {s.x * k, s.y * k, 0}, kHalfPressSeconds).SetUpdate(true).OnComplete([self, s] {
    BaseButton* bb = self.get();
    if (!bb) return;
    DOScale(bb->transform(), s, kHalfPressSeconds).SetUpdate(true).OnComplete([self] {
      BaseButton* b = self.get();
      if (!b || !b->isAnimRun_) return;
      // Cleared before the callback, so a listener may hide this button: OnDisable then finds no
      // press to undo.
      b->isAnimRun_ = false;
      if (b->completedAnimCallback.listenerCount() > 0) b->completedAnimCallback.Invoke();
    });
  });
}

void OnButtonClick(Button* button, std::function<void()> action) {
  if (!button) return;
  if (BaseButton* bb = button->gameObject()->GetComponent<BaseButton>())
    bb->completedAnimCallback.AddListener(std::move(action));
  else
    button->onClick().AddListener(std::move(action));
}

}  // namespace tickle
