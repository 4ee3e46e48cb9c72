// Value types the 3D physics layer hands to game code: contact points, collision records, ray
// hits, world-space bounds and the rigidbody constraint bits.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace tickle {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// Axes a Rigidbody may not move along or turn about (world axes). Bit 1 is unused.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(int(a) | int(b));
}
inline RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(int(a) & int(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (int(set) & int(flag)) == int(flag);
}

/// How AddForce interprets its vector: Force (N, over the step), Impulse (N·s, at once),
/// Acceleration (m/s², mass ignored), VelocityChange (m/s, at once, mass ignored).
enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };

/// An axis-aligned box in world space.
struct Bounds {
  Vector3 center;
  Vector3 extents;  // half the size
  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  bool Contains(const Vector3& p) const {
    return std::fabs(p.x - center.x) <= extents.x && std::fabs(p.y - center.y) <= extents.y &&
           std::fabs(p.z - center.z) <= extents.z;
  }
};

struct ContactPoint {
  Vector3 point;         // world position on the other collider's surface
  Vector3 normal;        // unit, pointing from the other collider towards this one
  float separation = 0;  // negative while penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

/// What OnCollisionEnter/Stay/Exit receive about the other side. Pointers are valid for the
/// duration of the callback only; keep a Ref to hold anything longer.
struct Collision {
  /// The other side's rigidbody object when its collider belongs to a body, else the collider's.
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Collider* collider = nullptr;        // the other collider itself
  Rigidbody* rigidbody = nullptr;      // the other collider's body, or null for a static collider
  std::vector<ContactPoint> contacts;  // empty in OnCollisionExit
  /// Velocity of the other side relative to this one, taken before the step (m/s).
  Vector3 relativeVelocity;
  int contactCount() const { return int(contacts.size()); }
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point;
  Vector3 normal;
  float distance = 0;  // from the ray's origin, world units
  Rigidbody* rigidbody() const;
  /// The body's transform when the collider belongs to one, else the collider's.
  Transform* transform() const;
};

}  // namespace tickle
