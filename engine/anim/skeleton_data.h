// SkeletonData: the named animations of a skeletal model (clips over its bone hierarchy) and the
// crossfade times between them. Immutable once loaded and shared.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace tickle {

struct SkeletonMix {
  std::string from, to;
  float duration = 0;  // seconds
};

class SkeletonData {
 public:
  std::string name;
  /// Crossfade seconds between two animations that have no entry in `mixes`.
  float defaultMix = 0.2f;
  std::vector<SkeletonMix> mixes;
  std::vector<std::shared_ptr<const AnimationClip>> animations;

  /// Exact-name linear search; null if absent.
  std::shared_ptr<const AnimationClip> FindAnimation(std::string_view animationName) const {
    for (auto& a : animations)
      if (a->name == animationName) return a;
    return nullptr;
  }
  float GetMix(std::string_view from, std::string_view to) const {
    for (const SkeletonMix& m : mixes)
      if (m.from == from && m.to == to) return m.duration;
    return defaultMix;
  }
};

}  // namespace tickle
