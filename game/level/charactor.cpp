/*
 * Drives the hero through walking, standing, fighting and dying, with isMove and the body's
 * kinematic flag changed together. StartMove leads to Walk, which frees the body; FixedUpdate then
 * sets its sideways speed on each physics step, and Idle, AttackTrap and KilledByTrap stop it
 * again. Contacts count only while CanReact holds: obstacles turn the hero, the goal ends the
 * level, and a trap is either fought or fatal. The hero's parent is a cell after Place and the
 * board after Walk, which decides whether a cell swap carries it.
 */
#include "game/level/charactor.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/dotween.h"
#include "game/audio/sound_manager.h"
#include "game/core/event_dispacher.h"
#include "game/core/game_controller.h"
#include "game/core/global_parameters.h"
#include "game/core/utility.h"
#include "game/level/board.h"
#include "game/level/cell.h"
#include "game/level/collect_item.h"
#include "game/level/level.h"
#include "game/objects/show_hide.h"
#include "game/objects/target.h"
#include "game/objects/traps.h"

namespace tickle {

TICKLE_COMPONENT(Charactor) {
  r.Field("_rigidbody", &Charactor::_rigidbody);
  r.Field("_animator", &Charactor::_animator);
  r.Field("movingClip", &Charactor::movingClip);
  r.Field("direction", &Charactor::direction);
  r.Field("_balloonConected", &Charactor::_balloonConected);
}

Rigidbody* Charactor::GetRigidbody() const { return _rigidbody.get(); }

std::string Charactor::MovingClipName() const {
  if (auto clip = movingClip.Get()) return clip->name;
  return {};
}

void Charactor::SetKinematic(bool kinematic) {
  if (Rigidbody* body = _rigidbody.get()) body->isKinematic = kinematic;
}

void Charactor::FaceDirection() {
  Vector3 s = transform()->localScale();
  // The size is taken without its sign first, so repeated calls do not flip the hero back: a scale
  // of -1.3 with direction 1 becomes 1.3, and with direction -1 stays -1.3.
  s.x = std::fabs(s.x) * (direction < 0 ? -1.0f : 1.0f);
  transform()->SetLocalScale(s);
}

bool Charactor::CanReact() const {
  Level* level = GameController::CurrentLevel();
  return level && level->InPlay() && isMove;
}

void Charactor::Start() {
  // A hero tied to a balloon begins kinematic, and StartMove keeps it so for as long as the flag
  // is set.
  if (_balloonConected) {
    SetKinematic(true);
    isMove = false;
  } else {
    StartMove();
  }
}

void Charactor::StartMove() {
  if (killed_) return;  // nothing sets a killed character walking, nor the others with it
  // Sent before the balloon and fight checks, so listeners hear of the start even when this hero
  // stays where it is.
  EventDispacher<>::Dispatch(EventName::CharactorStartMove);
  if (_balloonConected) return;
  if (attacking_) {
    // The fight holds the hero until its clip has played; a press may have frozen that clip.
    if (Animator* anim = _animator.get()) anim->speed = 1;
    return;
  }
  Walk(false);
}

void Charactor::Walk(bool byTrigger) {
  SetKinematic(false);
  isMove = true;
  // Brings the hero back to z = 0 before it is simulated; FixedUpdate writes a z velocity of 0 to
  // keep it in that plane.
  ResetOrderWhenPlace();
  FaceDirection();
  Animator* anim = _animator.get();
  const std::string walk = MovingClipName();
  if (anim && !walk.empty()) {
    if (byTrigger) {
      Utility::SetTrigger(anim, walk);
    } else {
      anim->Play(walk);
    }
  }
  if (Level* level = GameController::CurrentLevel()) {
    // Undoes Place: once the board is the parent, moving a cell no longer moves the hero through
    // its transform.
    if (Board* board = level->board.get()) transform()->SetParent(board->transform(), true);
  }
  if (anim) anim->speed = 1;
  Ref<Charactor> self(this);
  // For the first 0.2 s of a walk obstacle contacts are ignored, so a wall the hero already
  // touches when it sets off does not turn it at once. The reference covers a hero destroyed
  // during the wait.
  Utility::Delay(this, [self] {
    if (Charactor* c = self.get()) c->_isObstacleCollisionReady = true;
  }, 0.2f);
}

void Charactor::Idle(bool pauseAnim) {
  EventDispacher<>::Dispatch(EventName::CharactorStopMove);
  if (_balloonConected) return;
  // The velocity goes first: a kinematic body ignores velocity writes.
  if (Rigidbody* body = _rigidbody.get()) body->SetVelocity({});
  SetKinematic(true);
  isMove = false;
  if (pauseAnim)
    if (Animator* anim = _animator.get()) anim->speed = 0;
  // The next walk has to earn this again through the delay in Walk.
  _isObstacleCollisionReady = false;
}

void Charactor::ResetOrderWhenPlace() {
  Vector3 p = transform()->position();
  transform()->SetPosition({p.x, p.y, 0});
}

void Charactor::FixedUpdate() {
  Rigidbody* body = _rigidbody.get();
  if (!isMove || !body || body->isKinematic) return;
  Vector3 v = body->velocity();
  // Sideways speed is rewritten on each step, so a bump cannot slow the hero for long, while v.y
  // is kept so that falling goes on. With a move speed of 2, direction -1 gives x = -2.
  body->SetVelocity({float(direction) * GlobalParameters::CharactorMoveSpeed, v.y, 0});
}

void Charactor::OnCollisionStay(const Collision& collision) {
  if (!CanReact()) return;
  GameObject* other = collision.gameObject;
  if (!other || !other->CompareTag("Obstacle")) return;
  // A contact is reported on step after step, so without remembering the wall the hero would flip
  // back and forth against it. Another obstacle, or a reset in OnCellsSwapped, allows the next
  // turn.
  if (_currentObstacle.get() == other || !_isObstacleCollisionReady) return;
  direction = -direction;
  FaceDirection();
  _currentObstacle = other;
}

void Charactor::OnCollisionEnter(const Collision& collision) {
  if (!CanReact()) return;
  GameObject* other = collision.gameObject;
  Level* level = GameController::CurrentLevel();
  if (!other || !level) return;
  if (other->GetComponent<Target>()) {
    if (level->isWin || level->isLose) return;
    // Reaching the goal ends the level either way: a win with everything collected, a loss if an
    // item is still missing.
    if (level->CollectAllItem()) {
      GameController::instance->DoWin();
    } else {
      GameController::instance->DoLose(true);
    }
    return;
  }
  if (Trap* trap = other->GetComponent<Trap>()) {
    if (level->isWin || level->isLose || trap->Died()) return;
    Log::Info("Attack Trap");
    tickle::CollectItem* weapon = trap->collectItem.get();
    // The hero wins the fight only if the trap names an item and that item has been collected; a
    // trap without one is always fatal.
    if (weapon && weapon->Collected()) {
      // The callback runs after the attack clip, by which time the trap may be gone, so it is held
      // by reference and tested again.
      Ref<Trap> t(trap);
      AttackTrap(trap, Callback<>([t] {
        if (Trap* p = t.get()) p->AttackTrap();
      }));
    } else {
      // Comes before the event so that a listener calling StartMove finds killed_ set and cannot
      // set the hero walking.
      KilledByTrap();
      EventDispacher<>::Dispatch(EventName::OnTrapDied);
      if (ShowHide* lose = trap->showHideLose.get()) {
        // With a losing scene to play, the loss is declared from its callback; otherwise it is
        // declared at once. The controller is looked up again inside because the callback may run
        // later.
        lose->ShowHideObjs(Callback<>([] {
          if (GameController* gc = GameController::instance) gc->DoLose(false);
        }));
      } else if (GameController* gc = GameController::instance) {
        gc->DoLose(false);
      }
      trap->SetDied(true);
    }
    return;
  }
  // The first step of a contact is also a step of touching it.
  OnCollisionStay(collision);
}

void Charactor::OnTriggerEnter(Collider* other) {
  if (!CanReact() || !other) return;
  Level* level = GameController::CurrentLevel();
  if (!level || level->isWin || level->isLose) return;
  if (TrapSwitch* sw = other->gameObject()->GetComponent<TrapSwitch>()) sw->Collision();
}

void Charactor::AttackTrap(Trap* trap, Callback<> callback) {
  if (!trap) return;
  SetKinematic(true);
  isMove = false;
  // While this is set, StartMove only restores the animation speed, so releasing a cell in
  // mid-fight cannot cut the attack short.
  attacking_ = true;
  const std::string attack = trap->charactorAttackAnim.Get() ? trap->charactorAttackAnim.Get()->name : "";
  Animator* anim = _animator.get();
  if (anim && !attack.empty()) Utility::SetTrigger(anim, attack);
  trap->ShowFxAttackTrap();
  if (Level* level = GameController::CurrentLevel()) level->ShowHideTalkObjAttackTrap();
  const float t = Utility::GetAnimationDuration(anim, attack);
  Ref<Charactor> self(this);
  Utility::Delay(this, [self, callback] {
    Charactor* c = self.get();
    if (!c) return;
    // Cleared first, so if the walk is skipped because a cell is held, the StartMove on release
    // can do it.
    c->attacking_ = false;
    // A held cell keeps the hero standing (the release sets it walking), and so does the end of
    // the level.
    Level* level = GameController::CurrentLevel();
    // Calls Walk directly, so no CharactorStartMove event is sent, and blends in through the
    // trigger instead of restarting the clip. The callback below runs whether or not the hero
    // walks.
    if (level && !level->isWin && !level->isLose && !level->IsMousePressed()) c->Walk(true);
    if (callback) callback();
  }, t);
  if (SoundManager* sound = SoundManager::instance) sound->PlayAudioClip(sound->attackTroll);
}

void Charactor::CollectItem(tickle::CollectItem* item) {
  if (!item) return;
  // An attack item halts the hero until a later walk call, and its objShowCollect is not shown;
  // other items show theirs and let the hero go on.
  if (item->attackItem) {
    SetKinematic(true);
    isMove = false;
  } else if (GameObject* show = item->objShowCollect.get()) {
    show->SetActive(true);
  }
  if (item->_scaleCharactorCollected) {
    // Grows to 1.3 keeping its facing: only the size is tweened, and the sign of scale x is the
    // walking direction at every step, so a turn while it grows is kept.
    Ref<Charactor> self(this);
    // Works on sizes without sign: a hero facing left at x = -1 is read as 1, grows to 1.3 and is
    // written back as -1.3.
    DOTween::To(
        [self] {
          Charactor* c = self.get();
          Vector3 s = c ? c->transform()->localScale() : Vector3{1, 1, 1};
          return Vector3{std::fabs(s.x), s.y, s.z};
        },
        [self](const Vector3& size) {
          if (Charactor* c = self.get())
            c->transform()->SetLocalScale({c->direction < 0 ? -size.x : size.x, size.y, size.z});
        },
        Vector3{1.3f, 1.3f, 1.3f}, 0.1f)
        .SetTarget(transform());
    if (Level* level = GameController::CurrentLevel()) level->SetHideTalkObj(true);
  }
}

namespace {
// Climbs the parents from t, so the cell's own transform and anything nested below it both count;
// a null cell gives false.
bool Inside(const Transform* t, const Cell* cell) {
  for (; t; t = t->parent())
    if (cell && t == cell->transform()) return true;
  return false;
}
}  // namespace

void Charactor::OnCellsSwapped(const Cell* a, const Cell* b) {
  GameObject* wall = _currentObstacle.get();
  if (!wall) return;
  const Transform* heroAt = transform()->parent();
  if (Inside(heroAt, a) || Inside(heroAt, b) || Inside(wall->transform(), a) || Inside(wall->transform(), b))
    _currentObstacle.Reset();
}

void Charactor::KilledByTrap() {
  // Nothing here clears this again; with isMove also false, CanReact rejects later contacts and
  // CollectItem refuses pickups.
  killed_ = true;
  if (Rigidbody* body = _rigidbody.get()) body->SetVelocity({});
  SetKinematic(true);
  isMove = false;
}

// As a child of the cell the hero travels with it until Walk hands it back to the board.
void Charactor::Place(Cell* cell) {
  if (cell) transform()->SetParent(cell->transform(), true);
}

}  // namespace tickle
