// ActionQueue: first-in-first-out actions filled from any thread (SDK callbacks) and run on the
// main thread, each outside the queue's lock. Once closed (the app has begun to quit) whatever
// still arrives is dropped with one log line naming the queue. Held by shared_ptr so an SDK
// callback that outlives its service only ever reaches a closed queue.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tickle {

class ActionQueue {
 public:
  using Action = std::function<void()>;
  explicit ActionQueue(std::string name) : name_(std::move(name)) {}
  static std::shared_ptr<ActionQueue> Make(std::string name) { return std::make_shared<ActionQueue>(std::move(name)); }

  /// Any thread. After Close the action is dropped (one warning line).
  void Enqueue(Action action);
  /// One relaxed load: the per-frame drain costs nothing while nothing is queued.
  bool Empty() const { return size_.load(std::memory_order_acquire) == 0; }
  size_t Size() const { return size_.load(std::memory_order_acquire); }
  /// Main thread: takes the oldest action and runs it. False when there was none.
  bool RunOne();
  /// Main thread: runs actions until none is left, those queued meanwhile included.
  void DrainAll() {
    while (RunOne()) {
    }
  }
  /// From now on nothing is accepted; what is queued is dropped.
  void Close();
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  mutable std::mutex mutex_;
  std::deque<Action> actions_;
  std::atomic<size_t> size_{0};
  bool closed_ = false;
};

}  // namespace tickle
