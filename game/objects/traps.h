// Traps: the plain Trap that kills the unarmed character (or is killed by the armed one and may
// reveal a treasure), the swinging PendulumTrap, the one-shot TrapSwitch, the trap-killing
// TrapBear and the MoveTrapLose hazard marker.
#pragma once

#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/object.h"
#include "engine/io/asset.h"
#include "engine/tween/tween.h"
#include "game/level/item_base.h"

namespace tickle {

class Collider;
class CollectItem;
class GameObject;
class ShowHide;

/// A lethal scene object. The character decides what a contact does (attack or die); the trap
/// holds the data for it and runs the attack's effect and the treasure test.
class Trap : public ItemBase {
 public:
  /// Played when the unarmed character meets the trap; the loss follows its completion.
  Ref<ShowHide> showHideLose;
  /// The character's attack clip: its name is the animator trigger, its length the attack time.
  Asset<AnimationClip> charactorAttackAnim;
  /// The weapon: when set and collected, contact means the character attacks.
  Ref<CollectItem> collectItem;
  /// Played with the attack effect; required on every trap that can be attacked.
  Ref<ShowHide> showHideAttackTrap;
  /// Attack effect object, optional.
  Ref<GameObject> FxAttackTrap;
  /// Seconds between the start of the attack and the effect.
  float DelayShowFxAttack = 0;
  /// The other traps that guard the same treasure.
  std::vector<Ref<Trap>> trapCollisionShowTreasues;
  /// Reveals the treasure once every guard is dead.
  Ref<ShowHide> showHideTreasure;

  /// Dead and harmless (run time, starts false; reset only by reloading the level).
  bool Died() const { return died_; }
  void SetDied(bool died) { died_ = died; }

  /// Start of the character's attack: `DelayShowFxAttack` seconds later (a routine hosted on
  /// this trap) shows `FxAttackTrap` and plays `showHideAttackTrap`.
  void ShowFxAttackTrap();
  /// End of the character's attack: reveals the treasure when every listed guard is already
  /// dead, then marks this trap dead and collected and reports it to the hint sequence.
  void AttackTrap();

 private:
  bool died_ = false;
};

/// A Trap that swings endlessly between its starting rotation and (0, 0, 50) degrees.
class PendulumTrap : public Trap {
 public:
  /// The running swing (run time); killed with the object.
  Tween tween;

  void Start() override;
  void OnDestroy() override;
};

/// A one-shot trigger volume the character sets off: it toggles object lists, plays a sound and
/// steps the hints. Its own Collected flag is never set.
class TrapSwitch : public ItemBase {
 public:
  /// Activated, then `objHides` deactivated, in list order.
  std::vector<Ref<GameObject>> objShows;
  std::vector<Ref<GameObject>> objHides;
  /// Run time: the 3D collider on the same object, disabled by the first Collision().
  Ref<Collider> _collider;

  /// Called by the character entering the switch volume while the level is in play. Fires once
  /// when the object carries a collider (the disabled collider also guards a second call).
  void Collision();
};

/// A creature that kills any living trap it bumps into (2D contact) and is itself removed 0.1 s
/// after entering an unused hazard (2D trigger).
class TrapBear : public ItemBase {
 public:
  /// The bear's own lethal part; required.
  Ref<Trap> _trap;
  /// Played when the bear kills another trap; required.
  Ref<ShowHide> _showHideLose;

  void OnCollisionEnter2D(const Collision2D& collision) override;
  void OnTriggerEnter2D(Collider2D* other) override;
};

/// Marks a hazard that removes one moving trap or bear; used up by the first.
class MoveTrapLose : public Component {
 public:
  /// The hazard has been used (run time, starts false).
  bool Died() const { return died_; }
  void SetDied(bool died) { died_ = died; }

 private:
  bool died_ = false;
};

}  // namespace tickle
