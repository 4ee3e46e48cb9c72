// Internal to the animation module: the JSON readers behind AnimationAssets.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/skeleton_data.h"
#include "engine/core/content_bounds.h"

namespace tickle::animjson {

/// Reports the problems of one document, each as one error line "[anim] <source>: <key>: <what>",
/// and counts them; a document with problems is refused.
/// Only the first lines of a file are written; one closing line counts the rest.
class Problems {
 public:
  explicit Problems(std::string source)
      : source_(std::move(source)), lines_("[anim] " + source_ + ": ") {}
  void Add(std::string_view key, std::string_view what);
  int count() const { return int(lines_.count()); }
  const std::string& source() const { return source_; }

 private:
  std::string source_;
  content::ProblemLines lines_;
};

/// Longest clip, and latest key or event time, in seconds.
inline constexpr float kMaxClipSeconds = 3600;

std::shared_ptr<AnimationClip> ReadClip(const nlohmann::json& j, const std::string& key,
                                        Problems& problems);
std::shared_ptr<AnimatorController> ReadController(const nlohmann::json& j, Problems& problems);
std::shared_ptr<SkeletonData> ReadSkeletonData(const nlohmann::json& j, Problems& problems);
/// Checks "format_version" (1 is the only version so far).
void CheckVersion(const nlohmann::json& j, Problems& problems);

}  // namespace tickle::animjson
