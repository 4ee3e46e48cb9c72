// The recycling list: layout of cell offsets, which cells are in view, parking and reuse of views,
// jumps, and the drag / coast / spring-back movement.
#include "engine/ui/recycling_scroller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/io/template.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace tickle {

// Shows a long vertical list while keeping views just for the cells in or near the viewport.
// ReloadData asks the delegate for the cell sizes and stores each cell's bottom edge in ends_.
// Move changes position_ and calls UpdateVisible, which looks up the range in ends_, parks views
// that left it and asks the delegate for the missing ones; GetCellView supplies parked or new
// views. Cells keep fixed places in the container, which slides by position_. Drags, the wheel,
// jumps and LateUpdate feed Move, and LateUpdate reports the movement through scrollerScrolled.
TICKLE_COMPONENT(ScrollerCellView) { r.Field("cellIdentifier", &ScrollerCellView::cellIdentifier); }

TICKLE_COMPONENT(RecyclingScroller) {
  r.Field("spacing", &RecyclingScroller::spacing);
  r.Field("paddingTop", &RecyclingScroller::paddingTop);
  r.Field("paddingBottom", &RecyclingScroller::paddingBottom);
  r.Field("lookAheadBefore", &RecyclingScroller::lookAheadBefore);
  r.Field("lookAheadAfter", &RecyclingScroller::lookAheadAfter);
  r.Field("inertia", &RecyclingScroller::inertia);
  r.Field("decelerationRate", &RecyclingScroller::decelerationRate);
  r.Field("elasticity", &RecyclingScroller::elasticity);
  r.Field("scrollSensitivity", &RecyclingScroller::scrollSensitivity);
}

namespace {

constexpr float kRestSpeed = 1.0f;  // canvas units a second below which coasting stops

// How far a list pulled `over` past an end moves: less and less the further it is pulled.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  float a = std::fabs(over);
  // With a view of 1000, a pull of 100 moves about 52 and a pull of 1000 about 355; the result
  // approaches the view size but does not reach it.
  return (1 - 1 / (a * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target` that takes about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps omega finite when the smoothing time is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  // A rational approximation of exp(-x), which stays between 0 and 1 for long frames, so the
  // spring does not blow up.
  const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True once the step has reached or crossed the target from either side; stopping there prevents
  // swinging back and forth.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}

float Eased(RecyclingScroller::TweenType type, float t) {
  switch (type) {
    case RecyclingScroller::TweenType::linear:
      return t;
    case RecyclingScroller::TweenType::easeInOutQuad:
      // The two halves meet at 0.5: t 0.25 gives 0.125 and t 0.75 gives 0.875.
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case RecyclingScroller::TweenType::easeOutCubic:
      return 1 - (1 - t) * (1 - t) * (1 - t);
    case RecyclingScroller::TweenType::immediate:
      break;
  }
  return 1;
}

}  // namespace

void RecyclingScroller::SetDelegate(RecyclingScrollerDelegate* d) {
  delegate_ = d;
  // The delegate pointer cannot tell when its object is gone, so a reference to the component
  // behind it is kept alongside and delegate() checks that first.
  delegateHost_ = d ? dynamic_cast<Component*>(d) : nullptr;
  if (d && !delegateHost_) {
    Log::Error("[ui] RecyclingScroller on \"" + gameObject()->name() + "\": the delegate is not a component; ignored");
    delegate_ = nullptr;
  }
}

RecyclingScrollerDelegate* RecyclingScroller::delegate() const {
  return delegateHost_.get() ? delegate_ : nullptr;
}

RectTransform* RecyclingScroller::Viewport() const { return gameObject()->GetComponent<RectTransform>(); }

float RecyclingScroller::ViewportSize() const {
  RectTransform* v = Viewport();
  return v ? v->rect().height : 0;
}

float RecyclingScroller::ScrollSize() const {
  const float content = ends_.empty() ? 0 : ends_.back() + paddingBottom;
  // Content shorter than the viewport has nothing to scroll: 300 in a viewport of 500 gives 0, not
  // -200.
  return std::max(0.0f, content - ViewportSize());
}

float RecyclingScroller::CellStart(int i) const {
  if (i < 0 || size_t(i) >= ends_.size()) return 0;
  return ends_[size_t(i)] - sizes_[size_t(i)];
}

void RecyclingScroller::Awake() { EnsureContainer(); }

void RecyclingScroller::EnsureContainer() {
  // Awake, ReloadData and GetCellView all call this, so whichever comes first creates the
  // container.
  if (container_) return;
  GameObject* box = world().CreateGameObject("Container", transform());
  auto* rect = box->AddComponent<RectTransform>();
  // Stretched across the top edge with the pivot at the top, so y 0 lines up both tops and a
  // positive y slides the content up.
  rect->SetAnchorMin({0, 1});
  rect->SetAnchorMax({1, 1});
  rect->SetPivot({0.5f, 1});
  rect->SetSizeDelta({0, 0});
  rect->SetAnchoredPosition({0, 0});
  container_ = rect;
}

void RecyclingScroller::OnDisable() {
  dragging_ = false;
  tweening_ = false;
  // The callback of an unfinished jump is dropped without being called.
  jumpComplete_ = nullptr;
  velocity_ = springVelocity_ = 0;
}

void RecyclingScroller::Layout() {
  if (RectTransform* c = container_.get()) {
    const float content = ends_.empty() ? 0 : ends_.back() + paddingBottom;
    // Setting the size lays out every RectTransform below again, so it is skipped when the height
    // has not changed.
    if (std::fabs(c->sizeDelta().y - content) > 1e-3f) c->SetSizeDelta({0, content});
    c->SetAnchoredPosition({0, position_});
  }
}

void RecyclingScroller::ReloadData(float scrollPositionFactor) {
  EnsureContainer();
  // Parked before anything is rebuilt, so UpdateVisible below can reuse these views for the new
  // data.
  for (auto& v : active_)
    if (ScrollerCellView* view = v.get()) Park(view);
  active_.clear();
  shownFirst_ = shownLast_ = -1;
  sizes_.clear();
  ends_.clear();
  RecyclingScrollerDelegate* d = delegate();
  const int n = d ? std::max(0, d->GetNumberOfCells(*this)) : 0;
  float y = paddingTop;
  for (int i = 0; i < n; ++i) {
    // Negative sizes become 0 so that, with spacing not negative, ends_ stays in ascending order
    // for the binary search in IndexAt.
    const float size = std::max(0.0f, d->GetCellViewSize(*this, i));
    // With padding 20, spacing 10 and two cells of 100, the ends are 120 and 230, and the second
    // cell starts at 130.
    y += size + (i > 0 ? spacing : 0);
    sizes_.push_back(size);
    ends_.push_back(y);
  }
  tweening_ = dragging_ = false;
  velocity_ = springVelocity_ = 0;
  // The factor runs from 0 at the top to 1 at the bottom: 0.5 of a scroll size of 800 gives 400.
  position_ = std::clamp(scrollPositionFactor * ScrollSize(), 0.0f, ScrollSize());
  Layout();
  UpdateVisible();
  if (scrollerScrolled) scrollerScrolled(*this);
}

void RecyclingScroller::RefreshActiveCellViews() {
  for (auto& v : active_)
    if (ScrollerCellView* view = v.get()) view->RefreshCellView();
}

ScrollerCellView* RecyclingScroller::GetCellView(const Asset<Template>& prefab) {
  EnsureContainer();
  const std::string& id = prefab.path();
  // Matches on the template path, so a view is not reused for another kind of cell; entries whose
  // view is gone are passed over.
  for (auto it = recycled_.begin(); it != recycled_.end(); ++it) {
    ScrollerCellView* view = it->get();
    if (!view || view->cellIdentifier != id) continue;
    recycled_.erase(it);
    view->gameObject()->SetActive(true);
    return view;
  }
  GameObject* go = Instantiate(prefab, container_.get() ? container_->transform() : transform());
  ScrollerCellView* view = go ? go->GetComponent<ScrollerCellView>() : nullptr;
  if (go && !view) {
    Log::Error("[ui] cell template \"" + id + "\" has no ScrollerCellView at its root");
    world().DestroyImmediate(go);
    return nullptr;
  }
  if (!view) return nullptr;
  // Views are recycled among those made from the same template.
  view->cellIdentifier = id;
  if (RectTransform* rect = go->GetComponent<RectTransform>()) {
    // The same top-edge anchoring as the container lets Place use the negated cell start as y.
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({1, 1});
    rect->SetPivot({0.5f, 1});
  }
  ++created_;
  return view;
}

// The caller must also take the view out of active_, or it would be in both lists.
void RecyclingScroller::Park(ScrollerCellView* view) {
  view->active = false;
  view->dataIndex = view->cellIndex = 0;
  view->gameObject()->SetActive(false);
  recycled_.push_back(view);
}

void RecyclingScroller::Place(ScrollerCellView* view, int index) {
  view->dataIndex = view->cellIndex = index;
  view->active = true;
  RectTransform* rect = view->gameObject()->GetComponent<RectTransform>();
  if (!rect) return;
  const float size = sizes_[size_t(index)];
  // A width delta of 0 makes the cell as wide as the container.
  if (std::fabs(rect->sizeDelta().y - size) > 1e-3f || rect->sizeDelta().x != 0) rect->SetSizeDelta({0, size});
  rect->SetAnchoredPosition({0, -CellStart(index)});
}

int RecyclingScroller::IndexAt(float contentY) const {
  // Finds the first cell ending below contentY. With ends 120 and 230, both 50 and -50 give 0, 125
  // in the gap gives 1, and 500 is held at the last index, 1. Callers rule out an empty list
  // first, which would give -1.
  auto it = std::upper_bound(ends_.begin(), ends_.end(), contentY);
  return int(std::min<ptrdiff_t>(it - ends_.begin(), ptrdiff_t(ends_.size()) - 1));
}

int RecyclingScroller::StartVisibleIndex() const {
  if (ends_.empty()) return -1;
  int i = IndexAt(position_);
  // The cell found may start below the viewport when the view covers nothing but padding or a gap,
  // and then no cell is visible.
  return CellStart(i) < position_ + ViewportSize() ? i : -1;
}

int RecyclingScroller::EndVisibleIndex() const {
  if (ends_.empty()) return -1;
  const float bottom = position_ + ViewportSize();
  // When the bottom edge falls in a gap, IndexAt names the cell after it, so the loop steps back
  // to one that starts above the edge.
  int i = IndexAt(bottom);
  while (i > 0 && CellStart(i) >= bottom) --i;
  return ends_[size_t(i)] > position_ ? i : -1;
}

void RecyclingScroller::UpdateVisible() {
  RecyclingScrollerDelegate* d = delegate();
  int first = -1, last = -1;
  if (d && !ends_.empty()) {
    const float top = position_ - lookAheadBefore, bottom = position_ + ViewportSize() + lookAheadAfter;
    first = IndexAt(top);
    last = IndexAt(bottom);
    while (last > first && CellStart(last) >= bottom) --last;
  }
  // Movement within the same range needs no view changes, since the container carries the cells
  // along.
  if (first == shownFirst_ && last == shownLast_) return;
  // Views leaving the range are parked before any is asked for, so a scroll reuses them.
  scratch_.clear();
  for (auto& v : active_) {
    ScrollerCellView* view = v.get();
    if (!view) continue;
    if (first < 0 || view->dataIndex < first || view->dataIndex > last)
      Park(view);
    else
      scratch_.push_back(view);
  }
  active_.swap(scratch_);  // active_ now holds the kept views, in order
  scratch_.clear();
  size_t kept = 0;
  if (first >= 0) {
    for (int i = first; i <= last; ++i) {
      // Kept views are in index order, so one cursor is enough: going from 3..5 to 2..5 asks the
      // delegate for 2 and then takes 3, 4 and 5 as they are.
      if (kept < active_.size() && active_[kept] && active_[kept]->dataIndex == i) {
        scratch_.push_back(active_[kept++]);
        continue;
      }
      ScrollerCellView* view = d->GetCellView(*this, i, i);
      // The index stays empty, and it is not asked for again until the range changes.
      if (!view) continue;
      Place(view, i);
      scratch_.push_back(view);
    }
  }
  active_.swap(scratch_);
  scratch_.clear();
  shownFirst_ = first;
  shownLast_ = last;
}

// Does not clamp, because drags and the spring need positions past the ends. The listener is not
// called here; moved_ leaves that to LateUpdate.
void RecyclingScroller::Move(float position) {
  if (position == position_) return;
  position_ = position;
  if (RectTransform* c = container_.get()) c->SetAnchoredPosition({0, position_});
  UpdateVisible();
  moved_ = true;
}

void RecyclingScroller::SetScrollPosition(float position) {
  tweening_ = false;
  Move(position);
}

void RecyclingScroller::JumpToDataIndex(int dataIndex, float scrollerOffset, float cellOffset,
                                        bool useSpacing, TweenType tweenType, float tweenTime,
                                        std::function<void()> jumpComplete, LoopJumpDirection) {
  const int n = NumberOfCells();
  if (n == 0) {
    // An empty list still completes the jump, so a caller waiting for it can go on.
    if (jumpComplete) jumpComplete();
    return;
  }
  dataIndex = std::clamp(dataIndex, 0, n - 1);
  float start = CellStart(dataIndex), end = ends_[size_t(dataIndex)];
  // Widens the cell by half the gap on each side that has a neighbour; the outer ends have none.
  if (useSpacing) {
    if (dataIndex > 0) start -= spacing * 0.5f;
    if (dataIndex < n - 1) end += spacing * 0.5f;
  }
  // Lines up a point of the cell with a point of the viewport. For a cell from 1000 to 1100, a
  // viewport of 500 and both offsets 0.5, the target is 1050 - 250 = 800, which centres the cell.
  const float target =
      std::clamp(start + cellOffset * (end - start) - scrollerOffset * ViewportSize(), 0.0f, ScrollSize());
  dragging_ = false;
  velocity_ = springVelocity_ = 0;
  if (tweenType == TweenType::immediate || tweenTime <= 0 || target == position_) {
    tweening_ = false;
    Move(target);
    // The listener is told right here, so LateUpdate must not report the same move again.
    moved_ = false;
    if (scrollerScrolled) scrollerScrolled(*this);
    if (jumpComplete) jumpComplete();
    return;
  }
  tweening_ = true;
  tweenType_ = tweenType;
  tweenFrom_ = position_;
  tweenTo_ = target;
  tweenTime_ = tweenTime;
  tweenElapsed_ = 0;
  jumpComplete_ = std::move(jumpComplete);
}

// Returns viewport units rather than pixels, so a drag follows the pointer at any canvas scale.
bool RecyclingScroller::ScreenToViewport(Vector2 screenPoint, float* y) const {
  RectTransform* v = Viewport();
  if (!v) return false;
  Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
  Camera* cam = canvas ? canvas->rootCanvas()->eventCamera() : nullptr;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*v, screenPoint, cam, &local)) return false;
  *y = local.y;
  return true;
}

void RecyclingScroller::OnBeginDrag(Vector2 screenPoint) {
  if (!ScreenToViewport(screenPoint, &dragStartY_)) return;
  tweening_ = false;
  dragging_ = true;
  dragStartPosition_ = lastDragPosition_ = position_;
  velocity_ = springVelocity_ = 0;
  onBeginDrag_.Invoke();
}

void RecyclingScroller::OnDrag(Vector2 screenPoint) {
  float y = 0;
  if (!dragging_ || !ScreenToViewport(screenPoint, &y)) return;
  // Measured from where the drag began rather than added up per frame, so moving back over an end
  // retraces the same path without drift. An upward drag of 50 from 200 gives 250.
  float p = dragStartPosition_ + (y - dragStartY_);
  const float max = ScrollSize(), view = ViewportSize();
  if (p < 0) p = RubberDelta(p, view);
  else if (p > max) p = max + RubberDelta(p - max, view);
  Move(p);
}

// velocity_ is kept, so LateUpdate can coast on from the speed of the drag.
void RecyclingScroller::OnEndDrag(Vector2) { dragging_ = false; }

void RecyclingScroller::OnScroll(Vector2 notches) {
  if (dragging_ || notches.y == 0) return;
  tweening_ = false;
  velocity_ = springVelocity_ = 0;
  // Turning the wheel away from the user lowers the position towards the top; the clamp keeps the
  // wheel from triggering the spring.
  Move(std::clamp(position_ - notches.y * scrollSensitivity, 0.0f, ScrollSize()));
}

bool RecyclingScroller::IsMoving() const {
  // A position past either end counts as moving because the spring still has to bring it back.
  return dragging_ || tweening_ || std::fabs(velocity_) > kRestSpeed || position_ < 0 || position_ > ScrollSize();
}

void RecyclingScroller::LateUpdate() {
  // A viewport that changed size (the window was resized) shows a different range of cells.
  if (const float view = ViewportSize(); view != lastViewport_) {
    lastViewport_ = view;
    // -1 already stands for an empty range, so -2 is used as a value that no computed range can
    // equal.
    shownFirst_ = shownLast_ = -2;  // asks UpdateVisible to look again
    UpdateVisible();
    moved_ = true;
  }
  const float dt = world().deltaTime();
  if (tweening_) {
    // Jumps run on unscaled time, so they do not follow the time scale that coasting and the
    // spring use.
    tweenElapsed_ += world().unscaledDeltaTime();
    const float t = tweenTime_ > 0 ? std::min(1.0f, tweenElapsed_ / tweenTime_) : 1;
    Move(tweenFrom_ + (tweenTo_ - tweenFrom_) * Eased(tweenType_, t));
    if (t >= 1) {
      tweening_ = false;
      Move(tweenTo_);
      // Taken out of the member before the call, so a callback that starts another jump can store
      // its own without losing it.
      auto done = std::move(jumpComplete_);
      jumpComplete_ = nullptr;
      if (done) done();
    }
  } else if (dragging_) {
    if (dt > 0) {
      const float v = (position_ - lastDragPosition_) / dt;
      // Blends in the newest speed by 10 times dt, 20% for a 0.02 second frame, which evens out
      // jitter and lets the speed fade while the pointer rests. The cap avoids overshooting on
      // frames longer than 0.1 seconds.
      velocity_ += (v - velocity_) * std::min(1.0f, dt * 10);
    }
    lastDragPosition_ = position_;
  } else if (dt > 0) {
    const float max = ScrollSize();
    const float target = std::clamp(position_, 0.0f, max);
    if (target != position_) {
      float p = SmoothDamp(position_, target, springVelocity_, elasticity, dt);
      // Snaps the last half unit so the spring ends instead of creeping on.
      if (std::fabs(p - target) < 0.5f) {
        p = target;
        springVelocity_ = 0;
      }
      velocity_ = 0;
      Move(p);
    } else if (inertia && std::fabs(velocity_) > kRestSpeed) {
      // decelerationRate is the share of speed left after one second, whatever the frame rate:
      // 0.25 leaves half after 0.5 seconds.
      velocity_ *= std::pow(decelerationRate, dt);
      float p = position_ + velocity_ * dt;
      // Coasting into an end keeps a little of the speed as an overshoot, then springs back.
      if (p < 0 || p > max) {
        const float over = p < 0 ? p : p - max;
        p = (p < 0 ? 0 : max) + RubberDelta(over, ViewportSize());
        springVelocity_ = velocity_ * 0.2f;
        velocity_ = 0;
      }
      Move(p);
    } else {
      velocity_ = 0;
    }
  }
  if (moved_) {
    // Cleared before the call, so a move made inside the listener is reported in the next
    // LateUpdate instead of being lost.
    moved_ = false;
    if (scrollerScrolled) scrollerScrolled(*this);
  }
}

}  // namespace tickle
