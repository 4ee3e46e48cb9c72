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

// Stay messages go out every step for every touching pair, and most objects (floors, cells,
// plain props) have no component that listens. The base callbacks do nothing, so a component
// whose type keeps them can be passed over, and a side where nobody listens needs no message at
// all. The check reads the component's own entry for the callback (GCC's bound member function
// extraction); other compilers deliver to everyone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
template <class... Args>
auto HandlerOf(Component* c, void (Component::*method)(Args...)) {
  return reinterpret_cast<void (*)(Component*, Args...)>(c->*method);
}
#pragma GCC diagnostic pop

/// Whether a component of `go` has a `Method` of its own (&Component::OnTriggerStay, say).
template <auto Method>
bool Listens(const GameObject* go) {
  static const auto base = [] {
    struct Plain final : Component {};
    Plain probe;  // lives only for this read: object slots come and go as usual
    return HandlerOf(&probe, Method);
  }();
  if (!go) return false;
  for (auto& c : go->components())
    if (HandlerOf(c.get(), Method) != base) return true;
  return false;
}
#else
template <auto Method>
bool Listens(const GameObject* go) {
  return go != nullptr;
}
#endif

/// Whether a Stay message for a side with these target objects (the collider's, and its body's
/// when that is another object) reaches anyone.
template <auto TriggerStay, auto CollisionStay>
bool StayHeard(bool trigger, GameObject* const (&targets)[2]) {
  return trigger ? Listens<TriggerStay>(targets[0]) || Listens<TriggerStay>(targets[1])
                 : Listens<CollisionStay>(targets[0]) || Listens<CollisionStay>(targets[1]);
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
