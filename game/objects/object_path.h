// ObjectPath: the names from the root down to an object, for content error lines.
#pragma once

#include <string>

#include "engine/core/game_object.h"

namespace tickle {

/// "Level_3/Board/Cell_2/Spikes"; "(none)" for a null object.
inline std::string ObjectPath(const GameObject* go) {
  if (!go) return "(none)";
  std::string path = go->name();
  for (const GameObject* p = go->parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

}  // namespace tickle
