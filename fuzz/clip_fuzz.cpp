// Fuzzes the animation readers: any bytes are read as a clip, a controller and skeleton data; a
// clip that loads is sampled onto objects named by its tracks at ordinary and extreme times.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/anim/animation_assets.h"
#include "engine/anim/animation_clip.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tickle::Log::SetStderr(false);
  tickle::AnimationAssets::SetRoot(TICKLE_SOURCE_DIR "/assets");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tickle;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  AnimationAssets::ParseController(text, "fuzz.json");
  AnimationAssets::ParseSkeletonData(text, "fuzz.json");
  auto clip = AnimationAssets::ParseClip(text, "fuzz.json");
  if (clip) {
    World world;
    GameObject* root = world.CreateGameObject("Root");
    for (const ClipTrack& track : clip->tracks) {
      if (track.path.empty() || root->transform()->Find(track.path)) continue;
      world.CreateGameObject(track.path, root->transform());  // a name with '/' is simply missed
    }
    ClipBinding binding(clip, *root->transform());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float t : {0.0f, clip->length * 0.5f, clip->length, -1.0f, 1e30f, nan}) {
      binding.Sample(clip->WrapTime(t));
      clip->SampleAt(*root->transform(), t);
    }
  }
  AnimationAssets::UnloadAll();
  return 0;
}
