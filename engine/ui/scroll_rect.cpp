// Normalized scroll position from the content and view bounds, and moving the content to one.
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace tickle {

// Converts between where the content lies and a 0 to 1 position per axis, working in the view's
// local space so that both rectangles compare directly. Reading and writing both start from
// Bounds, which fails without a content or a view; reads then give zero and writes do nothing.
// Nothing is cached, so each call sees the current transforms.
RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport_.get()) return v;
  return gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
}

bool ScrollRect::Bounds(Rect* content, Rect* view) const {
  RectTransform* c = content_.get();
  RectTransform* v = viewRect();
  if (!c || !v) return false;
  *view = v->rect();
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  const Transform* vt = v->gameObject()->transform();
  Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
  // Taking the extremes of all four corners gives the enclosing upright box even when the content
  // is rotated relative to the view.
  for (const Vector3& w : corners) {
    Vector3 p = vt->InverseTransformPoint(w);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  *content = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  return true;
}

Vector2 ScrollRect::normalizedPosition() const {
  Rect content, view;
  if (!Bounds(&content, &view)) return {};
  float out[2];
  const float cMin[2] = {content.x, content.y}, cSize[2] = {content.width, content.height};
  const float vMin[2] = {view.x, view.y}, vSize[2] = {view.width, view.height};
  for (int axis = 0; axis < 2; ++axis) {
    float hidden = cSize[axis] - vSize[axis];
    // Equal sizes leave nothing to divide by, so the result is just 0 or 1.
    if (std::fabs(hidden) < 1e-4f)
      out[axis] = vMin[axis] > cMin[axis] ? 1.0f : 0.0f;
    else
      out[axis] = (vMin[axis] - cMin[axis]) / hidden;
  }
  return {out[0], out[1]};
}

// Moves the content so that its minimum edge sits `value` of the hidden length below the view's
// minimum edge. The shift is measured in the view's space and applied in the content parent's.
void ScrollRect::SetAxis(int axis, float value) {
  Rect content, view;
  if (!Bounds(&content, &view)) return;
  const float cMin = axis == 0 ? content.x : content.y;
  const float vMin = axis == 0 ? view.x : view.y;
  const float hidden = axis == 0 ? content.width - view.width : content.height - view.height;
  // With a view from 0 to 100, content from -50 to 250 and value 0.75, hidden is 200 and shift is
  // -150 + 50 = -100.
  float shift = (vMin - value * hidden) - cMin;
  if (std::fabs(shift) < 1e-6f) return;
  RectTransform* c = content_.get();
  const Transform* vt = viewRect()->gameObject()->transform();
  // Subtracting the transformed origin cancels the view's translation, leaving a pure offset.
  Vector3 worldShift = vt->TransformPoint(axis == 0 ? Vector3{shift, 0, 0} : Vector3{0, shift, 0}) -
                       vt->TransformPoint(Vector3::Zero());
  Vector2 localShift{worldShift.x, worldShift.y};
  if (const Transform* cp = c->gameObject()->transform()->parent()) {
    // Adding the parent's position lets the inverse transform remove it again, so only rotation
    // and scale affect the offset.
    Vector3 l = cp->InverseTransformPoint(cp->position() + worldShift);
    localShift = {l.x, l.y};
  }
  c->SetAnchoredPosition(c->anchoredPosition() + localShift);
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  SetAxis(0, p.x);
  SetAxis(1, p.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
  SetAxis(0, x);
}
void ScrollRect::SetVerticalNormalizedPosition(float y) {
  SetAxis(1, y);
}

}  // namespace tickle
