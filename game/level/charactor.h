// Charactor: the walking hero. It walks sideways under physics, turns at obstacles, stops while
// the player holds a cell, and its contacts decide the level (goal, traps, switches).
#pragma once

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/io/asset.h"
#include "game/core/callback.h"

namespace tickle {

class Animator;
class Cell;
class CollectItem;
class GameObject;
class Rigidbody;
class Trap;

class Charactor : public Component {
 public:
  Ref<Rigidbody> _rigidbody;
  Ref<Animator> _animator;
  Asset<AnimationClip> movingClip;
  int direction = 1;
  bool _balloonConected = false;
  bool isMove = false;
  Ref<GameObject> _currentObstacle;
  bool _isObstacleCollisionReady = false;

  bool IsMove() const { return isMove; }
  Rigidbody* GetRigidbody() const;

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnCollisionStay(const Collision& collision) override;
  void OnTriggerEnter(Collider* other) override;

  void StartMove();
  void Idle(bool pauseAnim);
  /// World z = 0, keeping x and y.
  void ResetOrderWhenPlace();
  void AttackTrap(Trap* trap, Callback<> callback);
  void CollectItem(tickle::CollectItem* item);
  void Place(Cell* cell);

  /// After a swap of cells `a` and `b`: the wall last turned at may turn the character again
  /// once the swap has carried the character or that wall (otherwise it could push it for ever).
  void OnCellsSwapped(const Cell* a, const Cell* b);
  /// Killed by a trap: the character stops where it is, collects nothing and never walks again.
  void KilledByTrap();
  bool IsKilled() const { return killed_; }

  /// The name of the walk clip (its state and trigger name).
  std::string MovingClipName() const;

 private:
  bool CanReact() const;
  void FaceDirection();
  void SetKinematic(bool kinematic);
  /// Sets the body walking: simulated, on the board, facing `direction`, the walk clip playing
  /// (started at once, or through its trigger).
  void Walk(bool byTrigger);

  bool attacking_ = false;  // a trap fight is on: only its end sets the hero walking again
  bool killed_ = false;
};

}  // namespace tickle
