/*
 * Shows and hides one step of the hint, with a looping hand when the step has two cells. Show
 * places the hand and starts the loop; Hide and OnDisable both kill it, since it never ends by
 * itself.
 */
#include "game/level/hint.h"

#include "engine/core/game_object.h"
#include "engine/io/registry.h"
#include "engine/tween/dotween.h"
#include "engine/tween/shortcuts.h"
#include "game/level/cell.h"
#include "game/level/item_base.h"

namespace tickle {

TICKLE_COMPONENT(Hint) {
  r.Field("handObj", &Hint::handObj);
  r.Field("ncHint", &Hint::ncHint);
  r.Field("objShows", &Hint::objShows);
  r.Field("originalCell", &Hint::originalCell);
  r.Field("targetCell", &Hint::targetCell);
  r.Field("itemCollect", &Hint::itemCollect);
}

void Hint::Show() {
  GameObject* hand = handObj.get();
  Cell* from = originalCell.get();
  Cell* to = targetCell.get();
  if (hand && from) hand->transform()->SetPosition(from->transform()->position());
  if (hand) hand->SetActive(true);
  if (GameObject* nc = ncHint.get()) nc->SetActive(true);
  for (auto& o : objShows)
    if (o) o->SetActive(true);
  // A step without both cells still shows its objects, but its hand stays still.
  if (!hand || !from || !to) return;
  std::vector<Vector3> path{from->transform()->position(), to->transform()->position()};
  // The hand drags from the first cell to the second, rests, and jumps back to the first cell on
  // each loop.
  tween.Kill();
  // One round lasts 2.5 s, a 1.5 s drag and a 1 s rest. Both positions were read when Show ran, so
  // cells moved later do not change the path.
  tween = DOTween::Sequence();
  tween.Append(DOPath(hand->transform(), path, 1.5f, PathType::Linear, PathMode::Full3D, 10)
                   .SetEase(Ease::Linear))
      .AppendInterval(1.0f)
      .SetLoops(-1, LoopType::Restart)
      .SetTarget(this);
}

void Hint::OnDisable() { tween.Kill(false); }

void Hint::Hide() {
  tween.Kill(false);
  if (GameObject* hand = handObj.get()) hand->SetActive(false);
  gameObject()->SetActive(false);
  if (GameObject* nc = ncHint.get()) nc->SetActive(false);
  for (auto& o : objShows)
    if (o) o->SetActive(false);
}

// Compares identity, so another item of the same kind does not pass the step.
bool Hint::CheckPass(const ItemBase* item) const { return itemCollect.get() == item; }

}  // namespace tickle
