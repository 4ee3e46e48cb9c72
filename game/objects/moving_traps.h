// Moving traps: MoveTrap, a walker under 3D physics that turns at obstacles and freezes while the
// board is rearranged, and TrapLion, a 2D lion that wakes when a swap shows it meat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/io/asset.h"

namespace tickle {

class Animator;
class GameObject;
class ShowHide;
class SkeletonAnimation;
class Trap;
class Transform;

/// Walks along world X from the level's first frame; stops on "OnStopMove" (placed into a cell,
/// kinematic, idle trigger) and on "OnTrapDied" (no other change); walks on at "OnStartMove".
class MoveTrap : public Component {
 public:
  /// World units per second.
  float speed = 0;
  /// The body that moves; carries a 3D rigid body.
  Ref<Transform> objMove;
  Ref<Animator> _animator;
  /// Its name is the walking trigger.
  Asset<AnimationClip> _moveAnim;
  /// Its name is the standing trigger.
  Asset<AnimationClip> _idleAnim;
  /// Walking direction along world X: 1 or -1.
  int32_t dir = 1;
  /// Run time: walking now.
  bool isMove = false;
  /// Run time: the obstacle it last turned at.
  Ref<GameObject> _objObstacle;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  /// Turns at an "Obstacle" other than the last one, while walking and in play.
  void OnCollisionEnter(const Collision& collision) override;
  /// An unused hazard entering the trap's trigger removes the trap 0.1 s later.
  void OnTriggerEnter(Collider* other) override;

  void OnStartMove();
  void OnStopMove();
  void OnTrapDied();
};

/// A lion on a 2D skeleton: sleeps until a swap puts meat on its sight line, then walks, turns
/// at obstacles, loses its lethality on a living trap, and eats the meat it reaches (final).
/// Carries a 2D rigid body and a 2D collider on its own object; animations loop on track 0.
class TrapLion : public Component {
 public:
  /// World units per second.
  float speed = 0;
  Ref<SkeletonAnimation> objMoveAnim;
  /// Animation names for walking, standing and eating.
  std::string moveAnim;
  std::string idleAnim;
  std::string eatMeatAnim;
  /// Walking direction along world X: 1 or -1.
  int32_t dir = 1;
  /// Ends of the sight line (world X and Y).
  Ref<Transform> originalRaycastPoint;
  Ref<Transform> targetRaycastPoint;
  /// Activated, then `hideMoves` deactivated, when the lion first sets off.
  std::vector<Ref<GameObject>> showMoves;
  std::vector<Ref<GameObject>> hideMoves;
  /// The lion's own lethal part.
  Ref<Trap> _thisTrap;
  /// Played when the lion runs into a living trap.
  Ref<ShowHide> _showHideLose;
  /// Played when the lion reaches the meat.
  Ref<ShowHide> _showHideEatMeat;
  /// Run time: walking now; has set off at least once; has eaten (never walks again).
  bool _moving = false;
  bool _moved = false;
  bool _eatMeat = false;

  /// True when any collider on the sight line belongs to an object carrying a Meat.
  bool CheckStartMoving();

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;
  void OnTriggerEnter2D(Collider2D* other) override;

  void OnStartMove();
  void OnStopMove();
  void OnSwap();

 private:
  void SetAnimation(const std::string& name);
  void SetSimulated(bool simulated);
};

}  // namespace tickle
