// Balloon, Lever, GasEngine, Car and CharactorAtHome: the gadgets' reactions to the move events,
// to 2D contacts and triggers, to activation and to the frame.
#include "game/objects/gadgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/collision2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/dotween.h"
#include "engine/tween/shortcuts.h"
#include "game/audio/sound_manager.h"
#include "game/core/event_dispacher.h"
#include "game/core/game_controller.h"
#include "game/core/utility.h"
#include "game/level/board.h"
#include "game/level/cell.h"
#include "game/level/charactor.h"
#include "game/level/level.h"
#include "game/objects/object_path.h"
#include "game/objects/traps.h"

namespace tickle {

TICKLE_COMPONENT(Balloon) {
  r.Field("_charactor", &Balloon::_charactor);
  r.Field("_myRigidbody", &Balloon::_myRigidbody);
}

TICKLE_COMPONENT(Lever) {
  r.Field("trapLaze", &Lever::trapLaze);
}

TICKLE_COMPONENT(GasEngine) {
  r.Field("gasEngine", &GasEngine::gasEngine);
  r.Field("objTarget", &GasEngine::objTarget);
  r.Field("objTrap", &GasEngine::objTrap);
}

TICKLE_COMPONENT(Car) {
  r.Field("car", &Car::car);
  r.Field("movePoints", &Car::movePoints);
  r.Field("moveTime", &Car::moveTime);
  r.Field("firstTurn", &Car::firstTurn);
  r.Field("secondTurn", &Car::secondTurn);
}

TICKLE_COMPONENT(CharactorAtHome) {
  r.Field("_moveObj", &CharactorAtHome::_moveObj);
  r.Field("_pos1", &CharactorAtHome::_pos1);
  r.Field("_pos2", &CharactorAtHome::_pos2);
  r.Field("_targetPos", &CharactorAtHome::_targetPos);
}

namespace {

// Durations are in seconds. One gas cycle is fade, hold, fade, hold: 0.2 + 2 + 0.2 + 2 = 4.4 s.
constexpr float kLeverTurnSeconds = 0.1f;
constexpr float kLeverTrapOffSeconds = 5.0f;
constexpr float kGasFadeSeconds = 0.2f;
constexpr float kGasHoldSeconds = 2.0f;
constexpr float kCarTurnSeconds = 1.0f;
constexpr float kHomeWalkSpeed = 1.0f;  // world units per second
// Larger than an ordinary step: at 60 frames per second the walk covers about 0.017 units a frame.
constexpr float kHomeArriveDistance = 0.05f;

// Null without a level or a board; the balloon code then skips re-parenting.
Transform* GadgetBoardTransform() {
  Level* level = GameController::CurrentLevel();
  Board* board = level ? level->board.get() : nullptr;
  return board ? board->transform() : nullptr;
}

// Ignores z, so objects at different depths can still count as being at the same place.
float DistanceXY(const Vector3& a, const Vector3& b) {
  return Vector2::Distance(Vector2(a.x, a.y), Vector2(b.x, b.y));
}

// Logs the object's path so the author can find it in the scene. It does not stop the caller,
// which decides how to go on.
void ReportMissing(const Component* c, const char* type, const char* what) {
  Log::Error(std::string("[game] ") + type + " on \"" + ObjectPath(c->gameObject()) +
             "\": " + what);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Balloon

void Balloon::Start() {
  if (!_charactor) ReportMissing(this, "Balloon", "_charactor is not set");
  // Registered even when _charactor is missing, since the reactions to the move events do not use
  // it.
  EventDispacher<>::AddListener(EventName::CharactorStartMove,
                                Callback<>(this, &Balloon::OnStartMove));
  EventDispacher<>::AddListener(EventName::CharactorStopMove,
                                Callback<>(this, &Balloon::OnStopMove));
}

// The callbacks are built from the same object and methods as in Start, so they name the listeners
// added there. Left registered, they would refer to a destroyed balloon.
void Balloon::OnDestroy() {
  EventDispacher<>::RemoveListener(EventName::CharactorStartMove,
                                   Callback<>(this, &Balloon::OnStartMove));
  EventDispacher<>::RemoveListener(EventName::CharactorStopMove,
                                   Callback<>(this, &Balloon::OnStopMove));
}

// While the character walks, the balloon is simulated by physics and hangs from the board instead
// of a cell.
void Balloon::OnStartMove() {
  if (Rigidbody2D* body = _myRigidbody.get()) body->simulated = true;
  if (Transform* board = GadgetBoardTransform()) transform()->SetParent(board, true);
}

// The reverse of OnStartMove: physics is switched off and the balloon joins its nearest cell, so
// it moves along when that cell is dragged or swapped.
void Balloon::OnStopMove() {
  if (Rigidbody2D* body = _myRigidbody.get()) body->simulated = false;
  if (Level* level = GameController::CurrentLevel()) level->PlaceObjToCell(gameObject());
}

bool Balloon::CarriedOffBoard() const {
  Level* level = GameController::CurrentLevel();
  Board* board = level ? level->board.get() : nullptr;
  Charactor* hero = _charactor.get();
  if (!board || !hero || !hero->_balloonConected) return false;
  // Stands for no cell found; a board without cells then gives false at the end.
  float top = -1e30f;
  for (auto& c : board->cells)
    if (Cell* cell = c.get()) top = std::max(top, cell->originalPos.y);
  constexpr float kCellHalfHeight = 2.0f;
  // With the top row at y = 4 the limit is 4 + 3 * 2 = 10; a character at exactly 10 is still on
  // the board.
  return top > -1e30f && hero->transform()->position().y > top + 3 * kCellHalfHeight;
}

// Nothing rises for ever: a character carried off the top of the board has lost.
void Balloon::Update() {
  Level* level = GameController::CurrentLevel();
  // The in-play test comes first, so a decided or blocked level does not ask for a loss.
  if (!level || !level->InPlay() || !CarriedOffBoard()) return;
  if (GameController* gc = GameController::instance) gc->DoLose(true);
}

void Balloon::OnCollisionEnter2D(const Collision2D& collision) {
  GameObject* other = collision.gameObject;
  if (!other || !other->GetComponent<Trap>()) return;
  // The outcome alone decides: once the level is won or lost the character stays on its balloon.
  Level* level = GameController::CurrentLevel();
  if (!level || level->isWin || level->isLose) return;
  if (Charactor* hero = _charactor.get()) {
    // Moved to the board before the balloon is deactivated below; a character that is the
    // balloon's child would be deactivated with it.
    if (Transform* board = GadgetBoardTransform()) hero->transform()->SetParent(board, true);
    // Lets CheckAndPlaceCharactorToCell place the character in cells again, and makes
    // CarriedOffBoard false.
    hero->_balloonConected = false;
    hero->StartMove();
  }
  if (SoundManager* sound = SoundManager::instance) sound->PlayAudioClip(sound->balloonDestroy);
  gameObject()->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// Lever

void Lever::OnTriggerEnter2D(Collider2D* other) {
  // Contacts with objects not tagged as items neither turn the lever nor start a timer.
  if (!other || !other->gameObject()->CompareTag("item")) return;
  Ref<Lever> self(this);
  // The trap goes off when the turn completes, 0.1 s after the contact, and a single contact keeps
  // it off for about 4.9 s. The callbacks hold a reference, so a lever destroyed meanwhile is
  // skipped.
  DORotate(transform(), Vector3(0, 0, 80), kLeverTurnSeconds, RotateMode::Fast).OnComplete([self] {
    if (Lever* lever = self.get())
      if (GameObject* trap = lever->trapLaze.get()) trap->SetActive(false);
  });
  // Timed from the contact, not from the turn: the trap comes back 5 s after the contact that
  // started this timer, whatever later contacts do.
  Utility::Delay(
      this,
      [self] {
        if (Lever* lever = self.get())
          if (GameObject* trap = lever->trapLaze.get()) trap->SetActive(true);
      },
      kLeverTrapOffSeconds);
}

// ---------------------------------------------------------------------------------------------
// GasEngine

void GasEngine::OnEnable() {
  Ref<GasEngine> self(this);
  // Builds the callback for one half of the cycle. It looks the engine up when it fires, so it
  // does nothing once the engine is gone.
  auto swap = [self](bool trapOn) {
    return [self, trapOn] {
      if (GasEngine* engine = self.get()) engine->SwapObjects(trapOn);
    };
  };
  sequences = DOTween::Sequence();
  if (SpriteRenderer* sprite = gasEngine.get()) {
    Material* material = sprite->material();
    // The sprite is faded out at 0.2 s and the trap appears; it is back at 2.4 s and the target
    // returns; the cycle restarts at 4.4 s.
    sequences.Append(DOFade(material, 0, kGasFadeSeconds).OnComplete(swap(true)))
        .AppendInterval(kGasHoldSeconds)
        .Append(DOFade(material, 1, kGasFadeSeconds).OnComplete(swap(false)))
        .AppendInterval(kGasHoldSeconds);
  } else {
    // Without a sprite the engine keeps its rhythm and still swaps.
    ReportMissing(this, "GasEngine", "gasEngine is not set; nothing blinks");
    // The swaps fall at 0.2 s and 2.4 s, as in the branch with a sprite. The first interval after
    // the swap therefore includes the second fade.
    sequences.AppendInterval(kGasFadeSeconds)
        .AppendCallback(swap(true))
        .AppendInterval(kGasHoldSeconds + kGasFadeSeconds)
        .AppendCallback(swap(false))
        .AppendInterval(kGasHoldSeconds);
  }
  // Loops without end, so OnDisable has to stop it.
  sequences.SetLoops(-1, LoopType::Restart).SetEase(Ease::Linear);
}

void GasEngine::OnDisable() {
  // Without this the loop would go on swapping the two objects while the engine is disabled.
  sequences.Kill();
}

void GasEngine::SwapObjects(bool trapOn) {
  GameObject* target = objTarget.get();
  GameObject* trap = objTrap.get();
  // Both objects must be set or neither changes, which avoids a state where one is switched and
  // the other is not.
  if (!target || !trap) return;
  if (trapOn) {
    target->SetActive(false);
    trap->SetActive(true);
  } else {
    target->SetActive(true);
    trap->SetActive(false);
  }
}

// ---------------------------------------------------------------------------------------------
// Car

void Car::OnEnable() {
  Transform* vehicle = car.get();
  // The size is checked before indexing, so a short list ends in the report below. Entries after
  // the second are not used.
  Transform* first = movePoints.size() >= 2 ? movePoints[0].get() : nullptr;
  Transform* second = movePoints.size() >= 2 ? movePoints[1].get() : nullptr;
  if (!vehicle || !first || !second) {
    ReportMissing(this, "Car", "car and two entries of movePoints must be set; it stays still");
    return;
  }
  // Only X is tweened (and the rotation), so the car keeps its height and depth.
  sequence.Kill();
  // Drive to the first point, turn, drive to the second, turn. With a moveTime of 3 a loop lasts 3
  // + 1 + 3 + 1 = 8 s.
  sequence = DOTween::Sequence();
  sequence.Append(DOMoveX(vehicle, first->position().x, moveTime).SetEase(Ease::Linear))
      .Append(DORotate(vehicle, Vector3(0, firstTurn, 0), kCarTurnSeconds, RotateMode::Fast))
      .Append(DOMoveX(vehicle, second->position().x, moveTime).SetEase(Ease::Linear))
      .Append(DORotate(vehicle, Vector3(0, secondTurn, 0), kCarTurnSeconds, RotateMode::Fast))
      .SetLoops(-1, LoopType::Restart)
      .SetTarget(this);
}

void Car::OnDisable() { sequence.Kill(); }

// ---------------------------------------------------------------------------------------------
// CharactorAtHome

void CharactorAtHome::OnEnable() {
  Transform* pos1 = _pos1.get();
  Transform* pos2 = _pos2.get();
  if (!_moveObj || !pos1 || !pos2) {
    ReportMissing(this, "CharactorAtHome", "_moveObj, _pos1 and _pos2 must be set; it stays still");
    return;
  }
  // A target set earlier is kept, so enabling the object again continues the walk in the same
  // direction.
  if (_targetPos) return;
  const Vector3 here = transform()->position();
  // Starts toward the farther point: at x = 1 between points at 0 and 5 the distances are 1 and 4,
  // so _pos2 is chosen. A tie also goes to _pos2.
  _targetPos =
      DistanceXY(here, pos1->position()) <= DistanceXY(here, pos2->position()) ? pos2 : pos1;
}

void CharactorAtHome::Update() {
  Transform* mover = _moveObj.get();
  Transform* target = _targetPos.get();
  if (!mover || !target) return;
  // The step is scaled by the frame time, so the speed does not depend on the frame rate: a frame
  // of 0.02 s moves 0.02 units.
  mover->SetPosition(Vector3::MoveTowards(transform()->position(), target->position(),
                                          kHomeWalkSpeed * world().deltaTime()));
  if (DistanceXY(mover->position(), target->position()) >= kHomeArriveDistance) return;
  // A target other than _pos1, including one set in advance, is followed by _pos1.
  _targetPos = target == _pos1.get() ? _pos2 : _pos1;
  Vector3 scale = mover->localScale();
  // Turning round mirrors the current scale, 0.8 to -0.8, instead of setting a fixed side. The
  // scale at the start must therefore already face the first target.
  scale.x = -scale.x;
  mover->SetLocalScale(scale);
}

}  // namespace tickle
