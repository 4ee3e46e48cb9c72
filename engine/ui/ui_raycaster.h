// UiRaycaster: which UI element is under a screen point. Canvases are searched from the top
// (overlays above camera and world canvases, then higher sortingOrder, then later in the tree);
// inside a canvas later graphics in tree order are on top.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace tickle {

class Button;
class Canvas;
class Graphic;
class RectTransform;
class World;

/// One graphic under the point, with the button (on it or an ancestor) that would take the click.
struct UiHit {
  Graphic* graphic = nullptr;
  Button* button = nullptr;
  Canvas* canvas = nullptr;
  explicit operator bool() const { return graphic != nullptr; }
};

class UiRaycaster {
 public:
  /// The topmost hit graphic: active and enabled, raycastTarget on, not under a canvas group
  /// that stops raycasts, on an enabled canvas, containing the point. Empty if none.
  static UiHit HitTest(World& world, Vector2 screenPoint);
  /// Same, in the current world.
  static UiHit HitTest(Vector2 screenPoint);
  /// Every hit graphic under the point, topmost first.
  static std::vector<UiHit> RaycastAll(World& world, Vector2 screenPoint);

  /// Presses and releases at the point: the topmost hit's button is clicked if interactable.
  /// Returns the hit (whether or not a button took it).
  static UiHit Tap(World& world, Vector2 screenPoint);

  /// The pointer went down: the topmost hit's button, if interactable, is pressed and
  /// remembered for the world. Returns the hit.
  static UiHit PointerDown(World& world, Vector2 screenPoint);
  /// The pointer went up: the button pressed by PointerDown is released, and clicks if the
  /// topmost hit's button under the point is still that button. Returns whether it clicked.
  static bool PointerUp(World& world, Vector2 screenPoint);
  /// The button held since PointerDown, or null.
  static Button* PressedButtonOf(World& world);
  /// Forgets the held button without a click (the press became a drag).
  static void CancelPress(World& world);

  /// Screen point of the centre of a rectangle, using its canvas's event camera.
  static Vector2 ScreenPointOf(const RectTransform& rect);
};

}  // namespace tickle
