// The base of everything that lives in a world (game objects, components) and the weak reference
// `Ref<T>` through which anything held across frames is reached. A Ref is a slot index plus a
// generation: once its target is destroyed the slot's generation moves on and the Ref reads empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace tickle {

class Object;

namespace detail {
/// The table behind every Ref: one entry per slot, the generation moving on when the slot's
/// object dies. Defined in object.cpp; main thread only.
struct SlotTable {
  std::vector<Object*> objects{nullptr};  // slot 0 is never used
  std::vector<uint32_t> generations{0};
  std::vector<uint32_t> freeSlots;
  size_t live = 0;
};
extern SlotTable& slotTable;
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// Unique for the whole run; never reused.
  uint64_t InstanceId() const { return (uint64_t(generation_) << 32) | slot_; }
  uint32_t Slot() const { return slot_; }
  uint32_t Generation() const { return generation_; }

  /// Looks a live object up by slot and generation; null once it is gone. Main thread only.
  static Object* Lookup(uint32_t slot, uint32_t generation) {
    const detail::SlotTable& t = detail::slotTable;
    if (slot >= t.generations.size() || t.generations[slot] != generation) return nullptr;
    return t.objects[slot];
  }
  /// Number of live objects (tests use it to find leaks).
  static size_t LiveCount();

 private:
  uint32_t slot_;
  uint32_t generation_;
};

/// Weak reference to an Object of type T. Trivially copyable, 8 bytes, reads null once the target
/// is destroyed. `Ref<Base>` converts from `Ref<Derived>`; Cast<U>() goes the other way checked.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: a null reference reads like a null pointer
  Ref(T* p) {             // NOLINT: implicit, references are made from live pointers
    if (p) {
      slot_ = p->Slot();
      gen_ = p->Generation();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}  // NOLINT

  T* get() const {
    if (gen_ == 0) return nullptr;
    return static_cast<T*>(Object::Lookup(slot_, gen_));
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  /// True once the reference was set; it may point at a destroyed object (then get() is null).
  bool WasSet() const { return gen_ != 0; }
  void Reset() { slot_ = gen_ = 0; }
  template <class U>
  Ref<U> Cast() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

}  // namespace tickle
