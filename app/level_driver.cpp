/*
 * Drives the game as a player would, for runs without a window: it opens levels, sends pointer
 * input and steps the world frame by frame until something has happened. The input helpers advance
 * the world themselves, so game time passes during each gesture. Lookups return null or an empty
 * value when the level, board or camera is not there.
 */
#include "app/level_driver.h"

#include "engine/core/world.h"
#include "engine/io/preferences.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_scroller.h"
#include "engine/ui/ui_raycaster.h"
#include "engine/view/camera.h"
#include "game/core/game_controller.h"
#include "game/level/board.h"
#include "game/level/cell.h"
#include "game/level/hint.h"
#include "game/level/item_base.h"
#include "game/level/level.h"
#include "game/objects/traps.h"
#include "game/ui/list_level.h"
#include "game/ui/ui_controller.h"

namespace tickle {

AppOptions LevelRun::Options(const std::filesystem::path& assets, const std::filesystem::path& dataDir) {
  AppOptions o;
  o.assets = assets;
  o.dataDir = dataDir;
  o.temporaryDataDir = dataDir.empty();
  o.headless = true;
  return o;
}

Level* LevelRun::Load(int n) {
  if (!app.ok()) return nullptr;  // another run holds the data directory
  // Stored once the preferences are open but before Start, so the scene's start-up already finds
  // the 0.
  Preferences::Main().SetInt("FirstOpenKey", 0);
  if (!app.Start()) return nullptr;
  // Start only loads the scene; its start-up runs in this frame, and OpenLevel gives up without a
  // GameController instance.
  app.world().Frame();
  return OpenLevel(n);
}

Level* OpenLevel(int n) {
  GameController* gc = GameController::instance;
  if (!gc) return nullptr;
  UIController* ui = UIController::instance;
  if (ui) {
    // Whatever screen is up gives way to the level, as after a pick in the level list.
    ui->HideMainMenu();
    if (ListLevel* list = ui->listLevel.get(); list && list->showing) list->OnClose();
    if (ui->gamePlay && ui->currentState != UIController::State::Play) ui->gamePlay->OnOpen();
  }
  gc->LoadLevel(n);
  return GameController::CurrentLevel();
}

bool RunFramesUntil(World& world, double seconds, const std::function<bool()>& done) {
  // Rounds to the nearest frame at 60 per second: 0.29 s is 17.4, plus 0.5 gives 17.9, cut to 17.
  const int64_t frames = int64_t(seconds * 60.0 + 0.5);
  for (int64_t i = 0; i < frames; ++i) {
    if (done()) return true;
    world.Frame();
  }
  // Looks once more, since the last frame may have brought the result; with zero seconds this is
  // the only check.
  return done();
}

Cell* BoardCell(int index) {
  Level* level = GameController::CurrentLevel();
  Board* board = level ? level->board.get() : nullptr;
  if (!board || index < 0 || size_t(index) >= board->cells.size()) return nullptr;
  return board->cells[size_t(index)].get();
}

std::optional<Vector2> CellScreenCentre(const Cell& cell) {
  Camera* cam = Camera::main();
  if (!cam) return std::nullopt;
  Vector3 p = cam->WorldToScreenPoint(cell.transform()->position());
  return Vector2{p.x, p.y};
}

// Both cells must be more than 2.5 away, and neither may be the nearest one. With no nearest cell,
// the distances alone decide.
bool CharactorClearOf(const Level& level, const Cell& a, const Cell& b) {
  const Cell* in = level.NearestCellToCharactor();
  return in != &a && in != &b && a.Distance() > 2.5f && b.Distance() > 2.5f;
}

// Hints with an original or target cell are never events and give false. For the others, a missing
// item counts as done, just like a collected one.
bool HintEventDone(const Level& level, size_t step) {
  if (step >= level.hints.size()) return false;
  const Hint* hint = level.hints[step].get();
  if (!hint || hint->originalCell || hint->targetCell) return false;
  const ItemBase* item = hint->itemCollect.get();
  if (!item || item->Collected()) return true;
  // A switch never counts as collected: it has fired once its collider is off.
  if (const auto* trigger = dynamic_cast<const TrapSwitch*>(item))
    if (const Collider* used = trigger->_collider.get(); used && !used->enabled()) return true;
  // Otherwise the level's own progress decides: step 2 is done once the current hint step is 3 or
  // more.
  return level.hintShowed && level.CurrentHintStep() > int(step);
}

bool DragCell(World& world, const Cell& from, const Cell& to) {
  auto a = CellScreenCentre(from);
  auto b = CellScreenCentre(to);
  // Both points are worked out before the press, so a failure leaves no pointer held down.
  if (!a || !b) return false;
  PointerInput& in = world.input();
  in.Press(*a);
  world.Frame();
  constexpr int kMoveFrames = 12;  // 0.2 s at 60 frames per second
  for (int i = 1; i <= kMoveFrames; ++i) {
    // Runs from 1/12 to 1, so the last move lands on the target before the release. With the press
    // and release frames, a drag takes 14 frames.
    float t = float(i) / kMoveFrames;
    in.Move({a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t});
    world.Frame();
  }
  in.Release(*b);
  world.Frame();
  return true;
}

Button* FindButton(World& world, const std::string& name) {
  Button* found = nullptr;
  for (Button* b : world.FindObjectsOfType<Button>()) {
    if (b->gameObject()->name() != name) continue;
    // An interactable button replaces whatever was found before, so the last interactable one of
    // that name wins; without any, the last of that name is returned.
    if (b->IsInteractable() || !found || !found->IsInteractable()) found = b;
  }
  return found;
}

// Press and release get a frame each, so the world sees the pointer down before it goes up.
void TapAt(World& world, Vector2 point) {
  world.input().Press(point);
  world.Frame();
  world.input().Release(point);
  world.Frame();
}

RecyclingScroller* ActiveScroller(World& world) {
  auto all = world.FindObjectsOfType<RecyclingScroller>();
  return all.empty() ? nullptr : all.back();
}

void DragScroller(World& world, RecyclingScroller& scroller, float dy) {
  RectTransform* rect = scroller.gameObject()->GetComponent<RectTransform>();
  if (!rect) return;
  const Vector2 from = UiRaycaster::ScreenPointOf(*rect);
  constexpr int kSteps = 12;  // 0.2 s of frames
  world.input().Press(from);
  world.Frame();
  for (int i = 1; i <= kSteps; ++i) {
    // Each position is computed from the starting point, so rounding does not add up over the
    // steps.
    world.input().Move({from.x, from.y + dy * float(i) / kSteps});
    world.Frame();
  }
  world.input().Release({from.x, from.y + dy});
  world.Frame();
}

}  // namespace tickle
