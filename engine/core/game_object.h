// GameObject: a named, tagged node of the world's tree. It owns its transform, its components and
// its children (in sibling order); everything else refers to it through Ref<GameObject>.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace tickle {

class World;

class GameObject : public Object {
 public:
  /// Creates an object in `world`: as a root when `parent` is null, else as the parent's last
  /// child (keeping local values zero). Use World::CreateGameObject.
  GameObject(World& world, std::string name);
  ~GameObject() override;

  World& world() const { return *world_; }
  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activation runs Awake/OnEnable (first activation) or OnEnable on the components of every
  /// object whose activeInHierarchy changes; deactivation runs OnDisable and stops their routines.
  void SetActive(bool active);
  /// Set by Destroy() until the destruction runs.
  bool pendingDestroy() const { return pendingDestroy_; }

  /// Adds a component. On an active object its Awake and OnEnable run before this returns.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  /// Adds an already constructed component (the template loader uses it).
  Component* AttachComponent(std::unique_ptr<Component> c);

  /// The first component (in attachment order) that is a T and not destroyed, or null.
  template <class T>
  T* GetComponent() const {
    if constexpr (std::is_same_v<T, Transform>) {
      return const_cast<Transform*>(&transform_);
    } else {
      const std::type_info* type = &typeid(T);
      for (const FoundComponent& f : found_)
        if (f.type == type) return static_cast<T*>(f.component);
      T* first = nullptr;
      for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) {
          first = t;
          break;
        }
      found_.push_back({type, const_cast<std::remove_const_t<T>*>(first)});
      return first;
    }
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  /// Self first, then descendants depth-first in sibling order; inactive objects are skipped
  /// unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  /// Self first, then each ancestor.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
      if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

 private:
  friend class Transform;
  friend class World;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    if constexpr (std::is_same_v<T, Transform>) out.push_back(const_cast<Transform*>(&transform_));
    for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
  }
  void PropagateActive(bool parentActive);
  bool inDestruction() const;
  /// Called whenever a component is attached, marked destroyed or removed.
  void ForgetFoundComponents() const { found_.clear(); }

  // What GetComponent<T> answered, per T, since the components last changed: lookups by type run
  // every frame (layout, physics messages, game code) and a type test per component is dear.
  struct FoundComponent {
    const std::type_info* type;
    void* component;  // the T*, or null for none
  };

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool pendingDestroy_ = false;
  bool destroying_ = false;
  GameObject* parent_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
  mutable std::vector<FoundComponent> found_;
};

}  // namespace tickle
