// Transform: local position, rotation and scale of a game object relative to its parent, with
// world values derived on demand. The hierarchy itself (children in sibling order) belongs to the
// game object; the transform reads and changes it through its object.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tickle {

class Transform : public Component {
 public:
  Transform* parent() const;
  /// Changes the parent (null for a root). With worldPositionStays the world pose is kept and
  /// the local values are recomputed; otherwise the local values are kept. The object becomes the
  /// last sibling under its new parent.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int index) const;
  /// Child by name, or a path of names separated by '/'; null if none.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  Transform* root();
  bool IsChildOf(const Transform* ancestor) const;

  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  Quaternion rotation() const;
  /// World scale, ignoring rotation skew (product of local scales up the chain).
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 right() const { return rotation() * Vector3::Right(); }
  Vector3 up() const { return rotation() * Vector3::Up(); }
  Vector3 forward() const { return rotation() * Vector3::Forward(); }

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const {
    return Quaternion::Inverse(rotation()) * d;
  }
  void Translate(const Vector3& delta) { SetPosition(position() + delta); }

  /// Moves on every change of this transform's world pose (its own or an ancestor's). Systems
  /// that mirror transforms (physics, rendering) compare it with the value they last saw.
  uint64_t version() const { return version_; }

  const char* TypeName() const override { return "Transform"; }

 private:
  friend class GameObject;
  void MarkDirty();  // this and every descendant
  void UpdateCache() const;
  const Matrix4x4& WorldInverse() const;

  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  mutable Matrix4x4 world_{};
  mutable Quaternion worldRotation_{};
  // world_'s inverse, for points set in world space under this transform (a simulated body's
  // pose written back every step); computed on first use after each change of world_.
  mutable Matrix4x4 worldInverse_{};
  mutable bool dirty_ = true;
  mutable bool inverseValid_ = false;
  uint64_t version_ = 1;
};

}  // namespace tickle
