// 2D colliders: the Collider2D base (trigger switch, offset, attached body) with box, circle and
// polygon shapes. The 2D physics world turns them into Box2D fixtures.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/collision2d.h"

namespace tickle {

class Physics2DWorld;
class Rigidbody2D;
struct Collider2DProxy;

/// A 2D shape on a game object: part of the nearest Rigidbody2D on its object or an ancestor,
/// or static (following its transform) when there is none. Fields may change at any time; the
/// world applies them before the next step or query. Sizes are local and scale with lossyScale.
class Collider2D : public Component {
 public:
  ~Collider2D() override;

  /// Triggers report overlaps (OnTrigger*2D) and push nothing; may be switched at run time.
  bool isTrigger = false;
  /// Shape offset in the object's local x, y.
  Vector2 offset;

  Rigidbody2D* attachedRigidbody() const;
  /// True when the world point lies inside the shape (as of the last sync).
  bool OverlapPoint(Vector2 point) const;

  enum class Kind : uint8_t { Box, Circle, Polygon };
  Kind kind() const { return kind_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  explicit Collider2D(Kind kind) : kind_(kind) {}

 private:
  friend class Physics2DWorld;
  Kind kind_;
  Physics2DWorld* physics_ = nullptr;
  Collider2DProxy* proxy_ = nullptr;
};

class BoxCollider2D : public Collider2D {
 public:
  BoxCollider2D() : Collider2D(Kind::Box) {}
  Vector2 size{1, 1};
  const char* TypeName() const override { return "BoxCollider2D"; }
};

class CircleCollider2D : public Collider2D {
 public:
  CircleCollider2D() : Collider2D(Kind::Circle) {}
  /// Scaled by the larger of |scale.x|, |scale.y|.
  float radius = 0.5f;
  const char* TypeName() const override { return "CircleCollider2D"; }
};

class PolygonCollider2D : public Collider2D {
 public:
  PolygonCollider2D() : Collider2D(Kind::Polygon) {}
  /// One closed outline in local x, y, either winding; concave outlines are split into pieces.
  std::vector<Vector2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  const char* TypeName() const override { return "PolygonCollider2D"; }
};

}  // namespace tickle
