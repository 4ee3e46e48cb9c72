// Gadgets: the small reacting props of a level. Balloon (holds the character until a trap pops
// it), Lever (an "item" switches a trap off for 5 s), GasEngine (blinks, swapping a trap and a
// target), Car (drives between two points) and CharactorAtHome (walks between two points).
// Meat and Target live in their own files.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace tickle {

class Charactor;
class GameObject;
class Rigidbody2D;
class SpriteRenderer;
class Transform;

/// Holds the character (its `_balloonConected` is set by the template) until the balloon's first
/// 2D contact with a Trap object, alive or dead, while the level is undecided: then the
/// character is set walking, `balloonDestroy` plays and the balloon's object is deactivated.
/// Follows the move events: simulated and under the board while the character walks, out of the
/// simulation and placed into the nearest cell while it stands.
class Balloon : public Component {
 public:
  /// The character it holds; required.
  Ref<Charactor> _charactor;
  /// The balloon's own 2D body.
  Ref<Rigidbody2D> _myRigidbody;

  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

  void OnStartMove();
  void OnStopMove();

 private:
  /// The balloon has risen a cell's height above the board's top row with the character.
  bool CarriedOffBoard() const;
};

/// A lever flipped by an object tagged "item" entering its 2D trigger: it turns to (0, 0, 80)
/// degrees in 0.1 s, `trapLaze` goes off when the turn completes, and comes back on 5 s after
/// the contact (a routine hosted on the lever: deactivating the lever first leaves it off).
/// Every contact starts its own timer; none cancels another.
class Lever : public Component {
 public:
  /// The trap object switched off and on again.
  Ref<GameObject> trapLaze;

  void OnTriggerEnter2D(Collider2D* other) override;
};

/// Blinks on a 4.4 s loop while active: fade out (0.2 s; then `objTrap` on, `objTarget` off),
/// 2 s, fade in (0.2 s; then `objTarget` on, `objTrap` off), 2 s. The swaps happen only when
/// both objects are set. Each activation starts a new loop with the fade-out; deactivation
/// kills it where it is.
class GasEngine : public Component {
 public:
  /// The sprite whose alpha blinks.
  Ref<SpriteRenderer> gasEngine;
  Ref<GameObject> objTarget;
  Ref<GameObject> objTrap;
  /// Run time: the running loop, alive while the engine is active.
  Sequence sequences;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void SwapObjects(bool trapOn);
};

/// Drives `car` endlessly between the world X of the first two `movePoints` (read at
/// activation), turning to (0, `firstTurn`, 0) and (0, `secondTurn`, 0) degrees in 1 s at each
/// end; its Y and Z never change. Each activation starts a new loop, which lives while the car
/// is active and dies with it.
class Car : public Component {
 public:
  /// The vehicle that moves.
  Ref<Transform> car;
  /// The two end points (only the first two are used); at least two are required.
  std::vector<Ref<Transform>> movePoints;
  /// Seconds per drive from one end to the other.
  float moveTime = 4;
  /// World Y angles in degrees after the first and the second drive.
  float firstTurn = 180;
  float secondTurn = 0;
  /// Run time: the running loop.
  Sequence sequence;

  void OnEnable() override;
  void OnDisable() override;
};

/// A figure that walks back and forth between `_pos1` and `_pos2` at 1 unit per second. Each
/// step goes from this component's own world position towards `_targetPos` and is written to
/// `_moveObj` (templates make them the same transform); within 0.05 (in X and Y) of the end
/// point it heads for the other one and mirrors `_moveObj`'s local scale X.
class CharactorAtHome : public Component {
 public:
  /// The transform that is moved; required.
  Ref<Transform> _moveObj;
  /// The two end points; required.
  Ref<Transform> _pos1;
  Ref<Transform> _pos2;
  /// The end point walked to; left empty, it is chosen at activation: the farther of the two
  /// (`_pos2` on a tie).
  Ref<Transform> _targetPos;

  void OnEnable() override;
  void Update() override;
};

}  // namespace tickle
