// The slot table behind Ref<T>: one entry per live object, a generation per slot that moves on
// when the slot's object dies, and a free list so slots are reused (generations never are).
#include "engine/core/object.h"

#include <cassert>

namespace tickle {

namespace {
struct SlotTable {
  std::vector<Object*> objects{nullptr};  // slot 0 is never used
  std::vector<uint32_t> generations{0};
  std::vector<uint32_t> freeSlots;
  size_t live = 0;
};
SlotTable& Table() {
  static SlotTable table;
  return table;
}
}  // namespace

Object::Object() {
  SlotTable& t = Table();
  if (!t.freeSlots.empty()) {
    slot_ = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    slot_ = uint32_t(t.objects.size());
    t.objects.push_back(nullptr);
    t.generations.push_back(0);
  }
  generation_ = ++t.generations[slot_];
  if (generation_ == 0) generation_ = ++t.generations[slot_];  // 0 means "never set" in a Ref
  t.objects[slot_] = this;
  ++t.live;
}

Object::~Object() {
  SlotTable& t = Table();
  assert(t.objects[slot_] == this);
  t.objects[slot_] = nullptr;
  t.freeSlots.push_back(slot_);
  --t.live;
}

Object* Object::Lookup(uint32_t slot, uint32_t generation) {
  SlotTable& t = Table();
  if (slot >= t.objects.size() || t.generations[slot] != generation) return nullptr;
  return t.objects[slot];
}

size_t Object::LiveCount() { return Table().live; }

}  // namespace tickle
