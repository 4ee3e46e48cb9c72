// Timed routines: C++20 coroutines hosted on a component and resumed by the world's frame loop.
//
//   Routine Blink(Ref<SpriteRenderer> r) {
//     for (;;) { r->SetVisible(!r->visible()); co_await WaitForSeconds(0.5f); }
//   }
//   component->StartRoutine(Blink(renderer));
//
// Write routines as free or member functions taking their arguments by value: a coroutine lambda
// with captures dangles once the lambda object is gone. A routine resumes on the main thread at
// the point of the frame its wait names (see world.cpp), and is dropped silently when its host is
// deactivated or destroyed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace tickle {

enum class WaitKind : uint8_t {
  None,         // runs on at once (not suspended)
  NextFrame,    // the routine phase of the next frame
  Seconds,      // game seconds (scaled time)
  Realtime,     // unscaled seconds
  Until,        // a condition polled every frame in the routine phase
  FixedUpdate,  // after the next physics step
  EndOfFrame,   // after rendering
};

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double waitSeconds = 0;
    std::function<bool()> until;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  /// Hands the coroutine frame over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

/// Identifies a running routine; stopping a finished or unknown one does nothing.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> until;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    h.promise().wait = kind;
    h.promise().waitSeconds = seconds;
    h.promise().until = std::move(until);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

/// Resume after `seconds` of game time (never in the frame that asked).
inline detail::WaitAwaiter WaitForSeconds(double seconds) {
  return {WaitKind::Seconds, seconds, {}};
}
/// Resume after `seconds` of unscaled time.
inline detail::WaitAwaiter WaitForSecondsRealtime(double seconds) {
  return {WaitKind::Realtime, seconds, {}};
}
/// Resume in the next frame.
inline detail::WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0, {}}; }
/// Resume once `condition` is true (polled each frame, first in the next frame).
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {WaitKind::Until, 0, std::move(condition)};
}
/// Resume after the next fixed step's physics messages.
inline detail::WaitAwaiter WaitForFixedUpdate() { return {WaitKind::FixedUpdate, 0, {}}; }
/// Resume at the end of this frame, after rendering.
inline detail::WaitAwaiter WaitForEndOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }

}  // namespace tickle
