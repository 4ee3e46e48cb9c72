#include "app/level_driver.h"

#include "engine/core/world.h"
#include "engine/view/camera.h"
#include "game/core/game_controller.h"
#include "game/level/board.h"
#include "game/level/cell.h"
#include "game/level/level.h"
#include "game/ui/ui_controller.h"

namespace tickle {

Level* OpenLevel(int n) {
  GameController* gc = GameController::instance;
  if (!gc) return nullptr;
  UIController* ui = UIController::instance;
  if (ui && ui->gamePlay && ui->currentState != UIController::State::Play) ui->gamePlay->OnOpen();
  gc->LoadLevel(n);
  return GameController::CurrentLevel();
}

bool RunFramesUntil(World& world, double seconds, const std::function<bool()>& done) {
  const int64_t frames = int64_t(seconds * 60.0 + 0.5);
  for (int64_t i = 0; i < frames; ++i) {
    if (done()) return true;
    world.Frame();
  }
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

bool DragCell(World& world, const Cell& from, const Cell& to) {
  auto a = CellScreenCentre(from);
  auto b = CellScreenCentre(to);
  if (!a || !b) return false;
  PointerInput& in = world.input();
  in.Press(*a);
  world.Frame();
  constexpr int kMoveFrames = 12;  // 0.2 s at 60 frames per second
  for (int i = 1; i <= kMoveFrames; ++i) {
    float t = float(i) / kMoveFrames;
    in.Move({a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t});
    world.Frame();
  }
  in.Release(*b);
  world.Frame();
  return true;
}

}  // namespace tickle
