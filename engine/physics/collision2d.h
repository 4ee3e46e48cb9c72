// Value types of the 2D physics layer: body types, constraint bits, contact points, collision
// records and line-cast hits. 2D uses the x and y of transforms; z is ignored.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace tickle {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

enum class RigidbodyConstraints2D : int {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezePosition = 3,
  FreezeRotation = 4,
  FreezeAll = 7,
};
inline RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return RigidbodyConstraints2D(int(a) | int(b));
}

/// Force (N over the step) or Impulse (N·s at once).
enum class ForceMode2D { Force = 0, Impulse = 1 };

struct ContactPoint2D {
  Vector2 point;
  Vector2 normal;  // unit, pointing from the other collider towards this one
  float separation = 0;
  Collider2D* collider = nullptr;       // the other collider
  Collider2D* otherCollider = nullptr;  // this side's collider
};

/// What OnCollisionEnter2D/Stay2D/Exit2D receive. Pointers are valid during the callback only.
struct Collision2D {
  /// The other side's body object when its collider belongs to a body, else the collider's.
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Collider2D* collider = nullptr;       // the other collider
  Collider2D* otherCollider = nullptr;  // this side's collider
  Rigidbody2D* rigidbody = nullptr;     // the other collider's body (null when static)
  Rigidbody2D* otherRigidbody = nullptr;
  std::vector<ContactPoint2D> contacts;  // empty for Exit
  Vector2 relativeVelocity;              // of the other side relative to this one, before the step
  int contactCount() const { return int(contacts.size()); }
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vector2 point;
  Vector2 normal;
  float fraction = 0;  // 0 at the start of the line, 1 at its end
  float distance = 0;  // world units from the start
  explicit operator bool() const { return collider != nullptr; }
  Rigidbody2D* rigidbody() const;
  /// The body's transform when the collider belongs to one, else the collider's.
  Transform* transform() const;
};

}  // namespace tickle
