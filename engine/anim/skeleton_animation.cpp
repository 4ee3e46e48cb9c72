// SkeletonAnimation: start-up animation, the frame step and the track-0 name shortcut.
#include "engine/anim/skeleton_animation.h"

#include "engine/anim/animation_assets.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace tickle {

void SkeletonAnimation::SetSkeletonDataAsset(std::string_view path) {
  SetSkeletonData(path.empty() ? nullptr : AnimationAssets::LoadSkeletonData(path));
  // Stored last, because SetSkeletonData clears the path; data set directly therefore reports an
  // empty one.
  dataPath_ = std::string(path);
}

void SkeletonAnimation::SetSkeletonData(std::shared_ptr<const SkeletonData> data) {
  data_ = std::move(data);
  dataPath_.clear();
  initialized_ = false;
  // On an inactive object start-up waits for Awake or the first Update.
  if (gameObject() && gameObject()->activeInHierarchy()) Initialize();
}

void SkeletonAnimation::Awake() {
  Initialize();
}

// Fields may be set after the component was added, so start-up also runs on the first update.
void SkeletonAnimation::Initialize() {
  // Comparing pointers also catches data assigned straight to data_, which bypasses the setter and
  // its reset of initialized_.
  if (state_.data() != data_) {
    state_.SetData(data_);
    initialized_ = false;
  }
  // Without data the component stays uninitialized, so each later call tries again.
  if (initialized_ || !state_.data()) return;
  initialized_ = true;
  if (!startingAnimation.empty() && state_.data()->FindAnimation(startingAnimation))
    state_.SetAnimation(0, startingAnimation, loop);
  // Poses the bones right away, before time has advanced.
  if (transform()) state_.Apply(*transform());
}

std::string SkeletonAnimation::AnimationName() const {
  TrackEntry* e = state_.GetCurrent(0);
  return e ? e->animationName() : std::string();
}

void SkeletonAnimation::SetAnimationName(const std::string& name) {
  // Start-up has to come first: run later, it would replace the animation chosen here with
  // startingAnimation.
  Initialize();
  TrackEntry* current = state_.GetCurrent(0);
  // Asking for the running animation does not restart it, so callers may set the same name every
  // frame.
  if (current && current->animationName() == name) return;
  if (name.empty()) {
    state_.ClearTrack(0);
    return;
  }
  if (!state_.data() || !state_.data()->FindAnimation(name)) return;
  state_.SetAnimation(0, name, loop);
}

void SkeletonAnimation::Update(float deltaSeconds) {
  Initialize();
  // Time moves before the pose is applied, so the bones show this frame's time.
  state_.Update(deltaSeconds * timeScale);
  if (transform()) state_.Apply(*transform());
}

void SkeletonAnimation::Update() {
  Update(world().deltaTime());
}

}  // namespace tickle
