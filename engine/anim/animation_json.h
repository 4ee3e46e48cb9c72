// Internal to the animation module: the JSON readers behind AnimationAssets.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/skeleton_data.h"

namespace tickle::animjson {

/// Reports the problems of one document, each as one error line "[anim] <source>: <key>: <what>",
/// and counts them; a document with problems is refused.
class Problems {
 public:
  explicit Problems(std::string source) : source_(std::move(source)) {}
  void Add(std::string_view key, std::string_view what);
  int count() const { return count_; }
  const std::string& source() const { return source_; }

 private:
  std::string source_;
  int count_ = 0;
};

std::shared_ptr<AnimationClip> ReadClip(const nlohmann::json& j, const std::string& key,
                                        Problems& problems);
std::shared_ptr<AnimatorController> ReadController(const nlohmann::json& j, Problems& problems);
std::shared_ptr<SkeletonData> ReadSkeletonData(const nlohmann::json& j, Problems& problems);
/// Checks "format_version" (1 is the only version so far).
void CheckVersion(const nlohmann::json& j, Problems& problems);

}  // namespace tickle::animjson
