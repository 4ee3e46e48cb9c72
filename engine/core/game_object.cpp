// Game object activation. Walks take snapshots (as references) of components and children, so a
// callback that adds, removes, re-parents or destroys objects never invalidates the walk.
#include "engine/core/game_object.h"

#include "engine/core/world.h"

namespace tickle {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
  transform_.gameObject_ = this;
}

GameObject::~GameObject() {
  // Children go first, then components, then the transform (member order does this too; spelt
  // out because components' destructors may still look at children's Refs).
  children_.clear();
  components_.clear();
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  if (activeInHierarchy_ && !destroying_) world_->Activate(raw);
  return raw;
}

void GameObject::SetActive(bool active) {
  if (destroying_ || activeSelf_ == active) return;
  activeSelf_ = active;
  PropagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::PropagateActive(bool parentActive) {
  bool now = parentActive && activeSelf_ && !destroying_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  Ref<GameObject> self(this);

  if (!components_.empty()) {
    std::vector<Ref<Component>> comps;
    comps.reserve(components_.size());
    for (auto& c : components_) comps.emplace_back(c.get());
    for (auto& ref : comps) {
      if (!self) return;
      Component* c = ref.get();
      if (!c || c->destroyed_ || c->gameObject_ != this) continue;
      if (now) {
        if (!activeInHierarchy_) break;  // an Awake switched us off again
        world_->Activate(c);
      } else {
        if (activeInHierarchy_) break;  // an OnDisable switched us on again
        world_->Disable(c, true);
      }
    }
  }
  if (!self || children_.empty()) return;
  std::vector<Ref<GameObject>> kids;
  kids.reserve(children_.size());
  for (auto& ch : children_) kids.emplace_back(ch.get());
  for (auto& ref : kids) {
    if (!self) return;
    GameObject* ch = ref.get();
    if (ch && ch->parent_ == this) ch->PropagateActive(activeInHierarchy_);
  }
}

bool GameObject::inDestruction() const { return destroying_; }

}  // namespace tickle
