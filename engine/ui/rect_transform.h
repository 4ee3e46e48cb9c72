// RectTransform: the rectangle of a UI element, laid out inside its parent's rectangle by anchors,
// pivot, anchored position and size delta. It sits next to the object's Transform and drives the
// transform's local x and y: each time a layout value is set, or the parent's rectangle changes
// (through Refresh), the local position becomes the anchor reference point plus anchoredPosition.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/io/registered.h"

namespace tickle {

class RectTransform : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  /// Anchors as fractions of the parent rectangle (0,0 = its bottom-left, 1,1 = its top-right).
  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  /// The point the rectangle is placed and scaled around, as a fraction of its own size.
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v);
  /// The pivot's offset from the anchor reference point, in parent-local units. Moving the
  /// Transform directly moves this by the same amount. Without a parent rectangle it is the
  /// Transform's local x, y (layout then never moves the Transform).
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 v);
  /// Size minus the size the anchors span in the parent (equals the size when anchors meet).
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v);
  /// Bottom-left and top-right corners relative to the corresponding anchors.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  /// Sets the size along one axis, keeping the anchors and the pivot point.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  /// The rectangle in this object's local space: its origin is the pivot.
  Rect rect() const;
  /// The rectangle this one would have inside a parent rectangle of `parentSize` (walks that
  /// know the parent's size already skip the lookup up the tree).
  Rect RectForParentSize(Vector2 parentSize) const;
  /// The four corners in local space: bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(Vector3 corners[4]) const;
  /// The four corners in world space, same order.
  void GetWorldCorners(Vector3 corners[4]) const;

  /// The RectTransform of the parent object, or null (then the parent rectangle is a zero-size
  /// rectangle at the parent's origin).
  RectTransform* parentRect() const;
  /// Re-places this object from its layout values and lays out every RectTransform below it
  /// (objects without a RectTransform end the walk). Inactive objects are laid out too.
  void Refresh();

  void Awake() override { Refresh(); }
  const char* TypeName() const override { return "RectTransform"; }

 private:
  friend class Canvas;
  TICKLE_REGISTERED(RectTransform);
  Vector2 AnchorReference() const;
  void FoldTransformDrift();
  void PlaceSelf();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{};
  Vector2 sizeDelta_{100, 100};
  Vector2 driven_{};           // the local x, y last written to the Transform
  bool hasDriven_ = false;     // whether driven_ is meaningful
  bool canvasDriven_ = false;  // a root canvas places this object itself
};

}  // namespace tickle
