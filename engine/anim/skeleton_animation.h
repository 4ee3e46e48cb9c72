// SkeletonAnimation: a skeletal model on its object: the bones are the objects below it, posed by
// the named animations of its skeleton data through an AnimationState, and tinted as a whole by
// the skeleton colour. Advances in its own Update by the frame's game time times timeScale.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton_data.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/io/registered.h"

namespace tickle {

/// The posed model's whole-body values.
struct Skeleton {
  /// Multiplies every part's colour when drawn; fading the model animates its alpha.
  Color color = Color::White();
  void SetColor(const Color& c) { color = c; }
  float a() const { return color.a; }
  void SetAlpha(float alpha) { color.a = alpha; }
};

class SkeletonAnimation : public Component {
 public:
  // ---- Data ----
  /// Loads the skeleton data by asset path (see AnimationAssets); a bad path leaves none.
  void SetSkeletonDataAsset(std::string_view path);
  void SetSkeletonData(std::shared_ptr<const SkeletonData> data);
  const std::shared_ptr<const SkeletonData>& skeletonData() const { return data_; }
  const std::string& skeletonDataAssetPath() const { return dataPath_; }

  // ---- Settings (read when the component first runs) ----
  /// Animation started on track 0 at start-up, with `loop`.
  std::string startingAnimation;
  bool loop = false;
  /// Multiplier on the frame time.
  float timeScale = 1;

  /// Name of track 0's current animation ("" when empty).
  std::string AnimationName() const;
  /// Sets track 0 to that animation with `loop`, unless it already plays it; "" clears track 0;
  /// an unknown name is ignored without a message.
  void SetAnimationName(const std::string& name);

  Skeleton& skeleton() { return skeleton_; }
  const Skeleton& skeleton() const { return skeleton_; }
  AnimationState& state() { return state_; }

  /// Advances by `deltaSeconds` (times timeScale) and poses the bones, as Update does each frame.
  void Update(float deltaSeconds);
  void Update() override;
  void Awake() override;
  const char* TypeName() const override { return "SkeletonAnimation"; }

 private:
  TICKLE_REGISTERED(SkeletonAnimation);
  void Initialize();
  std::shared_ptr<const SkeletonData> data_;  // templates assign it directly
  Skeleton skeleton_;
  AnimationState state_;
  std::string dataPath_;
  bool initialized_ = false;
};

}  // namespace tickle
