// Callback<Args...>: a multicast callable without result. A value holds an ordered list of
// (target, method) pairs; invoking it calls each in order. Two callbacks made from the same
// object and member function compare equal, which is how listeners remove themselves:
//
//   EventDispacher<>::AddListener(EventName::OnSwap, Callback<>(this, &Trap::OnSwap));
//   EventDispacher<>::RemoveListener(EventName::OnSwap, Callback<>(this, &Trap::OnSwap));
//
// `Callback<>` is the game's completion callback. Callbacks made from lambdas are each unique.
// A target that is an engine Object is held weakly: once it is destroyed its entry is skipped.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace tickle {

template <class... Args>
class Callback {
 public:
  Callback() = default;
  Callback(std::nullptr_t) {}  // NOLINT: an empty callback reads like a null one

  /// A callback calling `method` on `target`.
  template <class T>
  Callback(T* target, void (T::*method)(Args...)) {
    Entry e;
    e.target = target;
    static_assert(sizeof(method) <= sizeof(e.method), "member pointer larger than expected");
    std::memcpy(e.method.data(), &method, sizeof(method));
    if constexpr (std::is_base_of_v<Object, T>) {
      e.alive = Ref<Object>(static_cast<Object*>(target));
      e.weak = true;
    }
    e.fn = [target, method](Args... args) { (target->*method)(std::forward<Args>(args)...); };
    entries_.push_back(std::move(e));
  }

  /// A callback calling `fn`; unequal to every other callback.
  template <class F, class = std::enable_if_t<std::is_invocable_v<F&, Args...> &&
                                              !std::is_same_v<std::decay_t<F>, Callback>>>
  Callback(F fn) {  // NOLINT: lambdas convert implicitly, as delegates do
    Entry e;
    e.uniqueId = NextUniqueId();
    e.fn = std::move(fn);
    entries_.push_back(std::move(e));
  }

  bool empty() const { return entries_.empty(); }
  explicit operator bool() const { return !entries_.empty(); }
  size_t size() const { return entries_.size(); }

  /// Calls every entry in order over the list as it is now (entries added or removed by a
  /// handler affect later calls only).
  void operator()(Args... args) const {
    if (entries_.empty()) return;
    if (entries_.size() == 1) {
      // Copy: the handler may replace or destroy this very callback.
      Entry e = entries_.front();
      if (!e.weak || e.alive) e.fn(args...);
      return;
    }
    std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot)
      if (!e.weak || e.alive) e.fn(args...);
  }
  void Invoke(Args... args) const { (*this)(args...); }

  /// Appends every entry of `other`.
  Callback& operator+=(const Callback& other) {
    entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
    return *this;
  }
  /// Removes the last occurrence of `other`'s entry list (as a contiguous run); unchanged if
  /// there is none.
  Callback& operator-=(const Callback& other) {
    const size_t n = other.entries_.size();
    if (n == 0 || n > entries_.size()) return *this;
    for (size_t start = entries_.size() - n + 1; start-- > 0;) {
      bool match = true;
      for (size_t k = 0; k < n && match; ++k) match = entries_[start + k].SameAs(other.entries_[k]);
      if (match) {
        entries_.erase(entries_.begin() + long(start), entries_.begin() + long(start + n));
        break;
      }
    }
    return *this;
  }
  friend Callback operator+(Callback a, const Callback& b) { return a += b; }
  friend Callback operator-(Callback a, const Callback& b) { return a -= b; }

  bool operator==(const Callback& o) const {
    if (entries_.size() != o.entries_.size()) return false;
    for (size_t i = 0; i < entries_.size(); ++i)
      if (!entries_[i].SameAs(o.entries_[i])) return false;
    return true;
  }

 private:
  struct Entry {
    const void* target = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method{};
    uint64_t uniqueId = 0;  // lambdas: never equal to anything but their own copies
    Ref<Object> alive;
    bool weak = false;
    std::function<void(Args...)> fn;
    bool SameAs(const Entry& o) const {
      return target == o.target && method == o.method && uniqueId == o.uniqueId;
    }
  };
  static uint64_t NextUniqueId() {
    static uint64_t next = 0;
    return ++next;
  }
  std::vector<Entry> entries_;
};

}  // namespace tickle
