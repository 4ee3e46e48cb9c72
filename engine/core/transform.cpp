// Transform maths and hierarchy edits. World values are cached per transform and recomputed on
// demand: any local change marks the transform and its descendants dirty and moves their version.
#include "engine/core/transform.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tickle {

namespace {
// Converts between local and world poses, and edits parent links and sibling order in the game
// objects' child lists. Setters store local values, converting world input through the parent
// first, then mark the subtree; getters refresh the cached matrix and rotation from the parent
// downwards, so a clean transform has clean ancestors. This counter is shared by all transforms
// and is incremented before use: the first version handed out is 2, which differs from the initial
// 1.
uint64_t nextVersion = 1;

// The setters below run for every tweened or simulated object every frame; the library's
// exported parent() is not inlined into them, this is.
Transform* ParentOf(const Transform* t) {
  GameObject* p = t->gameObject()->parent();
  return p ? p->transform() : nullptr;
}

// The body of MarkDirty, for the same reason; descendants go through `markChild` (MarkDirty).
void MarkTreeDirty(bool& dirty, uint64_t& version, const GameObject* go,
                   void (Transform::*markChild)()) {
  // There is no early return for an already dirty transform, because the version must move on each
  // change for systems that compare it.
  dirty = true;
  version = ++nextVersion;
  for (auto& ch : go->children()) (ch->transform()->*markChild)();
}
}  // namespace

Transform* Transform::parent() const { return ParentOf(this); }

int Transform::childCount() const { return int(gameObject()->children().size()); }

Transform* Transform::GetChild(int index) const {
  auto& ch = gameObject()->children();
  if (index < 0 || size_t(index) >= ch.size()) return nullptr;
  return ch[size_t(index)]->transform();
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  // Takes one name per pass: "arm/hand" looks for "arm" here, then "hand" below it. The first
  // match in sibling order is final, so a second "arm" is not tried if the first has no "hand". An
  // empty path returns this transform.
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto& ch : at->gameObject()->children()) {
      if (ch->name() == part) {
        next = ch->transform();
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* go = gameObject();
  GameObject* np = newParent ? newParent->gameObject() : nullptr;
  // DestroyTree sets destroying_ on the tree it is walking; refusing here keeps objects from
  // entering or leaving that tree meanwhile.
  if (go->destroying_ || (np && np->destroying_)) return;
  // IsChildOf counts the transform itself, so parenting an object to itself is refused here too.
  if (np && newParent->IsChildOf(this)) {
    Log::Error("[core] cannot parent \"" + go->name() + "\" to its own descendant \"" +
               np->name() + "\"");
    return;
  }
  if (np && &np->world() != &go->world()) {
    Log::Error("[core] cannot parent \"" + go->name() + "\" to an object of another world");
    return;
  }
  Vector3 worldPos, worldScale;
  Quaternion worldRot;
  // The world pose must be read before Detach, which clears the parent link these getters follow.
  if (worldPositionStays) {
    worldPos = position();
    worldRot = rotation();
    worldScale = lossyScale();
  }
  World& w = go->world();
  if (np != go->parent()) {
    w.Attach(w.Detach(go), np);
  } else {
    SetAsLastSibling();
  }
  if (worldPositionStays) {
    if (newParent) {
      localPosition_ = newParent->InverseTransformPoint(worldPos);
      localRotation_ = (Quaternion::Inverse(newParent->rotation()) * worldRot).Normalized();
      Vector3 ps = newParent->lossyScale();
      // A world scale of 3 under a parent scale of 2 gives 1.5; a zero parent scale gives 0
      // instead of an infinity or NaN.
      auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
      localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  MarkDirty();
  // Active state follows the new parent; a root counts as having an active one.
  go->PropagateActive(np ? np->activeInHierarchy() : true);
}

int Transform::GetSiblingIndex() const {
  const GameObject* go = gameObject();
  auto& list = go->parent() ? go->parent()->children() : go->world().roots();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == go) return int(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  GameObject* go = gameObject();
  auto& list = go->parent() ? go->parent()->children_ : go->world().roots_;
  int from = GetSiblingIndex();
  // The index counts positions after the move. In a list of three, moving 0 to 2 erases first,
  // leaving two entries, and then inserts at the end. Sibling order does not affect the pose, so
  // nothing is marked dirty.
  int to = std::clamp(index, 0, int(list.size()) - 1);
  if (from == to) return;
  auto owned = std::move(list[size_t(from)]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(owned));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::root() {
  Transform* t = this;
  while (Transform* p = t->parent()) t = p;
  return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == ancestor) return true;
  return false;
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkTreeDirty(dirty_, version_, gameObject(), &Transform::MarkDirty);
}
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = q;
  MarkTreeDirty(dirty_, version_, gameObject(), &Transform::MarkDirty);
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkTreeDirty(dirty_, version_, gameObject(), &Transform::MarkDirty);
}

void Transform::UpdateCache() const {
  if (!dirty_) return;
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  if (const Transform* p = ParentOf(this)) {
    world_ = p->localToWorldMatrix() * local;
    worldRotation_ = p->rotation() * localRotation_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
  // The stored inverse belonged to the previous world_; WorldInverse rebuilds it when next asked.
  inverseValid_ = false;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateCache();
  return world_;
}

Vector3 Transform::position() const {
  UpdateCache();
  return {world_.m[3][0], world_.m[3][1], world_.m[3][2]};
}

Quaternion Transform::rotation() const {
  UpdateCache();
  return worldRotation_;
}

Vector3 Transform::lossyScale() const {
  // Multiplied up the chain on each call without the cache: local scale 2 under a parent scale of
  // 3 gives 6.
  Vector3 s = localScale_;
  for (const Transform* p = ParentOf(this); p; p = ParentOf(p))
    s = Vector3::Scale(s, p->localScale_);
  return s;
}

void Transform::SetPosition(const Vector3& p) {
  if (const Transform* par = ParentOf(this)) {
    localPosition_ = par->InverseTransformPoint(p);
  } else {
    localPosition_ = p;
  }
  MarkTreeDirty(dirty_, version_, gameObject(), &Transform::MarkDirty);
}

void Transform::SetRotation(const Quaternion& q) {
  if (const Transform* par = ParentOf(this)) {
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // removes the rounding error of the product.
    localRotation_ = (Quaternion::Inverse(par->rotation()) * q).Normalized();
  } else {
    localRotation_ = q;
  }
  MarkTreeDirty(dirty_, version_, gameObject(), &Transform::MarkDirty);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

const Matrix4x4& Transform::WorldInverse() const {
  // Must come before the validity test, since a refresh clears inverseValid_.
  UpdateCache();
  if (!inverseValid_) {
    worldInverse_ = world_.Inverse();
    inverseValid_ = true;
  }
  return worldInverse_;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return WorldInverse(); }

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return WorldInverse().MultiplyPoint(p);
}

void Transform::MarkDirty() {
  MarkTreeDirty(dirty_, version_, gameObject(), &Transform::MarkDirty);
}

}  // namespace tickle
