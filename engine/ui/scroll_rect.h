// ScrollRect: a scroll view's data: the content rectangle that moves inside a viewport, which
// axes scroll, and the normalized position (0 = left/bottom edge of the content in view,
// 1 = right/top edge). Dragging and inertia are not modelled; positions change only when set.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/io/registered.h"
#include "engine/ui/rect_transform.h"

namespace tickle {

class ScrollRect : public Component {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  /// The rectangle that scrolls; usually a child of the viewport. Held weakly.
  RectTransform* content() const { return content_.get(); }
  void SetContent(RectTransform* r) { content_ = r; }
  /// The visible window; null means this object's own RectTransform.
  RectTransform* viewport() const { return viewport_.get(); }
  void SetViewport(RectTransform* r) { viewport_ = r; }
  /// The viewport in use: viewport(), else the RectTransform on this object.
  RectTransform* viewRect() const;

  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool on) { horizontal_ = on; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool on) { vertical_ = on; }
  MovementType movementType() const { return movementType_; }
  void SetMovementType(MovementType t) { movementType_ = t; }

  /// Where the view sits over the content on each axis, from the rectangles' current bounds
  /// (in the viewport's local space). An axis whose content is no larger than the view reads
  /// 1 if the content starts below/left of the view's edge, else 0. (0, 0) without content.
  Vector2 normalizedPosition() const;
  /// Moves the content's anchoredPosition so normalizedPosition reads `p` (on an axis where
  /// content and view are the same size their minimum edges are aligned). Values are not clamped.
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);

  const char* TypeName() const override { return "ScrollRect"; }

 private:
  TICKLE_REGISTERED(ScrollRect);
  // Bounds of content and view in the view's local space: min corner and size per axis.
  bool Bounds(Rect* content, Rect* view) const;
  void SetAxis(int axis, float value);

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  MovementType movementType_ = MovementType::Elastic;
};

}  // namespace tickle
