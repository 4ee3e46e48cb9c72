// Cell: one rectangular tile of the board with its scenery. The player picks cells up and drops
// them on others; a locked cell can be neither picked up nor dropped onto until its item is
// collected.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace tickle {

class CollectItem;
class Collider;
class GameObject;

class Cell : public Component {
 public:
  Vector3 originalPos;
  bool isLock = false;
  Ref<CollectItem> unlockCollectItem;
  std::vector<Ref<GameObject>> objShowUnlocks;
  std::vector<Ref<GameObject>> objHideUnlocks;
  Ref<Collider> _collider;
  Ref<GameObject> highLightObj;

  void Start() override;
  void OnDestroy() override;

  /// Planar (x, y) distance between the level's character and this cell.
  float Distance() const;
  float DistanceToObj(const GameObject* obj) const;
  void PlaceToOriginal();
  /// Picked up: collider off, overlay on.
  void HighLight();
  void HighlightEffect();
  void NormalightEffect();
  /// Put down: collider on, overlay off.
  void NormalLight();

 private:
  void OnItemCollected(CollectItem* item);
  bool listening_ = false;
};

}  // namespace tickle
