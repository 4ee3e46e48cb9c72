// Shared set-up of the animation tests: the fixture assets root.
#pragma once

#include <string>

#include "engine/anim/animation_assets.h"

namespace tickle::testing_anim {

inline void UseFixtureAssets() {
  AnimationAssets::SetResolver(nullptr);
  AnimationAssets::SetRoot(std::string(TICKLE_SOURCE_DIR) + "/tests/engine/anim/fixtures");
  AnimationAssets::UnloadAll();
}

}  // namespace tickle::testing_anim
