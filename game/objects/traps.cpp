// Trap, PendulumTrap, TrapSwitch, TrapBear and MoveTrapLose: the trap's side of the character's
// contacts and the trap-to-trap interactions.
#include "game/objects/traps.h"

#include "engine/core/game_object.h"
#include "engine/io/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/collision2d.h"
#include "engine/tween/shortcuts.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_controller.h"
#include "game/core/utility.h"
#include "game/level/collect_item.h"
#include "game/level/level.h"
#include "game/objects/show_hide.h"

namespace tickle {

// The dead flag is not registered, so it is not part of the template data and starts false.
TICKLE_COMPONENT(Trap) {
  r.Field("showHideLose", &Trap::showHideLose);
  r.Field("charactorAttackAnim", &Trap::charactorAttackAnim);
  r.Field("collectItem", &Trap::collectItem);
  r.Field("showHideAttackTrap", &Trap::showHideAttackTrap);
  r.Field("FxAttackTrap", &Trap::FxAttackTrap);
  r.Field("DelayShowFxAttack", &Trap::DelayShowFxAttack);
  r.Field("trapCollisionShowTreasues", &Trap::trapCollisionShowTreasues);
  r.Field("showHideTreasure", &Trap::showHideTreasure);
}

// Registering the base gives the pendulum the fields of Trap; its `tween` is created in Start and
// stays out of the data.
TICKLE_COMPONENT(PendulumTrap) {
  r.Base<Trap>();
}

TICKLE_COMPONENT(TrapSwitch) {
  r.Field("objShows", &TrapSwitch::objShows);
  r.Field("objHides", &TrapSwitch::objHides);
  r.Field("_collider", &TrapSwitch::_collider);
}

TICKLE_COMPONENT(TrapBear) {
  r.Field("_trap", &TrapBear::_trap);
  r.Field("_showHideLose", &TrapBear::_showHideLose);
}

TICKLE_COMPONENT(MoveTrapLose) {}

namespace {

// With no level loaded this is false, so contacts are then handled as if play were still going on.
bool LevelDecided() {
  Level* level = GameController::CurrentLevel();
  return level && (level->isWin || level->isLose);
}

void SetTrapObjectsActive(const std::vector<Ref<GameObject>>& objects, bool active) {
  for (const Ref<GameObject>& o : objects)
    if (GameObject* go = o.get()) go->SetActive(active);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Trap

void Trap::ShowFxAttackTrap() {
  Ref<Trap> self(this);
  Utility::Delay(
      this,
      [self] {
        Trap* trap = self.get();
        if (!trap) return;
        if (GameObject* fx = trap->FxAttackTrap.get()) fx->SetActive(true);
        // The step adds its own `delayTime` to this wait: a `DelayShowFxAttack` of 0.4 and a
        // `delayTime` of 0.2 change the scene 0.6 s after the attack starts. The empty callback
        // means nothing waits for its completion.
        if (ShowHide* step = trap->showHideAttackTrap.get()) step->ShowHideObjs({});
      },
      DelayShowFxAttack);
}

void Trap::AttackTrap() {
  // The guards are read before this trap dies, so a trap that lists itself never reveals the
  // treasure: the guard killed last does. A guard that no longer exists guards nothing.
  if (!trapCollisionShowTreasues.empty()) {
    // Take two traps that list each other. Killing the first finds the second alive and reveals
    // nothing; killing the second finds the first dead and plays the treasure step. A trap with an
    // empty list skips this test, so it never reveals a treasure even with `showHideTreasure` set.
    bool allDead = true;
    for (const Ref<Trap>& guard : trapCollisionShowTreasues)
      if (Trap* t = guard.get(); t && !t->Died()) allDead = false;
    if (allDead)
      if (ShowHide* treasure = showHideTreasure.get()) treasure->ShowHideObjs({});
  }
  // Both flags are set before the hint sequence is told, so it sees this trap as finished.
  SetDied(true);
  SetCollected(true);
  if (Level* level = GameController::CurrentLevel()) level->NextHintStep(this);
}

// ---------------------------------------------------------------------------------------------
// PendulumTrap

void PendulumTrap::Start() {
  // Each swing takes 2 s, so out and back takes 4 s. The loop count of -1 repeats it without end.
  tween = DORotate(transform(), Vector3(0, 0, 50), 2.0f, RotateMode::Fast)
              .SetEase(Ease::Linear)
              .SetLoops(-1, LoopType::Yoyo);
}

void PendulumTrap::OnDestroy() {
  // An endless tween does not finish by itself, so it has to be stopped before its transform goes
  // away.
  tween.Kill();
}

// ---------------------------------------------------------------------------------------------
// TrapSwitch

void TrapSwitch::Collision() {
  // A switch whose collider an earlier call switched off has fired: two contacts delivered in
  // the same physics step must not fire it twice.
  if (Collider* used = _collider.get(); used && !used->enabled()) return;
  // The object's own collider replaces whatever `_collider` held before. It is disabled before the
  // lists are toggled, so a call arriving during the toggling already stops at the check above. On
  // an object without a collider that check never applies, and each call fires.
  _collider = gameObject()->GetComponent<Collider>();
  if (Collider* c = _collider.get()) c->SetEnabled(false);
  SetTrapObjectsActive(objShows, true);
  SetTrapObjectsActive(objHides, false);
  // The sound and the hint step are both optional: without a sound manager or a level, the switch
  // still toggles its lists.
  if (SoundManager* sound = SoundManager::instance) sound->PlayAudioClip(sound->switchTrapCollision);
  if (Level* level = GameController::CurrentLevel()) level->NextHintStep(this);
}

// ---------------------------------------------------------------------------------------------
// TrapBear

void TrapBear::OnCollisionEnter2D(const Collision2D& collision) {
  GameObject* other = collision.gameObject;
  Trap* victim = other ? other->GetComponent<Trap>() : nullptr;
  // The victim's dead flag keeps a repeated contact with the same trap from playing the step and
  // advancing the hints again. Once the level is won or lost, contacts change nothing.
  if (!victim || LevelDecided() || victim->Died()) return;
  // The bear's own lethal part dies together with the victim, so both are marked dead before the
  // hints and the step run. The bear's object stays active here, unlike after meeting a hazard.
  if (Trap* own = _trap.get()) own->SetDied(true);
  victim->SetDied(true);
  SetCollected(true);
  if (Level* level = GameController::CurrentLevel()) level->NextHintStep(this);
  if (ShowHide* step = _showHideLose.get()) step->ShowHideObjs({});
}

void TrapBear::OnTriggerEnter2D(Collider2D* other) {
  MoveTrapLose* hazard = other ? other->gameObject()->GetComponent<MoveTrapLose>() : nullptr;
  // A hazard already marked used is ignored, so it removes one bear and lets later ones pass.
  if (!hazard || LevelDecided() || hazard->Died()) return;
  if (Trap* own = _trap.get()) own->SetDied(true);
  hazard->SetDied(true);
  // As a trigger the body no longer collides solidly with others during the short time before it
  // disappears.
  if (Collider2D* body = gameObject()->GetComponent<Collider2D>()) body->isTrigger = true;
  Ref<TrapBear> self(this);
  // The bear is deactivated, not destroyed, so references to it stay valid. This path neither
  // advances the hints nor plays `_showHideLose`.
  Utility::Delay(
      this,
      [self] {
        if (TrapBear* bear = self.get()) bear->gameObject()->SetActive(false);
      },
      0.1f);
}

}  // namespace tickle
