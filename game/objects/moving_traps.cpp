// MoveTrap and TrapLion: the walkers that freeze while the board is rearranged, turn at
// obstacles, and are removed by hazards (MoveTrap) or wake to meat and eat it (TrapLion).
#include "game/objects/moving_traps.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/collision.h"
#include "engine/physics/collision2d.h"
#include "engine/physics/physics2d_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/rigidbody2d.h"
#include "game/core/event_dispacher.h"
#include "game/core/game_controller.h"
#include "game/core/utility.h"
#include "game/level/board.h"
#include "game/level/level.h"
#include "game/objects/gadgets_meat.h"
#include "game/objects/show_hide.h"
#include "game/objects/traps.h"

namespace tickle {

// Two walkers share the same frame step, Walk, and react to the same start and stop events, but
// under different physics. MoveTrap keeps one flag, isMove, which the event handlers write and
// Update and the collision handler read. TrapLion combines three: _moved latches when a swap first
// shows it meat, _moving follows the events after that, and _eatMeat shuts off later changes of
// walking and animation by those events. Both subscribe in Start and unsubscribe in OnDestroy with
// matching pairs of event and callback. The level is looked up through GameController at the
// moment of use, so no level pointer is held.
TICKLE_COMPONENT(MoveTrap) {
  r.Field("speed", &MoveTrap::speed);
  r.Field("objMove", &MoveTrap::objMove);
  r.Field("_animator", &MoveTrap::_animator);
  r.Field("_moveAnim", &MoveTrap::_moveAnim);
  r.Field("_idleAnim", &MoveTrap::_idleAnim);
  r.Field("dir", &MoveTrap::dir);
  r.Field("isMove", &MoveTrap::isMove);
  r.Field("_objObstacle", &MoveTrap::_objObstacle);
}

TICKLE_COMPONENT(TrapLion) {
  r.Field("speed", &TrapLion::speed);
  r.Field("objMoveAnim", &TrapLion::objMoveAnim);
  r.Field("moveAnim", &TrapLion::moveAnim);
  r.Field("idleAnim", &TrapLion::idleAnim);
  r.Field("eatMeatAnim", &TrapLion::eatMeatAnim);
  r.Field("dir", &TrapLion::dir);
  r.Field("originalRaycastPoint", &TrapLion::originalRaycastPoint);
  r.Field("targetRaycastPoint", &TrapLion::targetRaycastPoint);
  r.Field("showMoves", &TrapLion::showMoves);
  r.Field("hideMoves", &TrapLion::hideMoves);
  r.Field("_thisTrap", &TrapLion::_thisTrap);
  r.Field("_showHideLose", &TrapLion::_showHideLose);
  r.Field("_showHideEatMeat", &TrapLion::_showHideEatMeat);
  r.Field("_moving", &TrapLion::_moving);
  r.Field("_moved", &TrapLion::_moved);
  r.Field("_eatMeat", &TrapLion::_eatMeat);
}

namespace {

// Layer 2 is the engine's "Ignore Raycast" layer, left out of queries on the default layers.
constexpr int kIgnoreRaycastLayer = 2;

// False as well when no level is current, so the collision handlers that ask it then ignore the
// contact.
bool InPlay() {
  Level* level = GameController::CurrentLevel();
  return level && level->InPlay();
}

// Null when either the level or its board is missing; callers then leave the object under its
// present parent.
Transform* BoardTransform() {
  Level* level = GameController::CurrentLevel();
  Board* board = level ? level->board.get() : nullptr;
  return board ? board->transform() : nullptr;
}

void PlaceIntoCell(GameObject* obj) {
  if (Level* level = GameController::CurrentLevel()) level->PlaceObjToCell(obj);
}

// One frame's walk along world X; Z is pinned to the board plane every frame.
void Walk(Transform* t, float speed, int32_t dir, float deltaTime) {
  // Scaled by the frame time: speed 2, dir -1 and a step of 0.5 s move x from 3 to 2. Y is written
  // back as read.
  Vector3 p = t->position();
  t->SetPosition(Vector3(p.x + speed * float(dir) * deltaTime, p.y, 0));
}

// Takes the sign from dir and the size from the absolute scale, so a repeated call does not flip
// it back: x = -1.5 becomes 1.5 for dir 1 and stays -1.5 for dir -1.
void FaceDirection(Transform* t, int32_t dir) {
  Vector3 s = t->localScale();
  s.x = std::fabs(s.x) * (dir < 0 ? -1.0f : 1.0f);
  t->SetLocalScale(s);
}

void SetActiveAll(const std::vector<Ref<GameObject>>& objects, bool active) {
  for (const Ref<GameObject>& o : objects)
    if (GameObject* go = o.get()) go->SetActive(active);
}

std::string ClipName(const Asset<AnimationClip>& clip) {
  const AnimationClip* c = clip.get();
  return c ? c->name : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// MoveTrap

void MoveTrap::Start() {
  // Overrides the loaded field value, so the trap walks before the first start event arrives.
  isMove = true;
  EventDispacher<>::AddListener(EventName::CharactorStartMove,
                                Callback<>(this, &MoveTrap::OnStartMove));
  EventDispacher<>::AddListener(EventName::CharactorStopMove,
                                Callback<>(this, &MoveTrap::OnStopMove));
  EventDispacher<>::AddListener(EventName::OnTrapDied, Callback<>(this, &MoveTrap::OnTrapDied));
}

void MoveTrap::OnDestroy() {
  // Each pair must match one added in Start; a callback left behind would still refer to this
  // component after it is gone.
  EventDispacher<>::RemoveListener(EventName::CharactorStartMove,
                                   Callback<>(this, &MoveTrap::OnStartMove));
  EventDispacher<>::RemoveListener(EventName::CharactorStopMove,
                                   Callback<>(this, &MoveTrap::OnStopMove));
  EventDispacher<>::RemoveListener(EventName::OnTrapDied, Callback<>(this, &MoveTrap::OnTrapDied));
}

// Sets isMove without conditions, so a trap halted by OnTrapDied walks again too.
void MoveTrap::OnStartMove() {
  isMove = true;
  Transform* body = objMove.get();
  if (body) {
    // Reverts the kinematic state set by OnStopMove, so physics acts on the body again.
    if (Rigidbody* rb = body->gameObject()->GetComponent<Rigidbody>()) rb->isKinematic = false;
    if (Transform* board = BoardTransform()) body->SetParent(board, true);
  }
  Utility::SetTrigger(_animator.get(), ClipName(_moveAnim));
}

void MoveTrap::OnStopMove() {
  isMove = false;
  if (Transform* body = objMove.get()) {
    // Made kinematic before the placement, so forces and contacts no longer push the body once it
    // sits in its cell.
    if (Rigidbody* rb = body->gameObject()->GetComponent<Rigidbody>()) rb->isKinematic = true;
    PlaceIntoCell(body->gameObject());
  }
  Utility::SetTrigger(_animator.get(), ClipName(_idleAnim));
}

void MoveTrap::OnTrapDied() {
  isMove = false;
}

void MoveTrap::Update() {
  if (!isMove) return;
  if (Transform* body = objMove.get()) Walk(body, speed, dir, world().deltaTime());
}

void MoveTrap::OnCollisionEnter(const Collision& collision) {
  if (!InPlay() || !isMove) return;
  GameObject* other = collision.gameObject;
  // The last obstacle is ignored, so repeated contacts with one wall do not turn the trap back and
  // forth. It counts again once the trap has turned at another.
  if (!other || !other->CompareTag("Obstacle") || _objObstacle.get() == other) return;
  dir = -dir;
  // The mirrored transform is this component's own, whereas Update moves objMove.
  FaceDirection(transform(), dir);
  _objObstacle = other;
}

void MoveTrap::OnTriggerEnter(Collider* other) {
  MoveTrapLose* hazard = other ? other->gameObject()->GetComponent<MoveTrapLose>() : nullptr;
  if (!hazard || hazard->Died()) return;
  // Marked at once and not after the delay, so a second trap meeting this hazard within the 0.1 s
  // finds it used up.
  hazard->SetDied(true);
  // As a trigger the trap no longer blocks other bodies while it waits to be removed.
  if (Collider* own = gameObject()->GetComponent<Collider>()) own->isTrigger = true;
  // The callback runs later, so it holds a Ref and checks it: the trap may have been destroyed by
  // then.
  Ref<MoveTrap> self(this);
  Utility::Delay(
      this,
      [self] {
        if (MoveTrap* trap = self.get()) trap->gameObject()->SetActive(false);
      },
      0.1f);
}

// ---------------------------------------------------------------------------------------------
// TrapLion

void TrapLion::Start() {
  EventDispacher<>::AddListener(EventName::CharactorStartMove,
                                Callback<>(this, &TrapLion::OnStartMove));
  EventDispacher<>::AddListener(EventName::CharactorStopMove,
                                Callback<>(this, &TrapLion::OnStopMove));
  EventDispacher<>::AddListener(EventName::OnSwap, Callback<>(this, &TrapLion::OnSwap));
}

void TrapLion::OnDestroy() {
  EventDispacher<>::RemoveListener(EventName::CharactorStartMove,
                                   Callback<>(this, &TrapLion::OnStartMove));
  EventDispacher<>::RemoveListener(EventName::CharactorStopMove,
                                   Callback<>(this, &TrapLion::OnStopMove));
  EventDispacher<>::RemoveListener(EventName::OnSwap, Callback<>(this, &TrapLion::OnSwap));
}

void TrapLion::SetAnimation(const std::string& name) {
  if (SkeletonAnimation* skeleton = objMoveAnim.get())
    skeleton->state().SetAnimation(0, name, true);
}

void TrapLion::SetSimulated(bool simulated) {
  if (Rigidbody2D* rb = gameObject()->GetComponent<Rigidbody2D>()) rb->simulated = simulated;
}

void TrapLion::OnStartMove() {
  // Parent and simulation are set for a sleeping or fed lion too; just the walking and its
  // animation depend on the flags tested below.
  if (Transform* board = BoardTransform()) transform()->SetParent(board, true);
  SetSimulated(true);
  if (_eatMeat || !_moved) return;
  _moving = true;
  SetAnimation(moveAnim);
}

void TrapLion::OnStopMove() {
  // Placement and leaving the simulation also come before the flag test, so a lion that never woke
  // is held in its cell as well.
  PlaceIntoCell(gameObject());
  SetSimulated(false);
  if (_eatMeat || !_moved) return;
  _moving = false;
  SetAnimation(idleAnim);
}

void TrapLion::OnSwap() {
  if (_eatMeat) return;
  // Once awake, the lion needs no further sight of meat to walk on after a swap.
  if (_moved) {
    _moving = true;
    return;
  }
  // _moved is not cleared again in this code, so showMoves and hideMoves are switched at most
  // once.
  _moved = CheckStartMoving();
  if (_moved) {
    SetAnimation(moveAnim);
    SetActiveAll(showMoves, true);
    SetActiveAll(hideMoves, false);
    _moving = true;
  } else {
    _moving = false;
  }
}

bool TrapLion::CheckStartMoving() {
  Transform* from = originalRaycastPoint.get();
  Transform* to = targetRaycastPoint.get();
  // With either end point missing the lion sees nothing and stays asleep.
  if (!from || !to) return false;
  const Vector3 a = from->position();
  const Vector3 b = to->position();
  Physics2DWorld* physics = world().System<Physics2DWorld>();
  // The search goes on past hits without meat, so a collider in front of the meat does not hide
  // it. Z plays no part.
  for (const RaycastHit2D& hit : physics->LinecastAll(Vector2(a.x, a.y), Vector2(b.x, b.y))) {
    GameObject* go = hit.collider ? hit.collider->gameObject() : nullptr;
    // The layer is tested here because the query is given no layer filter.
    if (go && go->layer() != kIgnoreRaycastLayer && go->GetComponent<Meat>()) return true;
  }
  return false;
}

void TrapLion::Update() {
  if (_moving && _moved) Walk(transform(), speed, dir, world().deltaTime());
}

void TrapLion::OnCollisionEnter2D(const Collision2D& collision) {
  if (!InPlay() || !_moving) return;
  GameObject* other = collision.gameObject;
  if (!other) return;
  // Unlike MoveTrap, the lion remembers no obstacle, so a new contact with the same one turns it
  // again. The trap test below still runs, as one object can be both.
  if (other->CompareTag("Obstacle")) {
    dir = -dir;
    FaceDirection(transform(), dir);
  }
  if (Trap* trap = other->GetComponent<Trap>(); trap && !trap->Died()) {
    // The lion's own trap is marked as died, but _moving is left set, so this handler does not
    // itself end the walk.
    if (Trap* own = _thisTrap.get()) own->SetDied(true);
    if (ShowHide* step = _showHideLose.get()) step->ShowHideObjs({});
  }
}

void TrapLion::OnTriggerEnter2D(Collider2D* other) {
  if (!other || !other->gameObject()->GetComponent<Meat>()) return;
  // Comes before the _moved test: a sleeping lion touched by meat is placed into a cell but does
  // not eat.
  PlaceIntoCell(gameObject());
  if (!_moved) return;
  _moving = false;
  // From here on OnSwap, OnStartMove and OnStopMove leave _moving and the animation alone, so the
  // eating animation is not replaced by them.
  _eatMeat = true;
  SetAnimation(eatMeatAnim);
  if (ShowHide* step = _showHideEatMeat.get()) step->ShowHideObjs({});
}

}  // namespace tickle
