// The single pointer (mouse or first touch): went down, held, went up this frame, and position in
// screen pixels with the origin at the bottom left. Fed by the window or by scenario scripts
// before each frame; read by game code during the frame.
#pragma once

#include "engine/core/math.h"

namespace tickle {

class PointerInput {
 public:
  bool GetMouseButtonDown() const { return down_; }
  bool GetMouseButton() const { return held_; }
  bool GetMouseButtonUp() const { return up_; }
  Vector3 mousePosition() const { return {position_.x, position_.y, 0}; }
  /// Mouse-wheel movement this frame in wheel notches (y > 0: the wheel turned away from the
  /// user, which scrolls content down into view from above).
  Vector2 mouseScrollDelta() const { return scroll_; }
  /// Only the first pointer counts while multi-touch is off (the game switches it off).
  bool multiTouchEnabled() const { return multiTouch_; }
  void SetMultiTouchEnabled(bool on) { multiTouch_ = on; }

  // ---- Feeding (window backend, scripts). Each call describes the next frame. ----
  // The frame of a press sees the pointer where it went down: a move or release that arrives in
  // the same frame (a quick flick) takes effect in the next frame, so the press picks what lies
  // under it, not under the moved pointer.
  void Press(Vector2 pos) {
    position_ = pos;
    hasLater_ = false;
    if (!held_) pendingDown_ = true;
    pendingHeld_ = true;
  }
  void Move(Vector2 pos) { MoveTo(pos); }
  void Release(Vector2 pos) {
    MoveTo(pos);
    if (pendingHeld_ || held_) pendingUp_ = true;
    pendingHeld_ = false;
  }
  /// Wheel notches turned since the last frame; they add up until the frame takes them.
  void Scroll(Vector2 notches) { pendingScroll_ = pendingScroll_ + notches; }
  /// Called by the world at the start of each frame: pending edges become this frame's state.
  void BeginFrame() {
    if (hasLater_ && !pendingDown_) {
      position_ = later_;
      hasLater_ = false;
    }
    scroll_ = pendingScroll_;
    pendingScroll_ = {};
    down_ = pendingDown_;
    up_ = pendingUp_;
    held_ = pendingHeld_ || (down_ && up_);
    if (up_ && !pendingHeld_) held_ = false;
    pendingDown_ = pendingUp_ = false;
  }

 private:
  void MoveTo(Vector2 pos) {
    if (pendingDown_) {
      later_ = pos;
      hasLater_ = true;
    } else {
      position_ = pos;
      hasLater_ = false;
    }
  }

  Vector2 position_{};
  Vector2 later_{};  // where the pointer moved during a press's frame
  bool hasLater_ = false;
  Vector2 scroll_{}, pendingScroll_{};
  bool down_ = false, held_ = false, up_ = false;
  bool pendingDown_ = false, pendingHeld_ = false, pendingUp_ = false;
  bool multiTouch_ = true;
};

}  // namespace tickle
