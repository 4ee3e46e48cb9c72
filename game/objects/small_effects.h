// The small effects of level scenes that act on their own when their object becomes active or on
// its first frame: hit effect, emoji shrink, delayed animation trigger, semi-transparency.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/io/asset.h"

namespace tickle {

class Animator;
class ParticleSystem;
class Renderer;

/// Plays its particle systems (with their children) on each activation and switches its own
/// object off 2 s later; reactivating it replays the effect.
class FXHit : public Component {
 public:
  static constexpr float kLifeSeconds = 2.0f;
  std::vector<Ref<ParticleSystem>> _particles;

  void OnEnable() override;
};

/// Shrinks its object to scale 0 in 0.1 s, 2 s after its first frame (once per lifetime). The
/// object stays active.
class HideEmoji : public Component {
 public:
  static constexpr float kShowSeconds = 2.0f;
  static constexpr float kShrinkSeconds = 0.1f;

  void Start() override;
};

/// On each activation freezes `_animator`, then `_delay` seconds later lets it run again and
/// fires the trigger named like `playAnimClip`.
class PlayAnimationOnEnable : public Component {
 public:
  Ref<Animator> _animator;
  Asset<AnimationClip> playAnimClip;
  float _delay = 0;

  void OnEnable() override;
  /// Author preview: freezes `_animator` in the first frame of the state named like the clip.
  void Preview();
  /// The clip's name; empty when unset or not loading.
  std::string ClipName() const;
};

/// On each activation freezes the animator of its object and gives every renderer of its active
/// hierarchy (one per object) alpha kAlpha, keeping the colour. Inactive children are left alone.
class SetAlpha : public Component {
 public:
  static constexpr float kAlpha = 0.392f;
  /// Run time only: the renderers made semi-transparent by the last activation.
  std::vector<Ref<Renderer>> _renderers;
  /// Run time only: the animator of the same object.
  Ref<Animator> _animator;

  void OnEnable() override;
};

}  // namespace tickle
