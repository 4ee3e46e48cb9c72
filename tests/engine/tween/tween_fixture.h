// A fixed-clock world for the tween tests (every frame is exactly 1/60 s) and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/dotween.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_system.h"

namespace tickle {

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() { world.SetFixedClock(true); }

  Transform* Make(const std::string& name, Vector3 position = {}) {
    GameObject* go = world.CreateGameObject(name);
    go->transform()->SetPosition(position);
    return go->transform();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame();
  }
  TweenSystem& tweens() { return *world.System<TweenSystem>(); }

  World world;
};

/// Records named events in order.
struct EventLog {
  std::vector<std::string> events;
  TweenCallback Add(std::string name) {
    return [this, name] { events.push_back(name); };
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (auto& e : events) n += e == name;
    return n;
  }
};

}  // namespace tickle
