/*
 * Holds one board tile's lock state, measures its distance to other objects and switches its
 * picked-up look. Start stores the resting position and subscribes to item collection. When the
 * matching item is collected, the handler clears the lock and swaps the listed scenery;
 * PlaceToOriginal moves the tile back to the stored position.
 */
#include "game/level/cell.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/io/registry.h"
#include "engine/physics/collider.h"
#include "game/core/event_dispacher.h"
#include "game/core/game_controller.h"
#include "game/level/charactor.h"
#include "game/level/collect_item.h"
#include "game/level/level.h"

namespace tickle {

TICKLE_COMPONENT(Cell) {
  r.Field("isLock", &Cell::isLock);
  r.Field("unlockCollectItem", &Cell::unlockCollectItem);
  r.Field("objShowUnlocks", &Cell::objShowUnlocks);
  r.Field("objHideUnlocks", &Cell::objHideUnlocks);
  r.Field("_collider", &Cell::_collider);
  r.Field("highLightObj", &Cell::highLightObj);
}

namespace {
float PlanarDistance(const Vector3& a, const Vector3& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}
}  // namespace

void Cell::Start() {
  originalPos = transform()->position();
  EventDispacher<CollectItem*>::AddListener(EventName::OnItemCollected,
                                            Callback<CollectItem*>(this, &Cell::OnItemCollected));
  listening_ = true;
}

void Cell::OnDestroy() {
  // Destruction can come before Start has run; the flag makes sure only a listener that was added
  // is removed.
  if (!listening_) return;
  EventDispacher<CollectItem*>::RemoveListener(EventName::OnItemCollected,
                                               Callback<CollectItem*>(this, &Cell::OnItemCollected));
}

void Cell::OnItemCollected(CollectItem* item) {
  // The null test keeps a cell with no unlock item locked: its empty reference would otherwise
  // equal a null item.
  if (!item || unlockCollectItem.get() != item) return;
  isLock = false;
  for (auto& o : objShowUnlocks)
    if (o) o->SetActive(true);
  for (auto& o : objHideUnlocks)
    if (o) o->SetActive(false);
}

float Cell::Distance() const {
  Level* level = GameController::CurrentLevel();
  Charactor* hero = level ? level->charactor.get() : nullptr;
  // Infinity loses every less-than test against a finite distance, so a missing hero never looks
  // near.
  if (!hero) return INFINITY;
  return PlanarDistance(hero->transform()->position(), transform()->position());
}

float Cell::DistanceToObj(const GameObject* obj) const {
  if (!obj) return INFINITY;
  return PlanarDistance(obj->transform()->position(), transform()->position());
}

void Cell::PlaceToOriginal() { transform()->SetPosition(originalPos); }

// Must run after Start, which fills originalPos.
void Cell::HighLight() {
  if (Collider* c = _collider.get()) c->SetEnabled(false);
  HighlightEffect();
}

void Cell::HighlightEffect() {
  if (GameObject* h = highLightObj.get()) h->SetActive(true);
}

void Cell::NormalightEffect() {
  if (GameObject* h = highLightObj.get()) h->SetActive(false);
}

// Ends what HighLight began; NormalightEffect alone would remove the overlay but leave the
// collider off.
void Cell::NormalLight() {
  if (Collider* c = _collider.get()) c->SetEnabled(true);
  NormalightEffect();
}

}  // namespace tickle
