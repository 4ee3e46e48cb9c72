// RectTransformUtility: conversions between screen points and points on UI rectangles. Pass a
// null camera for overlay canvases (their world units are screen pixels) and the canvas's
// camera for screen-space camera and world-space canvases.
#pragma once

#include "engine/core/math.h"

namespace tickle {

class Camera;
class RectTransform;

class RectTransformUtility {
 public:
  /// The ray a screen point casts: with a null camera it starts at (x, y, -100) and points
  /// along +z.
  static Ray ScreenPointToRay(const Camera* cam, Vector2 screenPoint);
  /// Where the screen point's ray meets the rectangle's plane, in world space. False (and `out`
  /// untouched) when the ray is parallel to the plane or the plane is behind the ray.
  static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                 const Camera* cam, Vector3* out);
  /// The same point in the rectangle's local space (origin at its pivot), x and y only.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                 const Camera* cam, Vector2* out);
  /// Whether the screen point falls inside the rectangle (left and bottom edges included).
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                           const Camera* cam);
  /// Screen point of a world position: the camera's projection, or (x, y) for a null camera.
  static Vector2 WorldToScreenPoint(const Camera* cam, const Vector3& worldPoint);
};

}  // namespace tickle
