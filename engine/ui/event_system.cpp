// Pointer to UI: press, click on release, drag past the threshold, wheel.
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/view/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_raycaster.h"

namespace tickle {

namespace {
// Turns the state of one pointer into presses, clicks, drags and wheel scrolls, and lets other
// code step through the buttons and click the chosen one. Update handles press, movement, release
// and wheel in that order, so a press and release seen in the same frame are both processed.
// pressed_, pressAt_ and dragTarget_ carry a gesture across frames until it ends as a click
// through UiRaycaster or as a drag through a DragHandler. The chosen button in selected_ is
// separate from that gesture, and a new press clears it.
DragHandler* HandlerOf(Component* c) { return c ? dynamic_cast<DragHandler*>(c) : nullptr; }
}  // namespace

// A disabled handler does not stop the walk, so an enabled one further up still receives the drag.
DragHandler* UiEventSystem::DragHandlerAbove(GameObject* go) {
  for (GameObject* g = go; g; g = g->parent())
    for (const auto& c : g->components())
      if (auto* h = HandlerOf(c.get()); h && c->isActiveAndEnabled()) return h;
  return nullptr;
}

Button* UiEventSystem::pressedButton() const { return pressed_.get(); }
Button* UiEventSystem::selectedButton() const { return selected_.get(); }

// The topmost hit at the button's own screen point must be this very button, so a cover over that
// point rules it out even if its edges show.
bool UiEventSystem::Reachable(Button& b) {
  RectTransform* rect = b.gameObject()->GetComponent<RectTransform>();
  return rect && b.IsInteractable() && UiRaycaster::HitTest(world(), UiRaycaster::ScreenPointOf(*rect)).button == &b;
}

void UiEventSystem::ClearSelection() {
  if (Button* b = selected_.get()) b->SetSelected(false);
  selected_.Reset();
}

Button* UiEventSystem::SelectNext(int step) {
  struct Choice {
    Button* button;
    Vector2 at;
  };
  std::vector<Choice> choices;
  for (Button* b : world().FindObjectsOfType<Button>()) {
    if (!Reachable(*b)) continue;
    choices.push_back({b, UiRaycaster::ScreenPointOf(*b->gameObject()->GetComponent<RectTransform>())});
  }
  // Reading order; buttons less than 20 pixels apart in height count as one line.
  std::sort(choices.begin(), choices.end(), [](const Choice& a, const Choice& b) {
    if (std::fabs(a.at.y - b.at.y) >= 20) return a.at.y > b.at.y;
    return a.at.x < b.at.x;
  });
  // Read before ClearSelection empties selected_, because the loop below needs the old choice to
  // step from.
  Button* current = selected_.get();
  ClearSelection();
  if (choices.empty()) return nullptr;
  const int n = int(choices.size());
  // Used when nothing was chosen or the old choice is no longer reachable: forward starts at the
  // first button, backward at the last.
  int i = step >= 0 ? 0 : n - 1;
  // Adding n before the second remainder keeps the index from going negative: with 3 buttons,
  // stepping back from 0 gives (-1 + 3) % 3 = 2.
  for (int k = 0; k < n; ++k)
    if (choices[size_t(k)].button == current) i = ((k + (step >= 0 ? 1 : -1)) % n + n) % n;
  selected_ = choices[size_t(i)].button;
  choices[size_t(i)].button->SetSelected(true);
  return choices[size_t(i)].button;
}

bool UiEventSystem::SubmitSelected() {
  Button* b = selected_.get();
  if (!b || !Reachable(*b)) {
    ClearSelection();
    return false;
  }
  return b->Click();
}

void UiEventSystem::Awake() {
  if (!current) current = this;
}

void UiEventSystem::OnDestroy() {
  if (current == this) current = nullptr;
}

void UiEventSystem::OnDisable() {
  if (Button* b = pressed_.get()) b->CancelPress();
  pressed_.Reset();
  dragTarget_.Reset();
  dragging_ = false;
}

float UiEventSystem::Threshold() const {
  // At a height of 2400 the last term is 14.4 and beats the default 10; at 1080 it is 6.48 and 10
  // wins.
  return std::max({1.0f, dragThreshold, 0.006f * float(Screen::height())});
}

void UiEventSystem::EndDrag(Vector2 at) {
  if (dragging_)
    if (DragHandler* h = HandlerOf(dragTarget_.get())) h->OnEndDrag(at);
  dragging_ = false;
  dragTarget_.Reset();
}

void UiEventSystem::Update() {
  PointerInput& in = world().input();
  const Vector3 m = in.mousePosition();
  const Vector2 at{m.x, m.y};

  if (in.GetMouseButtonDown()) {
    ClearSelection();  // the pointer is back in charge
    // Closes a drag whose release was not seen, so its handler gets OnEndDrag before a new gesture
    // starts.
    EndDrag(at);
    UiHit hit = UiRaycaster::PointerDown(world(), at);
    pressed_ = UiRaycaster::PressedButtonOf(world());
    pressAt_ = at;
    if (DragHandler* h = hit ? DragHandlerAbove(hit.graphic->gameObject()) : nullptr)
      dragTarget_ = dynamic_cast<Component*>(h);
  }
  // The release frame is included so that the last movement reaches OnDrag before EndDrag.
  if (in.GetMouseButton() || in.GetMouseButtonUp()) {
    DragHandler* h = HandlerOf(dragTarget_.get());
    if (h && !dragging_ && (at - pressAt_).Magnitude() >= Threshold()) {
      dragging_ = true;
      UiRaycaster::CancelPress(world());
      if (Button* b = pressed_.get()) b->CancelPress();
      pressed_.Reset();
      // The handler starts from the press point, so the OnDrag that follows covers the distance
      // spent reaching the threshold.
      h->OnBeginDrag(pressAt_);
    }
    if (h && dragging_) h->OnDrag(at);
  }
  if (in.GetMouseButtonUp()) {
    if (dragging_) {
      EndDrag(at);
    } else {
      UiRaycaster::PointerUp(world(), at);
      dragTarget_.Reset();
    }
    pressed_.Reset();
  }

  const Vector2 wheel = in.mouseScrollDelta();
  if ((wheel.x != 0 || wheel.y != 0) && !dragging_) {
    UiHit hit = UiRaycaster::HitTest(world(), at);
    if (DragHandler* h = hit ? DragHandlerAbove(hit.graphic->gameObject()) : nullptr) h->OnScroll(wheel);
  }
}

}  // namespace tickle
