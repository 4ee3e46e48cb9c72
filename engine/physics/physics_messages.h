// Private to the physics module: the table of touching pairs both worlds keep between steps,
// and delivery of one physics message to every component of an object (disabled ones
// included), safe against handlers that add or destroy components.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace tickle {

/// The key of a pair of colliders (`a` has the lower serial); triggers and collisions of the same
/// two colliders are different pairs.
inline uint64_t PairKey(uint32_t a, uint32_t b, bool trigger) {
  return (uint64_t(a) << 32) | b | (trigger ? 1ull << 63 : 0);
}

/// The index of pair `key` in `pairs`, a fresh record first seen at `step` when it is new.
/// Proxies have the collider as `col`; records a, b, key, firstStep and trigger fields.
template <class Record, class Proxy>
uint32_t FindOrAddPair(std::vector<Record>& pairs, std::unordered_map<uint64_t, uint32_t>& index,
                       uint64_t key, const Proxy* a, const Proxy* b, bool trigger, uint64_t step) {
  auto [it, inserted] = index.try_emplace(key, uint32_t(pairs.size()));
  if (inserted) {
    Record fresh;
    fresh.key = key;
    fresh.a = a->col;
    fresh.b = b->col;
    fresh.firstStep = step;
    fresh.trigger = trigger;
    pairs.push_back(std::move(fresh));
  }
  return it->second;
}

/// Calls fn(component) for each component of an active `go`. `scratch` is a reusable buffer
/// for the snapshot; nested use appends behind the caller's part.
template <class Fn>
void SendToComponents(GameObject* go, std::vector<Ref<Component>>& scratch, Fn&& fn) {
  if (!go || !go->activeInHierarchy()) return;
  const size_t base = scratch.size();
  for (auto& c : go->components()) scratch.emplace_back(c.get());
  const size_t end = scratch.size();
  for (size_t i = base; i < end; ++i)
    if (Component* c = scratch[i].get()) fn(c);
  scratch.resize(base);
}

}  // namespace tickle
