// Template registration of the animation components, and the resource loaders of animation
// assets (clips, controllers, skeleton data), which also make animation files follow the shared
// assets root.
#include "engine/anim/animation_assets.h"
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/io/registry.h"
#include "engine/io/resources.h"

namespace tickle {

namespace {
// Connects the animation assets and components to the resource and template systems. The
// initialiser of this constant runs during static initialisation; it registers a loader per asset
// type and gives AnimationAssets a resolver, so that both look for files in the same place. The
// codec and the registrations below it then let templates fill the fields of Animator and
// SkeletonAnimation.
[[maybe_unused]] const bool kAnimationLoaders = [] {
  Resources::RegisterLoader<AnimationClip>(
      {".json"}, [](const AssetFile& f) { return AnimationAssets::LoadClip(f.path); });
  Resources::RegisterLoader<AnimatorController>(
      {".json"}, [](const AssetFile& f) { return AnimationAssets::LoadController(f.path); });
  Resources::RegisterLoader<SkeletonData>(
      {".json"}, [](const AssetFile& f) { return AnimationAssets::LoadSkeletonData(f.path); });
  // LoadCached calls this with a path already stripped of its leading slashes and ".json", hence
  // the extension passed here. The display path is what problem reports show.
  AnimationAssets::SetResolver([](std::string_view path) {
    const std::filesystem::path file = Resources::FilePath(path, ".json");
    return AnimationFile{file.string(), Resources::DisplayPath(file)};
  });
  return true;
}();
}  // namespace

/// A shared asset held directly by a component: written as its resource path, loaded while the
/// template compiles.
template <class T>
struct SharedAssetCodec {
  static constexpr FieldKind kKind = FieldKind::Asset;
  static std::string TypeName() { return "Asset<" + detail::RegisteredTypeName(typeid(T)) + ">"; }
  // A failed read yields an empty result. The cast back from void is valid only because ReadAsset
  // was asked for this same T.
  static Compiled<std::shared_ptr<const T>> Compile(const Json& j, FieldContext& c) {
    std::string path;
    std::shared_ptr<const void> loaded;
    if (!c.ReadAsset(j, typeid(T), false, path, loaded)) return {};
    return detail::Constant(std::static_pointer_cast<const T>(loaded));
  }
};
// These specialisations must stay above the registrations, since a template has to be specialised
// before its first use.
template <>
struct FieldCodec<std::shared_ptr<const AnimatorController>>
    : SharedAssetCodec<AnimatorController> {};
template <>
struct FieldCodec<std::shared_ptr<const SkeletonData>> : SharedAssetCodec<SkeletonData> {};

TICKLE_ENUM(AnimatorUpdateMode, {{"Normal", AnimatorUpdateMode::Normal},
                                 {"AnimatePhysics", AnimatorUpdateMode::AnimatePhysics},
                                 {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});

// The strings are the keys templates use, so a member can be renamed freely, but changing a string
// breaks existing documents.
TICKLE_COMPONENT(Animator) {
  r.Field("runtimeAnimatorController", &Animator::controller_);
  r.Field("speed", &Animator::speed);
  r.Field("updateMode", &Animator::updateMode);
  r.Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable);
}

// Used by the "skeleton" field of SkeletonAnimation below; color is the one value a template can
// set in it.
TICKLE_STRUCT(Skeleton) {
  r.Field("color", &Skeleton::color);
}

TICKLE_COMPONENT(SkeletonAnimation) {
  r.Field("skeletonDataAsset", &SkeletonAnimation::data_);
  r.Field("AnimationName", &SkeletonAnimation::startingAnimation);
  r.Field("loop", &SkeletonAnimation::loop);
  r.Field("timeScale", &SkeletonAnimation::timeScale);
  r.Field("skeleton", &SkeletonAnimation::skeleton_);
}

}  // namespace tickle
