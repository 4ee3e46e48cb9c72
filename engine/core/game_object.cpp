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
  ForgetFoundComponents();
  components_.clear();
  ForgetFoundComponents();
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  ForgetFoundComponents();
  if (activeInHierarchy_ && !destroying_) world_->Activate(raw);
  return raw;
}

void GameObject::SetActive(bool active) {
  if (destroying_ || activeSelf_ == active) return;
  activeSelf_ = active;
  PropagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

namespace {
// The components or children an activation walks, taken before the first callback so that the
// callbacks may change the lists. Kept on the stack for the usual small object, so switching
// objects on and off (pools, recycled list rows) allocates nothing.
template <class T>
class Snapshot {
 public:
  template <class List>
  explicit Snapshot(const List& list) : size_(list.size()) {
    if (size_ > kInline) heap_.resize(size_);
    Ref<T>* out = data();
    for (size_t i = 0; i < size_; ++i) out[i] = list[i].get();
  }
  const Ref<T>* begin() const { return size_ > kInline ? heap_.data() : inline_; }
  const Ref<T>* end() const { return begin() + size_; }

 private:
  static constexpr size_t kInline = 16;
  Ref<T>* data() { return size_ > kInline ? heap_.data() : inline_; }
  Ref<T> inline_[kInline];
  std::vector<Ref<T>> heap_;
  size_t size_;
};
}  // namespace

void GameObject::PropagateActive(bool parentActive) {
  bool now = parentActive && activeSelf_ && !destroying_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  Ref<GameObject> self(this);

  if (!components_.empty()) {
    Snapshot<Component> comps(components_);
    for (const Ref<Component>& ref : comps) {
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
  Snapshot<GameObject> kids(children_);
  for (const Ref<GameObject>& ref : kids) {
    if (!self) return;
    GameObject* ch = ref.get();
    if (ch && ch->parent_ == this) ch->PropagateActive(activeInHierarchy_);
  }
}

bool GameObject::inDestruction() const { return destroying_; }

}  // namespace tickle
