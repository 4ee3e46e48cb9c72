// Letterboxing: the part of a render target that shows the game when the target's shape lies
// outside the shapes the game is laid out for. The game is drawn in a centred rectangle of the
// nearest allowed shape, with bars left and right (too wide) or top and bottom (too tall).
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace tickle {

/// Allowed shapes as width : height ratios of whole numbers, narrowest to widest. A limit of
/// 0 : 0 is no limit on that side; the default range allows every shape.
struct AspectRange {
  int narrowWidth = 0, narrowHeight = 0;
  int wideWidth = 0, wideHeight = 0;
};

/// A rectangle of target pixels: x from the left edge, top from the top edge (SDL's y down).
struct Viewport {
  int x = 0, top = 0, width = 0, height = 0;

  bool operator==(const Viewport&) const = default;
  /// Whether a target pixel position (y down) lies inside.
  bool Contains(float px, float py) const {
    return px >= float(x) && px < float(x + width) && py >= float(top) && py < float(top + height);
  }
  /// A target pixel position (y down) as a screen point of the game: pixels of the viewport with
  /// the origin at its bottom left. Points on the bars fall outside 0..width x 0..height.
  Vector2 ToScreen(float px, float py) const {
    return {px - float(x), float(height) - 1 - (py - float(top))};
  }
};

/// The centred viewport of a width x height target: the whole target when its shape is inside
/// `range` (limits included), else the largest rectangle of the nearest limit's shape (rounded to
/// whole pixels, at least 1 x 1). A target below 1 x 1 gives an empty viewport.
Viewport FitAspect(int width, int height, const AspectRange& range);

}  // namespace tickle
