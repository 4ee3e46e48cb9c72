// Hint: one step of a level's scripted solution: a hand dragging one cell onto another (a swap
// step) or waiting for an item or trap (an event step).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace tickle {

class Cell;
class GameObject;
class ItemBase;

class Hint : public Component {
 public:
  Ref<GameObject> handObj;
  Ref<GameObject> ncHint;
  std::vector<Ref<GameObject>> objShows;
  Ref<Cell> originalCell;
  Ref<Cell> targetCell;
  Ref<ItemBase> itemCollect;
  Sequence tween;

  /// The hand's loop dies with the step (a level destroyed while its hint shows).
  void OnDisable() override;
  void Show();
  void Hide();
  /// True when `item` is this step's item (two empty values match too).
  bool CheckPass(const ItemBase* item) const;
};

}  // namespace tickle
