// UiEventSystem: turns the single pointer into UI events each frame. A press goes to the topmost
// hit button (the fade cover and dimming panels are hits too, so they block what lies beneath);
// the release clicks it when it is still over the button. A press that moves further than the
// drag threshold becomes a drag of the nearest DragHandler above the pressed graphic, and its
// button no longer clicks. The mouse wheel scrolls the DragHandler under the pointer. The
// keyboard can choose among the buttons a tap could reach and click the chosen one.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/io/registered.h"

namespace tickle {

class Button;
class Component;
class GameObject;

/// Something the pointer can drag or wheel-scroll (a scroll view). Screen points are pixels with
/// the origin at the bottom left.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnBeginDrag(Vector2 screenPoint) = 0;
  virtual void OnDrag(Vector2 screenPoint) = 0;
  virtual void OnEndDrag(Vector2 screenPoint) = 0;
  /// Wheel notches (y > 0: the wheel turned away from the user).
  virtual void OnScroll(Vector2 notches) = 0;
};

class UiEventSystem : public Component {
 public:
  static inline UiEventSystem* current = nullptr;

  /// Pixels the pointer must travel from its press before it drags; at least 1. The effective
  /// threshold grows with tall screens (0.6% of the screen height) so a finger's wobble on a
  /// phone never cancels a tap.
  float dragThreshold = 10;

  /// The nearest enabled DragHandler on `go` or an ancestor, or null.
  static DragHandler* DragHandlerAbove(GameObject* go);
  /// The button held by the pointer, or null.
  Button* pressedButton() const;
  bool dragging() const { return dragging_; }

  /// Chooses the next (`step` > 0) or previous reachable button in reading order (top to bottom,
  /// then left to right), wrapping around. Reachable: interactable and on top at its centre, so
  /// covered screens and folded-away buttons are skipped. Returns the chosen button or null.
  Button* SelectNext(int step);
  /// Clicks the chosen button if it is still reachable; false (and the choice is dropped) if not.
  bool SubmitSelected();
  Button* selectedButton() const;

  void Awake() override;
  void OnDestroy() override;
  void OnDisable() override;
  void Update() override;
  const char* TypeName() const override { return "UiEventSystem"; }

 private:
  TICKLE_REGISTERED(UiEventSystem);
  float Threshold() const;
  void EndDrag(Vector2 at);

  void ClearSelection();
  bool Reachable(Button& b);

  Ref<Button> pressed_;
  Ref<Button> selected_;
  Ref<Component> dragTarget_;  // the DragHandler's component
  Vector2 pressAt_{};
  bool dragging_ = false;
};

}  // namespace tickle
