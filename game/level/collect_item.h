// CollectItem: an item the character picks up on its way; the goal counts only once every item
// of the level is collected. Some unlock cells, stop or grow the character, or arm it for a trap.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/level/item_base.h"

namespace tickle {

class GameObject;
struct Collision;

class CollectItem : public ItemBase {
 public:
  Ref<GameObject> objShowCollect;
  std::string itemShade;   // sprite path: silhouette in the HUD bar
  std::string itemSprite;  // sprite path: picture in the HUD bar and on its flight
  std::vector<Ref<GameObject>> objShows;
  std::vector<Ref<GameObject>> objHides;
  bool attackItem = false;
  bool _scaleCharactorCollected = false;
  float ItemFlyScale = 1.0f;

  void Start() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnTriggerEnter(Collider* other) override;

 private:
  void TryCollect(GameObject* toucher);
};

}  // namespace tickle
