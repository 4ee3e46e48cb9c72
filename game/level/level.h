// Level: the root component of a loaded level. It runs the press/drag/release loop over the
// board's cells, places the character and movers into cells, steps the hints, and plays the
// win and lose sequences with the speech bubble.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/callback.h"

namespace tickle {

class Board;
class Cell;
class Charactor;
class CollectItem;
class GameObject;
class Hint;
class InputManager;
class ItemBase;
class LevelSound;
class PoseAnimWinLose;

class Level : public Component {
 public:
  Ref<InputManager> inputManager;
  Ref<Board> board;
  std::vector<Ref<CollectItem>> collectItems;
  Ref<Charactor> charactor;
  Ref<GameObject> talkObj;
  std::vector<Ref<PoseAnimWinLose>> showWins, offWins, showLoses, offLoses;
  std::vector<Ref<GameObject>> fxHit;
  std::vector<Ref<GameObject>> showSkip, offSkip;
  bool isWin = false;
  bool isLose = false;
  std::vector<Ref<Hint>> hints;
  Ref<LevelSound> levelSound;
  Ref<Cell> currentCell;
  RoutineHandle coShowHideTalkObj;
  bool hintShowed = false;
  // Design notes the game never reads: the fewest swaps the level is meant to need, and whether
  // it is a breather (an easier level between harder ones). The level checks hold levels to them.
  int fewestSwaps = 0;
  bool breather = false;

  bool BlockLevel() const { return blockLevel_; }
  void SetBlockLevel(bool block) { blockLevel_ = block; }
  bool Swaped() const { return swaped_; }
  void SetSwaped(bool s) { swaped_ = s; }
  int CurrentHintStep() const { return currentHintStep_; }
  void SetCurrentHintStep(int step) { currentHintStep_ = step; }
  bool HideTalkObj() const { return hideTalkObj_; }
  void SetHideTalkObj(bool hide) { hideTalkObj_ = hide; }
  bool IsMousePressed() const { return isMousePressed_; }
  /// Input and contacts count: the gameplay screen is up and the level is undecided, unblocked.
  bool InPlay() const;

  void Awake() override;
  void Start() override;
  void Update() override;

  // ---- Board placement ----
  /// Attaches `obj` to the nearest cell, as its last child.
  void PlaceObjToCell(GameObject* obj);
  void CheckAndPlaceCharactorToCell(bool ignoreCurrentCell);
  Vector3 GetWinLoseCell() const;
  /// The cell nearest to the character (ties go to the earlier cell); null for an empty board.
  Cell* NearestCellToCharactor(const Cell* excluding = nullptr) const;

  // ---- Items ----
  bool CollectAllItem() const;

  // ---- Hints ----
  void ShowHint();
  void HideHint();
  void CheckHideHint(const Cell* swapOriginalCell);
  void NextHintStep(const ItemBase* item);

  // ---- Outcome ----
  void Win(Callback<> callback);
  void Lose(Callback<> callback, bool byDefault);
  void RunPoseWinLose();
  void PlayWinSound();
  void OnSkipLevel();
  void ShowHideTalkObjAttackTrap();

 private:
  void ShowHideTalkObj(bool show);
  /// Shows hint step `index` (its object, then its hand) and writes its trace record.
  void ShowStep(int index);
  /// Hides hint step `index`; writes its trace record when it was on screen.
  void HideStep(int index);
  /// The cell with the smallest `distance(cell)`, ties going to the earlier cell.
  template <class Distance>
  Cell* NearestCell(Distance distance, const Cell* excluding = nullptr) const;
  void Press();
  void Hold();
  void Release();
  /// Switches every cell's highlight overlay off.
  void ClearHighlights();

  bool blockLevel_ = false;
  bool swaped_ = false;
  int currentHintStep_ = 0;
  bool hideTalkObj_ = false;
  bool isMousePressed_ = false;
  int stepOnScreen_ = -1;  // the hint step shown and not yet hidden, -1 for none
};

}  // namespace tickle
