// Board: the cells of a level, in the order that breaks every tie between equally near cells.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace tickle {

class Cell;
class Transform;

class Board : public Component {
 public:
  std::vector<Ref<Cell>> cells;

  /// The two cells trade places with everything in them.
  void Swap(Cell* original, Cell* target);
  /// True when `cell` lies in the bottom row (within 0.1 of the lowest cell).
  bool IsFloorCell(const Cell* cell) const;
  /// The cell nearest to the current level's character; the argument is not consulted.
  Transform* GetWinLoseCell(Transform* charactorTrans) const;
};

}  // namespace tickle
