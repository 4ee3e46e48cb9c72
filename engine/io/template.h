// Template: a compiled JSON template (prefab, level, scene) ready to instantiate. Compiling
// validates the whole file and reduces it to flat objects with pre-resolved field appliers, so an
// instantiation walks no JSON and looks nothing up by name. The JSON shape: TEMPLATES.md.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/io/registry.h"

namespace tickle {

class World;

class Template {
 public:
  /// The format this build reads and writes ("format_version").
  static constexpr int kFormatVersion = 1;
  /// Most objects and components one template may hold, its nested templates included, and how
  /// deep templates may nest inside each other (shipped levels: under 100 objects, 110
  /// components, templates 3 deep).
  static constexpr size_t kMaxObjects = 4096;
  static constexpr size_t kMaxComponents = 8192;
  static constexpr size_t kMaxNesting = 16;

  /// Compiles a template from JSON text. `path` is its resource path (nested templates are still
  /// found through Resources) and `display` how error lines name the file. Every problem gets one
  /// "[template] ..." error line; then the result is null.
  static std::shared_ptr<const Template> Compile(std::string_view jsonText, std::string path,
                                                 std::string display);

  /// Resource path ("Prefabs/Cell"), or what Compile was given.
  const std::string& path() const { return path_; }
  /// The root object's name (what instances are called).
  const std::string& name() const { return nodes_.front().name; }
  size_t ObjectCount() const { return nodes_.size(); }
  size_t ComponentCount() const { return components_.size(); }
  bool rootActive() const { return nodes_.front().active; }

  /// Creates an instance: the whole tree is built with its root inactive, every field is applied
  /// and every reference resolved, the root is put under `parent` (null: a root of `world`), then
  /// the root is activated if the template's root is active, which runs Awake and OnEnable of
  /// each component in tree order before this returns. The template's root placement becomes the
  /// instance's local placement under `parent`, or its world placement with
  /// instantiateInWorldSpace. Never fails.
  GameObject* Instantiate(World& world, Transform* parent = nullptr,
                          bool instantiateInWorldSpace = false) const;
  /// As above under `parent`'s world.
  GameObject* Instantiate(Transform* parent, bool instantiateInWorldSpace = false) const;
  /// An instance placed at a world position and rotation (its scale stays the template's).
  GameObject* Instantiate(World& world, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr) const;

  /// Looks up the object index of an id ("lvl", "c0/spikes"); -1 if none. For tools and tests.
  int FindObject(std::string_view id) const;

 private:
  friend class detail::CompileState;
  struct BoundApplier {
    FieldApplier apply;
    uint32_t objectBase, componentBase;  // the applier's indexes are relative to these
  };
  struct Node {
    int32_t parent;  // index of an earlier node; -1 for the root
    std::string name, tag;
    bool active;
    int32_t layer;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    std::string path;  // "Board/Cell_2" relative to the root ("" for the root)
  };
  struct ComponentNode {
    const ComponentType* type;
    uint32_t node;
    bool enabled;
    std::vector<BoundApplier> appliers;
  };
  struct Target {
    bool isComponent;
    uint32_t index;
  };

  GameObject* Build(World& world, Transform* parent, bool worldSpace, const Vector3* position,
                    const Quaternion* rotation) const;

  std::string path_;
  std::string display_;
  std::vector<Node> nodes_;                // parents before children, siblings in order
  std::vector<ComponentNode> components_;  // per object in attachment order
  std::unordered_map<std::string, Target> ids_;
  std::unordered_map<const RegisteredType*, size_t> budgets_;  // components per budgeted kind
};

/// Instantiates `prefab` (Template::Instantiate) under `parent`, in `parent`'s world, or as a root
/// of World::Current() without one. Null when the asset does not load.
GameObject* Instantiate(const Asset<Template>& prefab, Transform* parent = nullptr,
                        bool instantiateInWorldSpace = false);
GameObject* Instantiate(const Asset<Template>& prefab, const Vector3& position,
                        const Quaternion& rotation, Transform* parent = nullptr);

}  // namespace tickle
