// AnimationAssets: loads clips, animator controllers and skeleton data from JSON files under the
// assets root ("Animations/Charactor/Walk" is <root>/Animations/Charactor/Walk.json), parses each
// file once and keeps it cached. Bad files log one "[anim]" error line per problem, naming the
// file and the key, and load as null; callers go on without the animation.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/skeleton_data.h"

namespace tickle {

/// Where the file of an asset path is, and how error lines name it.
struct AnimationFile {
  std::string file;
  std::string display;
};

class AnimationAssets {
 public:
  using Resolver = std::function<AnimationFile(std::string_view path)>;

  /// Cached loads by asset path (without ".json"; a trailing ".json" is accepted). Null when the
  /// file is missing or invalid; the failure is cached too, so it is reported once.
  static std::shared_ptr<const AnimationClip> LoadClip(std::string_view path);
  static std::shared_ptr<const AnimatorController> LoadController(std::string_view path);
  static std::shared_ptr<const SkeletonData> LoadSkeletonData(std::string_view path);

  /// Parses a document held in memory; `source` names it in error lines. Clips a controller or
  /// skeleton names by asset path are loaded through the cache.
  static std::shared_ptr<const AnimationClip> ParseClip(std::string_view json,
                                                        std::string_view source);
  static std::shared_ptr<const AnimatorController> ParseController(std::string_view json,
                                                                   std::string_view source);
  static std::shared_ptr<const SkeletonData> ParseSkeletonData(std::string_view json,
                                                               std::string_view source);

  /// Folder the asset paths are relative to when no resolver is set ("assets" by default).
  static void SetRoot(std::string root);
  static std::string Root();
  /// Maps asset paths to files (the resource module installs one that follows its root); an
  /// empty resolver goes back to <root>/<path>.json.
  static void SetResolver(Resolver resolver);
  /// Forgets every cached asset (the ones in use stay alive with their holders).
  static void UnloadAll();
};

}  // namespace tickle
