// SdkEvent<Args...>: an SDK's multicast event. Handlers are added and removed from any thread;
// Invoke calls a copy of the list outside the lock, so a handler may add or remove handlers.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace tickle::sdk {

template <class... Args>
class SdkEvent {
 public:
  using Handler = std::function<void(Args...)>;
  /// Returns an id for Remove.
  int Add(Handler h) {
    std::lock_guard lock(mutex_);
    handlers_.emplace_back(++nextId_, std::move(h));
    return nextId_;
  }
  void Remove(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const auto& p) { return p.first == id; });
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    handlers_.clear();
  }
  size_t Count() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }
  void Invoke(const Args&... args) const {
    std::vector<std::pair<int, Handler>> copy;
    {
      std::lock_guard lock(mutex_);
      copy = handlers_;
    }
    for (auto& [id, h] : copy)
      if (h) h(args...);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<int, Handler>> handlers_;
  int nextId_ = 0;
};

}  // namespace tickle::sdk
