#include "game/objects/small_effects.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/io/registry.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/tween/shortcuts.h"
#include "game/core/utility.h"
#include "game/objects/object_path.h"

namespace tickle {

namespace {

// Calls `fn` on `go` and every descendant whose own active flag is set, skipping inactive
// subtrees. During the OnEnable of an object being activated its children are not marked active
// in the hierarchy yet, so the flags tell what is about to be active.
template <class Fn>
void ForActiveHierarchy(GameObject* go, const Fn& fn) {
  fn(go);
  for (const auto& child : go->children())
    if (child->activeSelf()) ForActiveHierarchy(child.get(), fn);
}

}  // namespace

TICKLE_COMPONENT(FXHit) {
  r.Field("_particles", &FXHit::_particles);
}
TICKLE_COMPONENT(HideEmoji) {}
TICKLE_COMPONENT(PlayAnimationOnEnable) {
  r.Field("_animator", &PlayAnimationOnEnable::_animator);
  r.Field("playAnimClip", &PlayAnimationOnEnable::playAnimClip);
  r.Field("_delay", &PlayAnimationOnEnable::_delay);
}
TICKLE_COMPONENT(SetAlpha) {}

void FXHit::OnEnable() {
  auto play = [](GameObject* go) {
    for (ParticleSystem* system : go->GetComponents<ParticleSystem>()) system->Play(false);
  };
  for (const Ref<ParticleSystem>& p : _particles) {
    ParticleSystem* system = p.get();
    if (!system) continue;
    // The system and the systems below it, as Play(true) would once the hierarchy is marked
    // active.
    system->Play(false);
    for (const auto& child : system->gameObject()->children())
      if (child->activeSelf()) ForActiveHierarchy(child.get(), play);
  }
  Ref<GameObject> self(gameObject());
  Utility::Delay(
      this,
      [self] {
        if (GameObject* go = self.get()) go->SetActive(false);
      },
      kLifeSeconds);
}

void HideEmoji::Start() {
  Ref<Transform> t(transform());
  Utility::Delay(
      this,
      [t] {
        if (Transform* tr = t.get()) DOScale(tr, Vector3::Zero(), kShrinkSeconds);
      },
      kShowSeconds);
}

std::string PlayAnimationOnEnable::ClipName() const {
  if (const auto& clip = playAnimClip.Get()) return clip->name;
  return {};
}

void PlayAnimationOnEnable::OnEnable() {
  Animator* animator = _animator.get();
  if (!animator) {
    Log::Error("[game] PlayAnimationOnEnable on \"" + ObjectPath(gameObject()) +
               "\": _animator is not set");
    return;
  }
  animator->speed = 0;
  Ref<PlayAnimationOnEnable> self(this);
  Utility::Delay(
      this,
      [self] {
        PlayAnimationOnEnable* s = self.get();
        Animator* a = s ? s->_animator.get() : nullptr;
        if (!a) return;
        a->speed = 1;
        Utility::SetTrigger(a, s->ClipName());
      },
      _delay);
}

void PlayAnimationOnEnable::Preview() {
  Animator* animator = _animator.get();
  if (!animator) return;
  animator->speed = 0;
  animator->Play(ClipName());
  animator->Update(world().deltaTime());
}

void SetAlpha::OnEnable() {
  Animator* animator = gameObject()->GetComponent<Animator>();
  _animator = animator;
  if (animator) animator->speed = 0;
  _renderers.clear();
  ForActiveHierarchy(gameObject(), [this](GameObject* go) {
    if (Renderer* r = go->GetComponent<Renderer>()) _renderers.push_back(r);
  });
  for (const Ref<Renderer>& r : _renderers) r->material()->SetAlpha(kAlpha);
}

}  // namespace tickle
