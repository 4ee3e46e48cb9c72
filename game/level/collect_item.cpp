/*
 * Makes an item bob in place and lets the level's walking hero pick it up once. Solid and trigger
 * contacts both end in TryCollect, which marks the item, lets the hero react, tells listeners,
 * switches scenery, then advances the hint and updates the HUD before hiding the item.
 */
#include "game/level/collect_item.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/shortcuts.h"
#include "game/audio/sound_manager.h"
#include "game/core/event_dispacher.h"
#include "game/core/game_controller.h"
#include "game/level/charactor.h"
#include "game/level/level.h"
#include "game/ui/ui_controller.h"

namespace tickle {

TICKLE_COMPONENT(CollectItem) {
  r.Field("objShowCollect", &CollectItem::objShowCollect);
  r.Field("itemShade", &CollectItem::itemShade);
  r.Field("itemSprite", &CollectItem::itemSprite);
  r.Field("objShows", &CollectItem::objShows);
  r.Field("objHides", &CollectItem::objHides);
  r.Field("attackItem", &CollectItem::attackItem);
  r.Field("_scaleCharactorCollected", &CollectItem::_scaleCharactorCollected);
  r.Field("ItemFlyScale", &CollectItem::ItemFlyScale);
}

void CollectItem::Start() {
  // Items bob 0.1 up and down, each starting at its own moment so neighbours are out of step.
  Transform* t = transform();
  float delay = world().random().Range(0.0f, 0.5f);
  // The end height is fixed here from the current one: an item at local y = 2 moves between 2 and
  // 2.1, taking 0.4 s each way.
  DOLocalMoveY(t, t->localPosition().y + 0.1f, 0.4f)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Yoyo)
      .SetDelay(delay);
}

void CollectItem::OnCollisionEnter(const Collision& collision) { TryCollect(collision.gameObject); }

void CollectItem::OnTriggerEnter(Collider* other) {
  if (!other) return;
  // The touching collider may sit on a child object, while the hero component is looked for on the
  // body's object.
  Rigidbody* body = other->attachedRigidbody();
  TryCollect(body ? body->gameObject() : other->gameObject());
}

void CollectItem::TryCollect(GameObject* toucher) {
  Level* level = GameController::CurrentLevel();
  if (!level || !level->InPlay() || !toucher || Collected()) return;
  Charactor* hero = toucher->GetComponent<Charactor>();
  // Only this level's own hero counts, and only while walking, so a held, fighting or killed hero
  // collects nothing.
  if (!hero || level->charactor.get() != hero || !hero->IsMove()) return;

  // Marked before anyone reacts, so a second contact or a call back from a listener stops at the
  // Collected test.
  SetCollected(true);
  Ref<CollectItem> self(this);
  hero->CollectItem(this);
  EventDispacher<CollectItem*>::Dispatch(EventName::OnItemCollected, this);
  // A listener may have destroyed this item; its members must not be touched after that.
  if (!self) return;
  for (auto& o : objShows)
    if (o) o->SetActive(true);
  for (auto& o : objHides)
    if (o) o->SetActive(false);
  level->NextHintStep(this);
  if (UIController* ui = UIController::instance)
    if (GamePlay* hud = ui->gamePlay.get()) hud->OnItemCollected(this);
  if (SoundManager* sound = SoundManager::instance) sound->PlayAudioClip(sound->collectItem);
  gameObject()->SetActive(false);
}

}  // namespace tickle
