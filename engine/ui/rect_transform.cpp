// Layout of a RectTransform inside its parent's rectangle and the corners derived from it.
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace tickle {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) {
  return {a.x * b.x, a.y * b.y};
}
}  // namespace

RectTransform* RectTransform::parentRect() const {
  GameObject* parent = gameObject() ? gameObject()->parent() : nullptr;
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::rect() const {
  Vector2 parentSize{};
  if (RectTransform* p = parentRect()) {
    Rect pr = p->rect();
    parentSize = {pr.width, pr.height};
  }
  return RectForParentSize(parentSize);
}

Rect RectTransform::RectForParentSize(Vector2 parentSize) const {
  Vector2 size = Mul(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// The point of the parent rectangle that anchoredPosition is measured from: between the two
// anchors, weighted by the pivot, so a stretched element keeps its pivot where its rect puts it.
Vector2 RectTransform::AnchorReference() const {
  RectTransform* p = parentRect();
  if (!p) return {};
  Rect pr = p->rect();
  Vector2 a = anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_);
  return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

Vector2 RectTransform::anchoredPosition() const {
  if (!gameObject()) return anchoredPosition_;
  const Vector3& local = gameObject()->transform()->localPosition();
  if (canvasDriven_ || !parentRect()) return {local.x, local.y};
  if (!hasDriven_) return anchoredPosition_;
  return anchoredPosition_ + (Vector2{local.x, local.y} - driven_);
}

// Someone moved the Transform since we last placed it (a tween, game code): keep that move as
// part of anchoredPosition so the next layout does not undo it.
void RectTransform::FoldTransformDrift() {
  if (!hasDriven_ || canvasDriven_ || !gameObject()) return;
  const Vector3& local = gameObject()->transform()->localPosition();
  anchoredPosition_ += Vector2{local.x, local.y} - driven_;
  driven_ = {local.x, local.y};
}

// Without a parent rectangle the anchor reference is the parent's origin, so anchoredPosition
// and the Transform's local x, y are the same value: the Transform keeps it (a world-space
// canvas placed by its template stays where it was put).
void RectTransform::PlaceSelf() {
  if (!gameObject() || canvasDriven_) return;
  Transform* t = gameObject()->transform();
  Vector3 local = t->localPosition();
  if (!parentRect()) {
    anchoredPosition_ = {local.x, local.y};
    hasDriven_ = false;
    return;
  }
  FoldTransformDrift();
  Vector2 xy = AnchorReference() + anchoredPosition_;
  if (local.x != xy.x || local.y != xy.y) t->SetLocalPosition({xy.x, xy.y, local.z});
  driven_ = xy;
  hasDriven_ = true;
}

void RectTransform::Refresh() {
  PlaceSelf();
  if (!gameObject()) return;
  for (auto& child : gameObject()->children())
    if (RectTransform* r = child->GetComponent<RectTransform>()) r->Refresh();
}

void RectTransform::SetAnchorMin(Vector2 v) {
  FoldTransformDrift();
  anchorMin_ = v;
  Refresh();
}

void RectTransform::SetAnchorMax(Vector2 v) {
  FoldTransformDrift();
  anchorMax_ = v;
  Refresh();
}

void RectTransform::SetPivot(Vector2 v) {
  FoldTransformDrift();
  pivot_ = v;
  Refresh();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  anchoredPosition_ = v;
  hasDriven_ = false;  // the new value replaces any drift of the Transform
  if (gameObject() && !canvasDriven_ && !parentRect()) {
    Transform* t = gameObject()->transform();
    t->SetLocalPosition({v.x, v.y, t->localPosition().z});
  }
  PlaceSelf();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  FoldTransformDrift();
  sizeDelta_ = v;
  Refresh();
}

Vector2 RectTransform::offsetMin() const {
  return anchoredPosition() - Mul(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
  return anchoredPosition() + Mul(sizeDelta_, Vector2::One() - pivot_);
}

void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 delta = v - offsetMin();
  Vector2 position = anchoredPosition() + Mul(delta, Vector2::One() - pivot_);
  sizeDelta_ -= delta;
  SetAnchoredPosition(position);
  Refresh();
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 delta = v - offsetMax();
  Vector2 position = anchoredPosition() + Mul(delta, pivot_);
  sizeDelta_ += delta;
  SetAnchoredPosition(position);
  Refresh();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Vector2 parentSize{};
  if (RectTransform* p = parentRect()) {
    Rect pr = p->rect();
    parentSize = {pr.width, pr.height};
  }
  Vector2 d = sizeDelta_;
  if (axis == Axis::Horizontal)
    d.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
  else
    d.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
  SetSizeDelta(d);
}

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
  Rect r = rect();
  corners[0] = {r.x, r.y, 0};
  corners[1] = {r.x, r.y + r.height, 0};
  corners[2] = {r.x + r.width, r.y + r.height, 0};
  corners[3] = {r.x + r.width, r.y, 0};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  GetLocalCorners(corners);
  if (!gameObject()) return;
  const Matrix4x4& m = gameObject()->transform()->localToWorldMatrix();
  for (int i = 0; i < 4; ++i) corners[i] = m.MultiplyPoint(corners[i]);
}

}  // namespace tickle
