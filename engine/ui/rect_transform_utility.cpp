// Screen point to rectangle conversions: a ray against the rectangle's plane.
#include "engine/ui/rect_transform_utility.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/view/camera.h"
#include "engine/ui/rect_transform.h"

namespace tickle {

// Maps screen points onto a rectangle by meeting a ray with its plane, and maps world points back
// to the screen. The tests build on each other: containment needs the local point, which needs the
// world point, which needs the ray, and a miss at the plane returns false through all of them. No
// state is kept between calls.
Ray RectTransformUtility::ScreenPointToRay(const Camera* cam, Vector2 screenPoint) {
  if (cam) return cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
  Ray ray;
  ray.origin = {screenPoint.x, screenPoint.y, -100.0f};
  ray.direction = Vector3::Forward();
  return ray;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                              Vector2 screenPoint,
                                                              const Camera* cam, Vector3* out) {
  if (!rect.gameObject()) return false;
  const Transform* t = rect.gameObject()->transform();
  Ray ray = ScreenPointToRay(cam, screenPoint);
  // The sign of the normal does not matter, since it cancels in the division below.
  Vector3 normal = t->rotation() * Vector3::Back();
  Vector3 point = t->position();
  float denom = Vector3::Dot(ray.direction, normal);
  // A ray running along the plane would divide by nearly zero and give a huge or infinite
  // distance.
  if (std::fabs(denom) < 1e-6f) return false;
  // For an unrotated rectangle at z 0 and a null camera, the ray starts at z -100: -100 / -1 gives
  // a distance of 100.
  float distance = Vector3::Dot(point - ray.origin, normal) / denom;
  if (distance < 0) return false;
  if (out) *out = ray.GetPoint(distance);
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                              Vector2 screenPoint,
                                                              const Camera* cam, Vector2* out) {
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, &world)) return false;
  Vector3 local = rect.gameObject()->transform()->InverseTransformPoint(world);
  if (out) *out = {local.x, local.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect,
                                                        Vector2 screenPoint, const Camera* cam) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, &local)) return false;
  // Both the local point and rect() are measured from the pivot, so they compare directly.
  return rect.rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, const Vector3& worldPoint) {
  if (!cam) return {worldPoint.x, worldPoint.y};
  Vector3 s = cam->WorldToScreenPoint(worldPoint);
  return {s.x, s.y};
}

}  // namespace tickle
