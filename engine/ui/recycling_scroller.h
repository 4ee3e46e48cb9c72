// RecyclingScroller: a vertical list view that keeps only the cells in view (plus the one coming
// in) as objects. A delegate tells it how many cells there are, how tall each is and which view
// shows a cell; views leaving the viewport are parked inactive and handed out again for the same
// template, so a warm list scrolls without creating or allocating anything.
//
// Geometry (canvas units): the scroller's own RectTransform is the viewport; the content starts
// `paddingTop` below its top, cells follow each other `spacing` apart, and `paddingBottom` ends
// it. The scroll position is how far the content has moved up: 0 shows the top, ScrollSize()
// (content height minus viewport height, at least 0) shows the bottom.
//
// Feel: a drag moves the content with the finger (rubber-banded past the ends), a release keeps
// its speed and slows down (`decelerationRate` of the speed left after a second), a list pulled
// past an end springs back in about `elasticity` seconds, and the mouse wheel moves it by
// `scrollSensitivity` per notch within the ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/io/asset.h"
#include "engine/io/registered.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_event.h"

namespace tickle {

class RecyclingScroller;
class RectTransform;
class Template;

/// The base of every cell view. Views made from the same template share a cell identifier (the
/// template's path) and are recycled among themselves; a parked view stays, inactive, under the
/// content.
class ScrollerCellView : public Component {
 public:
  std::string cellIdentifier;
  /// The data index shown, and the cell index (the same for a list that does not loop).
  int dataIndex = 0;
  int cellIndex = 0;
  /// Whether the view is in use (false while parked).
  bool active = false;
  /// Asks the view to redraw its data (RefreshActiveCellViews).
  virtual void RefreshCellView() {}
  const char* TypeName() const override { return "ScrollerCellView"; }

 private:
  TICKLE_REGISTERED(ScrollerCellView);
};

/// What the list shows. The scroller calls it only from its own operations and frame.
class RecyclingScrollerDelegate {
 public:
  virtual ~RecyclingScrollerDelegate() = default;
  virtual int GetNumberOfCells(RecyclingScroller& scroller) = 0;
  /// Height in canvas units of the cell at `dataIndex`.
  virtual float GetCellViewSize(RecyclingScroller& scroller, int dataIndex) = 0;
  /// The view for a cell: RecyclingScroller::GetCellView of a template, filled in.
  virtual ScrollerCellView* GetCellView(RecyclingScroller& scroller, int dataIndex, int cellIndex) = 0;
};

class RecyclingScroller : public Component, public DragHandler {
 public:
  enum class TweenType { immediate, linear, easeInOutQuad, easeOutCubic };
  enum class LoopJumpDirection { Closest, Up, Down };

  // ---- Serialized settings ----
  float spacing = 0;
  float paddingTop = 0;
  float paddingBottom = 0;
  /// Canvas units kept built above and below the viewport.
  float lookAheadBefore = 0;
  float lookAheadAfter = 0;
  bool inertia = true;
  /// Fraction of the speed left after one second of coasting.
  float decelerationRate = 0.135f;
  /// Seconds a list pulled past an end takes, roughly, to spring back.
  float elasticity = 0.1f;
  /// Canvas units per wheel notch.
  float scrollSensitivity = 120;

  /// The delegate must be a Component too; it is held weakly (a destroyed one shows nothing).
  void SetDelegate(RecyclingScrollerDelegate* d);
  RecyclingScrollerDelegate* delegate() const;

  /// Parks every shown view, asks the delegate for the count and sizes again and shows the list
  /// at `scrollPositionFactor` of its scroll size (0 = the top, 1 = the bottom).
  void ReloadData(float scrollPositionFactor = 0);
  /// Redraws the shown views (RefreshCellView) without asking for sizes.
  void RefreshActiveCellViews();
  /// A parked view made from `prefab`, or a new instance of it under the content. Null (after
  /// the template's error line) when it does not load or its root has no ScrollerCellView.
  ScrollerCellView* GetCellView(const Asset<Template>& prefab);

  /// Scrolls so that the point `cellOffset` of the cell (0 = its top, 1 = its bottom) lies at the
  /// point `scrollerOffset` of the viewport (0 = top, 1 = bottom), within the ends. `useSpacing`
  /// counts half the spacing on each side as part of an inner cell. Immediate or a time of 0
  /// moves at once; otherwise the position tweens over `tweenTime` seconds of real time and
  /// `jumpComplete` runs at the end (at once when already there). The list does not loop, so
  /// `loopDirection` changes nothing.
  void JumpToDataIndex(int dataIndex, float scrollerOffset = 0, float cellOffset = 0,
                       bool useSpacing = true, TweenType tweenType = TweenType::immediate,
                       float tweenTime = 0, std::function<void()> jumpComplete = {},
                       LoopJumpDirection loopDirection = LoopJumpDirection::Closest);

  float ScrollPosition() const { return position_; }
  /// Moves the content at once (not clamped: a position past an end springs back).
  void SetScrollPosition(float position);
  float ScrollSize() const;
  float ViewportSize() const;
  int NumberOfCells() const { return int(sizes_.size()); }
  /// Top of the cell at `dataIndex` in content units (0 at the content's top).
  float CellStart(int dataIndex) const;
  /// First and last data index at least partly inside the viewport; -1 when none.
  int StartVisibleIndex() const;
  int EndVisibleIndex() const;
  /// The views in use, top to bottom.
  const std::vector<Ref<ScrollerCellView>>& activeCellViews() const { return active_; }
  /// Views made so far (in use and parked).
  int CreatedCellViewCount() const { return created_; }
  float velocity() const { return velocity_; }
  bool IsDragging() const { return dragging_; }
  bool IsTweening() const { return tweening_; }
  /// Whether the list is still moving (dragged, coasting, springing back or tweening).
  bool IsMoving() const;

  /// Runs when a drag of the list begins.
  UiEvent& onBeginDrag() { return onBeginDrag_; }
  /// Runs at the end of every frame in which the scroll position changed (drag, coasting, spring,
  /// wheel, tween), and right after each immediate jump and each reload. One callable, called
  /// without copies, so a moving list allocates nothing.
  std::function<void(RecyclingScroller&)> scrollerScrolled;

  // DragHandler
  void OnBeginDrag(Vector2 screenPoint) override;
  void OnDrag(Vector2 screenPoint) override;
  void OnEndDrag(Vector2 screenPoint) override;
  void OnScroll(Vector2 notches) override;

  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;
  const char* TypeName() const override { return "RecyclingScroller"; }

 private:
  TICKLE_REGISTERED(RecyclingScroller);
  RectTransform* Viewport() const;
  void EnsureContainer();
  bool ScreenToViewport(Vector2 screenPoint, float* y) const;
  void Layout();  // content height and position
  void UpdateVisible();
  void Park(ScrollerCellView* view);
  void Place(ScrollerCellView* view, int index);
  int IndexAt(float contentY) const;
  void Move(float position);

  Ref<Component> delegateHost_;
  RecyclingScrollerDelegate* delegate_ = nullptr;
  Ref<RectTransform> container_;
  std::vector<float> sizes_;
  std::vector<float> ends_;  // content y of each cell's bottom
  std::vector<Ref<ScrollerCellView>> active_;
  std::vector<Ref<ScrollerCellView>> recycled_;
  std::vector<Ref<ScrollerCellView>> scratch_;
  int created_ = 0;
  int shownFirst_ = -1, shownLast_ = -1;
  float lastViewport_ = -1;

  float position_ = 0;
  float velocity_ = 0;
  bool dragging_ = false;
  float dragStartPosition_ = 0;
  float dragStartY_ = 0;
  float lastDragPosition_ = 0;
  float springVelocity_ = 0;
  bool moved_ = false;

  bool tweening_ = false;
  TweenType tweenType_ = TweenType::immediate;
  float tweenFrom_ = 0, tweenTo_ = 0, tweenTime_ = 0, tweenElapsed_ = 0;
  std::function<void()> jumpComplete_;

  UiEvent onBeginDrag_;
};

}  // namespace tickle
