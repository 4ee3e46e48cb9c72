// UiEvent: a list of parameterless callbacks fired by a UI element (a button's click).
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace tickle {

class UiEvent {
 public:
  using Callback = std::function<void()>;

  /// Adds a callback; returns an id for RemoveListener.
  int AddListener(Callback fn) {
    listeners_.emplace_back(nextId_, std::move(fn));
    return nextId_++;
  }
  void RemoveListener(int id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
      if (it->first == id) {
        listeners_.erase(it);
        return;
      }
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  /// Calls every callback in the order added. Callbacks may add or remove listeners, or destroy
  /// the owner: the call walks a copy taken before the first callback runs.
  void Invoke() const {
    if (listeners_.size() == 1) {
      // The usual single listener: a copy on the stack, so a click or a drag allocates nothing.
      Callback one = listeners_.front().second;
      if (one) one();
      return;
    }
    auto snapshot = listeners_;
    for (auto& l : snapshot)
      if (l.second) l.second();
  }

 private:
  std::vector<std::pair<int, Callback>> listeners_;
  int nextId_ = 1;
};

}  // namespace tickle
