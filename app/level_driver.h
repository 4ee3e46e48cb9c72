// Drives a loaded level the way a player does: the screen centre of a cell, and a drag of one
// cell onto another (press, move over 0.2 s, release, each on its own frames).
#pragma once

#include <optional>

#include "engine/core/math.h"

namespace tickle {

class Cell;
class Level;
class World;

/// The loaded level, or null.
Level* LoadedLevel();
/// Cell `index` of the loaded level's board, or null.
Cell* BoardCell(int index);
/// Where the main camera shows the centre of `cell`, in screen pixels; empty without a camera.
std::optional<Vector2> CellScreenCentre(const Cell& cell);
/// Presses on `from`, moves to `to` over 0.2 s and releases. False when there is no camera.
bool DragCell(World& world, const Cell& from, const Cell& to);

}  // namespace tickle
