// The object pool: `Pool` recycles instances of a few templates (hit effects and the like)
// instead of creating and destroying them, reusing the idle instance that waited longest;
// `ObjectPoolManager` registers every pool under its scene object's name. Main thread only.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/io/asset.h"

namespace tickle {

class GameObject;
class Pool;
class Template;
class Transform;

/// One managed template of a pool and its instances. Each instance is in exactly one list:
/// `inactive` (deactivated, under `_Container`) or `active` (handed out, anywhere). Lists hold
/// weak references: an instance destroyed by someone else reads empty and is dropped when met.
struct PoolOptions {
  std::vector<Ref<GameObject>> active;   // handed out, in the order they were handed out
  std::deque<Ref<GameObject>> inactive;  // idle, oldest first
  Asset<Template> prefab;
  int count = 1;  // instances created in advance
  Ref<Transform> _Container;

  /// Sets the container and creates `count` idle instances under it (none for 0 or less).
  void Init(Transform* parent);
  /// Hands out an instance at a world position and rotation: the oldest idle one (staying under
  /// the container), else a new one under the container. Null when the template does not load.
  GameObject* Active(const Vector3& position, const Quaternion& rotation);
  /// Hands out an instance under `parent` (null: a root) with these local values and local
  /// scale (1, 1, 1).
  GameObject* ActiveLocal(const Vector3& localPosition, const Quaternion& localRotation,
                          Transform* parent);
  /// Takes an instance back: under the container, deactivated, last in `inactive`.
  void Deactive(GameObject* obj);
  /// Takes back every handed-out instance, the last handed out first.
  void DeactiveAll();
  /// The name every instance gets: the template's root name (its file name while it does not
  /// load).
  std::string PrefabName() const;
  /// True if `obj` is handed out by this entry.
  bool IsActive(const GameObject* obj) const;

 private:
  GameObject* Create(const Vector3& position, const Quaternion& rotation);
  GameObject* TakeOldestIdle();
};

class Pool : public Component {
 public:
  std::vector<PoolOptions> _PoolOptions;  // one entry per managed template, set by the author

  /// Registers with ObjectPoolManager::instance, then warms up every entry in list order.
  void Awake() override;
  void OnDestroy() override;

  /// An instance of the first entry whose template's name is `prefabname` (exact), at a world
  /// position and rotation; null after an error line when no entry matches.
  GameObject* Spawn(std::string_view prefabname, const Vector3& position,
                    const Quaternion& rotation);
  /// The same for the entry whose template is `prefab` (the same resource path).
  GameObject* Spawn(const Asset<Template>& prefab, const Vector3& position,
                    const Quaternion& rotation);
  /// An instance of the entry whose template is `prefab`, under `parent` with local values.
  GameObject* SpawnLocal(const Asset<Template>& prefab, const Vector3& localPosition,
                         const Quaternion& localRotation, Transform* parent);
  /// Gives a handed-out instance back; anything else gets an error line and changes nothing.
  void DeSpawn(GameObject* obj);
  /// Gives back every instance of every entry, the last entry first.
  void DeActiveAll();

 private:
  PoolOptions* FindByPrefab(const Asset<Template>& prefab);
};

class ObjectPoolManager : public Component {
 public:
  static inline ObjectPoolManager* instance = nullptr;
  static constexpr const char* fxHitPool = "FxHitPool";

  std::unordered_map<std::string, Ref<Pool>> _Pool;  // keyed by the pool's scene-object name
  Asset<Template> fxHitPrefab;

  void Awake() override;
  void OnDestroy() override;

  /// Registers `pool` under its object's name; a pool already registered is ignored. False
  /// (after an error line) when another live pool holds that name.
  bool AddNewPool(Pool* pool);
  /// Forgets `pool` if it is registered under its name (a destroyed pool must not linger).
  void RemovePool(Pool* pool);
};

}  // namespace tickle
