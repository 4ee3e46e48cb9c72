// Private to the physics module: delivery of one physics message to every component of an
// object (disabled ones included), safe against handlers that add or destroy components.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace tickle {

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
