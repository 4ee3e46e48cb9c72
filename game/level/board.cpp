/*
 * Exchanges two cells of a level and answers position questions about its cells. Swap works in a
 * fixed order: the level checks the character first, the cells move, the level and character are
 * told, and listeners of OnSwap come last, when the new places are recorded. The level comes from
 * GameController, and without one the cells still trade places.
 */
#include "game/level/board.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/io/registry.h"
#include "game/audio/sound_manager.h"
#include "game/core/event_dispacher.h"
#include "game/core/game_controller.h"
#include "game/level/cell.h"
#include "game/level/charactor.h"
#include "game/level/level.h"

namespace tickle {

TICKLE_COMPONENT(Board) { r.Field("cells", &Board::cells); }

namespace {
bool Contains(const std::vector<Ref<Cell>>& cells, const Cell* c) {
  for (auto& r : cells)
    if (r.get() == c) return true;
  return false;
}
}  // namespace

void Board::Swap(Cell* original, Cell* target) {
  if (!Contains(cells, original) && !Contains(cells, target)) {
    Log::Info("Nothing cell in board ?");
    return;
  }
  if (!original || !target) return;  // one side missing: nothing to trade
  Level* level = GameController::CurrentLevel();
  if (level) level->CheckAndPlaceCharactorToCell(true);

  // Both home positions are read before either cell moves. They come from originalPos rather than
  // the transform, so a cell standing away from its place still sends its partner to the right
  // spot.
  const Vector3 originalAt = original->originalPos;
  const Vector3 targetAt = target->originalPos;
  original->transform()->SetPosition(targetAt);
  target->transform()->SetPosition(originalAt);
  original->originalPos = original->transform()->position();
  target->originalPos = target->transform()->position();

  if (SoundManager* sound = SoundManager::instance) sound->PlayAudioClip(sound->tapToCell);
  if (level) {
    level->SetSwaped(true);
    if (Charactor* hero = level->charactor.get()) {
      hero->OnCellsSwapped(original, target);
      hero->StartMove();
    }
    level->CheckHideHint(original);
    level->NextHintStep(nullptr);
  }
  EventDispacher<>::Dispatch(EventName::OnSwap);
}

bool Board::IsFloorCell(const Cell* cell) const {
  const Cell* bottom = nullptr;
  for (auto& r : cells) {
    const Cell* c = r.get();
    if (c && (!bottom || c->transform()->position().y < bottom->transform()->position().y)) bottom = c;
  }
  if (!bottom || !cell) return false;
  // With the lowest cell at y -3, a cell at -2.9 counts and one at -2.8 does not; 1e-5 absorbs
  // float rounding at the limit.
  return std::fabs(cell->transform()->position().y - bottom->transform()->position().y) <= 0.1f + 1e-5f;
}

Transform* Board::GetWinLoseCell(Transform* /*charactorTrans*/) const {
  Level* level = GameController::CurrentLevel();
  Cell* c = level ? level->NearestCellToCharactor() : nullptr;
  return c ? c->transform() : nullptr;
}

}  // namespace tickle
