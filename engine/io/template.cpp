// Instantiating a compiled template: objects, then components, then fields (references need
// every object and component of the instance), then placement, then activation.
#include "engine/io/template.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tickle {

// Needs at least one node, which Compile ensures by rejecting a template without a root. Position
// and rotation are given together or both left null.
GameObject* Template::Build(World& world, Transform* parent, bool worldSpace,
                            const Vector3* position, const Quaternion* rotation) const {
  // Both lists get their final size now, because the appliers receive raw pointers into them. Slot
  // i belongs to node i or component i of the template.
  std::vector<GameObject*> objects(nodes_.size());
  std::vector<Component*> components(components_.size());
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    GameObject* go;
    if (i == 0) {
      // The root stays inactive until everything below is in place: no callback sees a
      // half-built instance.
      go = world.CreateGameObject(n.name);
      go->SetActive(false);
    } else {
      // Nodes are stored parents first, so the parent's slot is already filled.
      go = world.CreateGameObject(n.name, objects[n.parent]->transform());
      if (!n.active) go->SetActive(false);
    }
    go->SetTag(n.tag);
    go->SetLayer(n.layer);
    Transform* t = go->transform();
    t->SetLocalPosition(n.position);
    t->SetLocalRotation(n.rotation);
    t->SetLocalScale(n.scale);
    objects[i] = go;
  }
  for (size_t i = 0; i < components_.size(); ++i) {
    const ComponentNode& c = components_[i];
    components[i] = objects[c.node]->AttachComponent(c.type->Create());
    if (!c.enabled) components[i]->SetEnabled(false);
  }
  // A separate loop, because a field may refer to a component that comes later in the list.
  for (size_t i = 0; i < components_.size(); ++i) {
    void* self = static_cast<Component*>(components[i]);
    // The bases shift an applier's own indexes to where its template was inlined: with objectBase
    // 5, its object 2 is objects[7]. Appliers run in stored order, so an override, appended later,
    // wins over the value it replaces.
    for (const BoundApplier& a : components_[i].appliers)
      a.apply(self,
              InstanceContext{objects.data() + a.objectBase, components.data() + a.componentBase});
  }
  GameObject* root = objects[0];
  // Parenting comes before the world placement, which would otherwise be altered by the move under
  // the parent.
  if (parent) root->transform()->SetParent(parent, worldSpace);
  if (position) root->transform()->SetPositionAndRotation(*position, *rotation);
  if (nodes_[0].active) root->SetActive(true);
  return root;
}

GameObject* Template::Instantiate(World& world, Transform* parent,
                                  bool instantiateInWorldSpace) const {
  return Build(world, parent, instantiateInWorldSpace, nullptr, nullptr);
}

GameObject* Template::Instantiate(Transform* parent, bool instantiateInWorldSpace) const {
  // A parent decides the world; the current world is asked for only when there is none.
  World* world = parent ? &parent->gameObject()->world() : World::Current();
  if (!world) {
    Log::Error("[template] " + display_ + ": instantiated with no world");
    return nullptr;
  }
  return Build(*world, parent, instantiateInWorldSpace, nullptr, nullptr);
}

GameObject* Template::Instantiate(World& world, const Vector3& position, const Quaternion& rotation,
                                  Transform* parent) const {
  // The false has no lasting effect on position or rotation, since both are set in world space
  // after parenting. The scale stays local to the parent.
  return Build(world, parent, false, &position, &rotation);
}

int Template::FindObject(std::string_view id) const {
  auto it = ids_.find(std::string(id));
  if (it == ids_.end()) return -1;
  // The id of a component gives the object that carries it. Ids marked broken do not get this far,
  // since the compile that made them fails.
  return it->second.isComponent ? int(components_[it->second.index].node) : int(it->second.index);
}

GameObject* Instantiate(const Asset<Template>& prefab, Transform* parent,
                        bool instantiateInWorldSpace) {
  const Template* t = prefab.get();
  return t ? t->Instantiate(parent, instantiateInWorldSpace) : nullptr;
}

GameObject* Instantiate(const Asset<Template>& prefab, const Vector3& position,
                        const Quaternion& rotation, Transform* parent) {
  const Template* t = prefab.get();
  if (!t) return nullptr;
  // The placing overload needs an explicit world, so it is chosen here by the same rule as in
  // Template::Instantiate.
  World* world = parent ? &parent->gameObject()->world() : World::Current();
  if (!world) return nullptr;
  return t->Instantiate(*world, position, rotation, parent);
}

}  // namespace tickle
