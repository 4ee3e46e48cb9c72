/*
 * Actions sit in a deque under one mutex, and an atomic copy of its length lets the empty check
 * skip the lock. RunOne moves an action out before running it, so that action may itself enqueue
 * more or close the queue.
 */
#include "game/services/action_queue.h"

#include "engine/core/log.h"

namespace tickle {

void ActionQueue::Enqueue(Action action) {
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      actions_.push_back(std::move(action));
      size_.store(actions_.size(), std::memory_order_release);
      return;
    }
  }
  Log::Warning("[services] " + name_ + ": a callback arrived after the app began to quit; dropped");
}

bool ActionQueue::RunOne() {
  if (Empty()) return false;
  Action action;
  {
    std::lock_guard lock(mutex_);
    if (actions_.empty()) return false;
    action = std::move(actions_.front());
    actions_.pop_front();
    size_.store(actions_.size(), std::memory_order_release);
  }
  if (action) action();
  return true;
}

void ActionQueue::Close() {
  // Declared outside the locked block so the dropped actions, and whatever they captured, are
  // destroyed after the mutex is released.
  std::deque<Action> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(actions_);
    size_.store(0, std::memory_order_release);
  }
}

}  // namespace tickle
