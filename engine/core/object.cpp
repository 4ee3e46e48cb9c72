// The slot table behind Ref<T>: one entry per live object, a generation per slot that moves on
// when the slot's object dies, and a free list so slots are reused (generations never are).
#include "engine/core/object.h"

#include <cassert>

namespace tickle {

namespace detail {
// Never destroyed: objects may outlive static destruction (a world held by a static).
SlotTable& slotTable = *new SlotTable;
}  // namespace detail

namespace {
detail::SlotTable& Table() { return detail::slotTable; }
}  // namespace

Object::Object() {
  detail::SlotTable& t = Table();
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
  detail::SlotTable& t = Table();
  assert(t.objects[slot_] == this);
  t.objects[slot_] = nullptr;
  t.freeSlots.push_back(slot_);
  --t.live;
}

size_t Object::LiveCount() { return Table().live; }

}  // namespace tickle
