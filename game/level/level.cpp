/*
 * Runs one level from load to outcome. Update turns pointer input into Press, Hold and Release,
 * which share currentCell and isMousePressed_ and hand a finished drag to the board as a swap.
 * Placement code re-parents the character and other objects to their nearest cell, so they travel
 * with it. The hint methods share currentHintStep_ and hintShowed, while stepOnScreen_ pairs the
 * trace records. Win and Lose set their flag first, which makes InPlay false and stops the input
 * loop, and run the caller's callback after a delay.
 */
#include "game/level/level.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/view/camera.h"
#include "engine/tween/shortcuts.h"
#include "game/audio/level_sound.h"
#include "game/core/game_controller.h"
#include "game/core/utility.h"
#include "game/level/board.h"
#include "game/level/cell.h"
#include "game/level/charactor.h"
#include "game/level/collect_item.h"
#include "game/level/hint.h"
#include "game/level/input_manager.h"
#include "game/objects/pose_anim_win_lose.h"
#include "game/ui/ui_controller.h"

namespace tickle {

// levelSound is absent from this list because Awake looks it up; the outcome flags and drag state
// start from their defaults in the header.
TICKLE_COMPONENT(Level) {
  r.Field("inputManager", &Level::inputManager);
  r.Field("board", &Level::board);
  r.Field("collectItems", &Level::collectItems);
  r.Field("charactor", &Level::charactor);
  r.Field("talkObj", &Level::talkObj);
  r.Field("showWins", &Level::showWins);
  r.Field("offWins", &Level::offWins);
  r.Field("showLoses", &Level::showLoses);
  r.Field("offLoses", &Level::offLoses);
  r.Field("fxHit", &Level::fxHit);
  r.Field("showSkip", &Level::showSkip);
  r.Field("offSkip", &Level::offSkip);
  r.Field("hints", &Level::hints);
  r.Field("fewestSwaps", &Level::fewestSwaps);
  r.Field("breather", &Level::breather);
}

namespace {
// Used for trace records; without a game controller the id is 0.
int LevelId() { return GameController::instance ? GameController::instance->currentLevelID : 0; }
void SetActive(const Ref<GameObject>& o, bool active) {
  if (GameObject* g = o.get()) g->SetActive(active);
}
}  // namespace

// A missing UI controller counts as not in play, so input is ignored then.
bool Level::InPlay() const {
  UIController* ui = UIController::instance;
  return ui && ui->currentState == UIController::State::Play && !isWin && !isLose && !blockLevel_;
}

void Level::Awake() {
  levelSound = gameObject()->GetComponentInChildren<LevelSound>();  // own object first
}

void Level::Start() {
  currentHintStep_ = 0;
  ShowHideTalkObj(true);
  if (UIController* ui = UIController::instance)
    if (GamePlay* hud = ui->gamePlay.get()) hud->LoadLevelItemCollects(collectItems);
}

// ---------------------------------------------------------------------------------------------
// The press / drag / release loop

void Level::Update() {
  if (!InPlay()) return;
  PointerInput& in = world().input();
  // isMousePressed_ is set by a press on an unlocked cell, so dragging or releasing after a press
  // elsewhere reaches neither Hold nor Release.
  if (in.GetMouseButtonDown() && !isMousePressed_) {
    Press();
  } else if (in.GetMouseButton() && isMousePressed_) {
    Hold();
  } else if (in.GetMouseButtonUp() && isMousePressed_) {
    Release();
  }
}

void Level::Press() {
  InputManager* input = inputManager.get();
  Cell* cell = input ? input->GetTouchObject<Cell>() : nullptr;
  // Stored before the lock check, so currentCell can name a locked cell while isMousePressed_ is
  // still false. Code that needs a real drag must test the flag as well.
  currentCell = cell;
  if (!cell || cell->isLock) return;
  isMousePressed_ = true;
  cell->HighLight();
  if (Charactor* hero = charactor.get()) hero->Idle(true);
  // With false, the character is attached only if the pressed cell is its nearest one, so it rides
  // along with the drag.
  CheckAndPlaceCharactorToCell(false);
}

void Level::Hold() {
  Cell* dragged = currentCell.get();
  Camera* cam = Camera::main();
  if (!dragged || !cam) return;
  Vector3 p = world().input().mousePosition();
  // The third component is the distance from the camera: a camera at z = -10 gives 10, the
  // distance to the plane z = 0. Just x and y of the result are used.
  Vector3 onBoard = cam->ScreenToWorldPoint({p.x, p.y, -cam->transform()->position().z});
  dragged->transform()->SetPosition({onBoard.x, onBoard.y, -1.5f});
  InputManager* input = inputManager.get();
  Cell* target = input ? input->GetTouchObject<Cell>() : nullptr;
  if (target && !target->isLock) target->HighlightEffect();
  // Runs on each held frame, so the overlay left on the previous target goes out as the pointer
  // moves on. The dragged cell and the cell under the pointer are skipped.
  if (Board* b = board.get())
    for (auto& c : b->cells)
      if (Cell* cell = c.get(); cell && cell != target && cell != dragged) cell->NormalightEffect();
}

void Level::Release() {
  // Cleared before the early return below, so the press ends even if the dragged cell no longer
  // exists.
  isMousePressed_ = false;
  InputManager* input = inputManager.get();
  Cell* target = input ? input->GetTouchObject<Cell>() : nullptr;
  Cell* dragged = currentCell.get();
  if (!dragged) return;
  // A drop on nothing or on a locked cell undoes the drag, and the character, idled by Press,
  // starts walking again.
  if (!target || target->isLock) {
    dragged->PlaceToOriginal();
    if (Charactor* hero = charactor.get()) hero->StartMove();
  } else if (Board* b = board.get()) {
    b->Swap(dragged, target);
  }
  // Read again through the reference instead of reusing dragged, so a currentCell emptied during
  // the swap is tolerated.
  if (Cell* still = currentCell.get()) still->NormalLight();
  currentCell.Reset();
  ClearHighlights();
}

void Level::ClearHighlights() {
  if (Board* b = board.get())
    for (auto& c : b->cells)
      if (Cell* cell = c.get()) cell->NormalightEffect();
}

// ---------------------------------------------------------------------------------------------
// Placement

template <class Distance>
Cell* Level::NearestCell(Distance distance, const Cell* excluding) const {
  // Linear scan in board order. For distances 3, 1, 1 the second cell wins, because the third is
  // not strictly smaller.
  Board* b = board.get();
  if (!b) return nullptr;
  Cell* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (auto& ref : b->cells) {
    Cell* c = ref.get();
    if (!c || c == excluding) continue;
    float d = distance(*c);
    // The test on best accepts the first candidate whatever its distance, so a board with a usable
    // cell gives a result.
    if (!best || d < bestDistance) {  // ties keep the earlier cell
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

Cell* Level::NearestCellToCharactor(const Cell* excluding) const {
  return NearestCell([](const Cell& c) { return c.Distance(); }, excluding);
}

void Level::PlaceObjToCell(GameObject* obj) {
  if (!obj) return;
  Cell* best = NearestCell([obj](const Cell& c) { return c.DistanceToObj(obj); });
  // An object already in its nearest cell keeps its place among the siblings.
  if (!best || obj->transform()->parent() == best->transform()) return;
  obj->transform()->SetParent(best->transform(), true);
  obj->transform()->SetAsLastSibling();
}

// With false, the character joins currentCell if that is its nearest cell. With true, currentCell
// is left out of the search and the character joins the nearest other cell, unless it is already a
// child of currentCell and should stay there. A character on its balloon is left alone.
void Level::CheckAndPlaceCharactorToCell(bool ignoreCurrentCell) {
  Charactor* hero = charactor.get();
  if (!hero || hero->_balloonConected) return;
  Cell* current = currentCell.get();
  Cell* nearest = NearestCellToCharactor(ignoreCurrentCell ? current : nullptr);
  if (!nearest) return;
  Transform* heroParent = hero->transform()->parent();
  const bool ridesCurrent = current && heroParent == current->transform();
  if ((ignoreCurrentCell && nearest != current && !ridesCurrent) || (!ignoreCurrentCell && nearest == current)) {
    hero->transform()->SetParent(nearest->transform(), true);
    hero->ResetOrderWhenPlace();
  }
}

// One unit below the cell nearest to the character: a cell at (2, 3, 0) gives (2, 2, 0). Without a
// cell the result is a default vector.
Vector3 Level::GetWinLoseCell() const {
  Cell* c = NearestCellToCharactor();
  if (!c) return {};
  Vector3 p = c->transform()->position();
  return {p.x, p.y - 1, p.z};
}

bool Level::CollectAllItem() const {
  // Empty references are skipped, so a level with no items counts as fully collected.
  for (auto& item : collectItems)
    if (CollectItem* i = item.get(); i && !i->Collected()) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Hints

void Level::ShowHint() {
  // Does nothing while a hint is up or once the last step is done, when currentHintStep_ equals
  // the number of hints.
  if (hintShowed || currentHintStep_ >= int(hints.size())) return;
  if (!hints[size_t(currentHintStep_)]) return;
  hintShowed = true;
  ShowStep(currentHintStep_);
}

void Level::ShowStep(int index) {
  Hint* step = hints[size_t(index)].get();
  if (!step) return;
  step->gameObject()->SetActive(true);
  step->Show();
  // Remembered so that HideStep writes one hide record for this show record.
  stepOnScreen_ = index;
  Trace::Emit("hint", {{"step", index}, {"action", "show"}});
}

// Hide is called even on a step that is not showing; the trace record is written just for the step
// on screen.
void Level::HideStep(int index) {
  if (Hint* step = hints[size_t(index)].get()) step->Hide();
  if (stepOnScreen_ != index) return;
  stepOnScreen_ = -1;
  Trace::Emit("hint", {{"step", index}, {"action", "hide"}});
}

// currentHintStep_ is kept, so the next ShowHint resumes at the step reached.
void Level::HideHint() {
  hintShowed = false;
  for (int i = 0; i < int(hints.size()); ++i) HideStep(i);
}

// A swap that starts from a cell other than the current step's originalCell takes the hint away.
void Level::CheckHideHint(const Cell* swapOriginalCell) {
  if (!hintShowed || currentHintStep_ >= int(hints.size())) return;
  Hint* step = hints[size_t(currentHintStep_)].get();
  if (step && step->originalCell.get() != swapOriginalCell) HideHint();
}

void Level::NextHintStep(const ItemBase* item) {
  if (!hintShowed || currentHintStep_ >= int(hints.size())) return;
  Hint* active = hints[size_t(currentHintStep_)].get();
  if (!active) return;
  const int index = currentHintStep_;
  // A step without an itemCollect advances on a call without an item. Other combinations go
  // through CheckPass below.
  if (!item && !active->itemCollect) {
    ++currentHintStep_;
    if (currentHintStep_ < int(hints.size())) {
      HideStep(index);
      ShowStep(currentHintStep_);
    } else {
      HideHint();
    }
    return;
  }
  // Hidden before the check, so the step leaves the screen whether or not the item passes.
  HideStep(index);
  if (!active->CheckPass(item)) return;
  // With three hints, passing step 2 makes the index 3, which ends the sequence through HideHint.
  ++currentHintStep_;
  if (currentHintStep_ < int(hints.size())) {
    ShowStep(currentHintStep_);
  } else {
    HideHint();
  }
}

// ---------------------------------------------------------------------------------------------
// Outcome

void Level::Win(Callback<> callback) {
  // A repeated call is dropped together with its callback.
  if (isWin) return;
  // Must be set before RunPoseWinLose, which reads it to choose the winning poses.
  isWin = true;
  Trace::Emit("outcome", {{"result", "win"}, {"id", LevelId()}});
  if (LevelSound* s = levelSound.get()) s->PlayWinSound();
  ShowHideTalkObj(false);
  RunPoseWinLose();
  Utility::Delay(this, [callback] {
    if (callback) callback();
  }, 1.5f);
}

void Level::Lose(Callback<> callback, bool byDefault) {
  if (isLose) return;
  isLose = true;
  Trace::Emit("outcome", {{"result", "lose"}, {"id", LevelId()}, {"byDefault", byDefault}});
  ShowHideTalkObj(false);
  if (byDefault) RunPoseWinLose();
  if (Charactor* hero = charactor.get()) hero->Idle(false);
  // Update stops handling input once isLose is set, so Release will not come for a drag in
  // progress; the cell is put back here instead.
  if (Cell* dragged = currentCell.get()) {
    dragged->NormalLight();
    dragged->PlaceToOriginal();
    currentCell.Reset();
    isMousePressed_ = false;
    ClearHighlights();  // the drop target under the finger too
  }
  Utility::Delay(this, [callback] {
    if (callback) callback();
  }, 1.0f);
}

// Stops the character's movement, then plays the win lists if isWin is set and the lose lists
// otherwise.
void Level::RunPoseWinLose() {
  if (Charactor* hero = charactor.get()) hero->isMove = false;
  auto run = [](const std::vector<Ref<PoseAnimWinLose>>& poses, bool show) {
    for (auto& p : poses)
      if (PoseAnimWinLose* pose = p.get()) pose->RunPose(show);
  };
  if (isWin) {
    run(showWins, true);
    run(offWins, false);
  } else {
    run(showLoses, true);
    run(offLoses, false);
  }
}

void Level::PlayWinSound() {
  if (LevelSound* s = levelSound.get()) s->PlayWinSound();
}

void Level::OnSkipLevel() {
  for (auto& o : showSkip) SetActive(o, true);
  for (auto& o : offSkip) SetActive(o, false);
}

namespace {
// Waits a frame, then leaves the bubble's entrance to a deferred step on the level: stopping the
// routine later does not cancel the entrance.
Routine ShowTalkAfterAFrame(Level* level) {
  // The level may be destroyed during the wait, so it is held by reference and looked up again
  // after each pause.
  Ref<Level> ref(level);
  co_await NextFrame();
  Level* l = ref.get();
  if (!l) co_return;
  Utility::Delay(l, [ref] {
    Level* lv = ref.get();
    GameObject* talk = lv ? lv->talkObj.get() : nullptr;
    if (!talk) return;
    talk->SetActive(true);
    // Zeroed before the tween so the bubble grows from nothing; it reaches full size about a
    // second after the request.
    talk->transform()->SetLocalScale({0, 0, 0});
    DOScale(talk->transform(), 1.0f, 0.5f);
  }, 0.5f);
}
}  // namespace

void Level::ShowHideTalkObj(bool show) {
  // Dropping a routine that is still waiting keeps two quick requests from both scheduling an
  // entrance.
  if (coShowHideTalkObj) {
    StopRoutine(coShowHideTalkObj);
    coShowHideTalkObj = {};
  }
  if (!show || hideTalkObj_) {
    SetActive(talkObj, false);
    return;
  }
  coShowHideTalkObj = StartRoutine(ShowTalkAfterAFrame(this));
}

// Takes the bubble away for two seconds, then asks for it again unless the level has been decided
// meanwhile.
void Level::ShowHideTalkObjAttackTrap() {
  ShowHideTalkObj(false);
  Utility::Delay(this, [this] {
    if (!isWin && !isLose) ShowHideTalkObj(true);
  }, 2.0f);
}

}  // namespace tickle
