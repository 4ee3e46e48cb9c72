// Pool bookkeeping. Reuse is first-in, first-out over the idle list, so an effect given back
// early is the next one handed out; pools grow on demand and never shrink.
#include "game/objects/pool.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/io/template.h"

namespace tickle {

// Hands out instances of templates and takes them back for reuse. Each PoolOptions serves one
// template and keeps its instances in two lists, active and inactive; Pool picks the PoolOptions
// by prefab or name, and ObjectPoolManager registers pools under their object names. The manager's
// Awake must run before a pool's, because Pool::Awake needs the instance to register and fills its
// lists only after that. Objects come back through DeSpawn or DeActiveAll, which park them under
// the pool's own transform.
TICKLE_STRUCT(PoolOptions) {
  r.Field("prefab", &PoolOptions::prefab);
  r.Field("count", &PoolOptions::count);
}
TICKLE_COMPONENT(Pool) {
  r.Field("_PoolOptions", &Pool::_PoolOptions);
}
TICKLE_COMPONENT(ObjectPoolManager) {
  r.Field("fxHitPrefab", &ObjectPoolManager::fxHitPrefab);
}

// ---- PoolOptions ----

std::string PoolOptions::PrefabName() const {
  if (const Template* t = prefab.get()) return t->name();
  const std::string& path = prefab.path();
  // Used when there is no loaded template: "fx/Hit" gives "Hit". A path without a slash is kept
  // whole, since npos + 1 wraps to 0.
  return path.substr(path.find_last_of('/') + 1);
}

bool PoolOptions::IsActive(const GameObject* obj) const {
  // References to destroyed objects stay in the list but cannot match, because obj is not null
  // here.
  return obj && std::any_of(active.begin(), active.end(),
                            [obj](const Ref<GameObject>& r) { return r.get() == obj; });
}

GameObject* PoolOptions::Create(const Vector3& position, const Quaternion& rotation) {
  Transform* container = _Container.get();
  const Template* t = prefab.get();  // a template that does not load has said why already
  // The container is set by Init, so a pool whose registration was refused creates nothing.
  if (!container || !t) return nullptr;
  GameObject* go = t->Instantiate(container->gameObject()->world(), position, rotation);
  go->SetName(t->name());
  go->transform()->SetParent(container, true);
  return go;
}

// Drops idle entries whose object is destroyed or about to be, so the result is usable or null; on
// null the callers create a new instance.
GameObject* PoolOptions::TakeOldestIdle() {
  while (!inactive.empty()) {
    GameObject* go = inactive.front().get();
    // Taken off the list before it is activated: its OnEnable may spawn from this pool again.
    inactive.pop_front();
    if (go && !go->pendingDestroy()) return go;
  }
  return nullptr;
}

void PoolOptions::Init(Transform* parent) {
  _Container = parent;
  for (int i = 0; i < count; ++i) {
    GameObject* go = Create(Vector3{}, Quaternion{});
    // Ends the prefill, since the remaining rounds would lack the same container or template.
    if (!go) return;
    inactive.emplace_back(go);
    go->SetActive(false);
  }
}

GameObject* PoolOptions::Active(const Vector3& position, const Quaternion& rotation) {
  GameObject* go = TakeOldestIdle();
  if (go) {
    go->transform()->SetPositionAndRotation(position, rotation);
  } else if (!(go = Create(position, rotation))) {
    return nullptr;
  }
  // Listed before SetActive, so an OnEnable that gives the object straight back finds it on the
  // active list.
  active.emplace_back(go);
  go->SetActive(true);
  return go;
}

GameObject* PoolOptions::ActiveLocal(const Vector3& localPosition, const Quaternion& localRotation,
                                     Transform* parent) {
  GameObject* go = TakeOldestIdle();
  if (!go) {
    Transform* container = _Container.get();
    const Template* t = prefab.get();
    if (!container || !t) return nullptr;
    go = t->Instantiate(container->gameObject()->world());
    go->SetName(t->name());
  }
  Transform* tr = go->transform();
  tr->SetParent(parent, true);
  // The local pose is relative to the parent, so it is written after SetParent. Scale is reset to
  // 1, which drops whatever an earlier use left.
  tr->SetLocalPosition(localPosition);
  tr->SetLocalRotation(localRotation);
  tr->SetLocalScale(Vector3{1, 1, 1});
  active.emplace_back(go);
  go->SetActive(true);
  return go;
}

// Expects an object on the active list, as DeSpawn and DeactiveAll ensure. It joins the idle list
// without a further check, and a second entry there would let one object be handed out twice.
void PoolOptions::Deactive(GameObject* obj) {
  if (!obj) return;
  if (Transform* container = _Container.get()) obj->transform()->SetParent(container, true);
  obj->SetActive(false);
  auto it = std::find_if(active.begin(), active.end(),
                         [obj](const Ref<GameObject>& r) { return r.get() == obj; });
  if (it != active.end()) active.erase(it);
  inactive.emplace_back(obj);
}

void PoolOptions::DeactiveAll() {
  while (!active.empty()) {
    GameObject* go = active.back().get();
    if (!go) {
      active.pop_back();  // destroyed while handed out
      continue;
    }
    // Removes the entry from the active list, which is what lets the loop end. With A, B and C
    // active, the idle list receives C, B, A.
    Deactive(go);
  }
}

// ---- Pool ----

void Pool::Awake() {
  ObjectPoolManager* manager = ObjectPoolManager::instance;
  if (!manager) {
    Log::Error("Pool " + name() + ": there is no ObjectPoolManager to register with!");
    return;
  }
  // A refused pool is not prefilled, and its later spawns return null.
  if (!manager->AddNewPool(this)) return;
  for (auto& options : _PoolOptions) options.Init(transform());
}

void Pool::OnDestroy() {
  if (ObjectPoolManager* manager = ObjectPoolManager::instance) manager->RemovePool(this);
}

PoolOptions* Pool::FindByPrefab(const Asset<Template>& prefab) {
  for (auto& options : _PoolOptions)
    if (options.prefab == prefab) return &options;
  return nullptr;
}

GameObject* Pool::Spawn(std::string_view prefabname, const Vector3& position,
                        const Quaternion& rotation) {
  // If two options share a name, the first in the list serves the request.
  for (auto& options : _PoolOptions)
    if (options.PrefabName() == prefabname) return options.Active(position, rotation);
  Log::Error("Gameobject does not exist in list Pool!");
  return nullptr;
}

GameObject* Pool::Spawn(const Asset<Template>& prefab, const Vector3& position,
                        const Quaternion& rotation) {
  if (PoolOptions* options = FindByPrefab(prefab)) return options->Active(position, rotation);
  Log::Error("Gameobject does not exist in list Pool!");
  return nullptr;
}

GameObject* Pool::SpawnLocal(const Asset<Template>& prefab, const Vector3& localPosition,
                             const Quaternion& localRotation, Transform* parent) {
  if (PoolOptions* options = FindByPrefab(prefab))
    return options->ActiveLocal(localPosition, localRotation, parent);
  Log::Error("Gameobject does not exist in list Pool!");
  return nullptr;
}

void Pool::DeSpawn(GameObject* obj) {
  for (auto& options : _PoolOptions) {
    // The active list decides which options own the object, so one that was already given back
    // ends in the error below.
    if (options.IsActive(obj)) {
      options.Deactive(obj);
      return;
    }
  }
  Log::Error("Gameobject " + (obj ? obj->name() : std::string("null")) +
             " does not exist in active list!");
}

void Pool::DeActiveAll() {
  for (auto it = _PoolOptions.rbegin(); it != _PoolOptions.rend(); ++it) it->DeactiveAll();
}

// ---- ObjectPoolManager ----

void ObjectPoolManager::Awake() {
  instance = this;
}

void ObjectPoolManager::OnDestroy() {
  // A later manager may have taken over the instance in its Awake; then this one must not clear
  // it.
  if (instance == this) instance = nullptr;
}

bool ObjectPoolManager::AddNewPool(Pool* pool) {
  if (!pool) return false;
  // Registering the same pool again succeeds without adding a second entry, even if its object was
  // renamed in between.
  for (auto& [key, registered] : _Pool)
    if (registered.get() == pool) return true;
  const std::string& key = pool->gameObject()->name();
  auto it = _Pool.find(key);
  // An entry whose pool has been destroyed does not block the name and is overwritten below.
  if (it != _Pool.end() && it->second) {
    Log::Error("Pool " + key + " is already registered: this pool is not used!");
    return false;
  }
  _Pool[key] = pool;
  return true;
}

void ObjectPoolManager::RemovePool(Pool* pool) {
  if (!pool) return;
  auto it = _Pool.find(pool->gameObject()->name());
  // The pool is compared as well as the name, so a refused pool does not unregister its namesake
  // that is in use.
  if (it != _Pool.end() && it->second.get() == pool) _Pool.erase(it);
}

}  // namespace tickle
