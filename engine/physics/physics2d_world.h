// Physics2DWorld: the 2D simulation of one World on Box2D. It mirrors Rigidbody2D and Collider2D
// components into bodies and fixtures, steps in the fixed loop, writes poses back and sends 2D
// trigger and collision messages, including the kinematic-trigger pairs Box2D itself skips.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collision2d.h"

class b2World;

namespace tickle {

class Collider2D;
class Rigidbody2D;
struct Body2DProxy;
struct Collider2DProxy;

class Physics2DWorld : public WorldSystem {
 public:
  explicit Physics2DWorld(World& world);
  ~Physics2DWorld() override;

  /// m/s², (0, -9.81) by default.
  Vector2 gravity() const { return gravity_; }
  void SetGravity(Vector2 g);

  /// Every collider touched by the segment a→b, one hit each, nearest first. Colliders that
  /// contain `a` are included with fraction 0 and the normal pointing back along the line.
  /// a == b gives the colliders containing the point. Triggers are included.
  std::vector<RaycastHit2D> LinecastAll(Vector2 a, Vector2 b);
  /// The first of LinecastAll, or an empty hit.
  RaycastHit2D Linecast(Vector2 a, Vector2 b);
  /// Every collider containing `p`, and the one with the lowest transform z among them.
  std::vector<Collider2D*> OverlapPointAll(Vector2 p);
  Collider2D* OverlapPoint(Vector2 p);

  /// Pushes pending component changes and moved transforms into Box2D.
  void SyncTransforms();
  void FixedStep(float dt) override;

  uint64_t stepCount() const { return stepCount_; }
  b2World* box2dWorld() const { return world2d_.get(); }

  // ---- Used by the components ----
  void AddCollider(Collider2D* c);
  void RemoveCollider(Collider2D* c);
  void AddBody(Rigidbody2D* rb);
  void RemoveBody(Rigidbody2D* rb);
  void RefreshBody(Rigidbody2D* rb);

 private:
  struct PairRecord {
    uint64_t key = 0;
    Ref<Collider2D> a, b;
    Ref<Rigidbody2D> bodyA, bodyB;
    uint64_t firstStep = 0, lastStep = 0;
    bool trigger = false;
    bool active = false;
    Vector2 relativeVelocity;              // of b relative to a
    std::vector<ContactPoint2D> contacts;  // seen from a
  };
  struct Event {
    enum class Phase : uint8_t { Enter, Stay, Exit } phase;
    bool trigger;
    Ref<Collider2D> a, b;
    Ref<Rigidbody2D> bodyA, bodyB;
    Vector2 relativeVelocity;
    // Points into the pair record's own list, which stays put until the next gather.
    const ContactPoint2D* contacts = nullptr;
    uint32_t contactCount = 0;
  };

  void ResolveAttachment(Collider2DProxy* cp);
  void SyncCollider(Collider2DProxy* cp);
  void SyncBody(Body2DProxy* bp);
  void BuildFixtures(Collider2DProxy* cp);
  void DestroyFixtures(Collider2DProxy* cp);
  void ApplyBodyFields(Body2DProxy* bp, bool force);
  void ResetMass(Body2DProxy* bp);
  void WakeAround(Collider2DProxy* cp);
  void WriteBackTransforms();
  PairRecord& Touch(Collider2DProxy* c0, Collider2DProxy* c1, bool trigger);
  void GatherEvents();
  void DeliverEvents();
  void SendSide(const Event& ev, bool fromB);

  [[maybe_unused]] World& world_;
  Vector2 gravity_{0, -9.81f};
  std::unique_ptr<b2World> world2d_;
  std::vector<std::unique_ptr<Collider2DProxy>> colliders_;
  std::vector<std::unique_ptr<Body2DProxy>> bodies_;
  uint32_t nextSerial_ = 1;
  bool attachDirty_ = false;
  bool anyKinematic_ = false;  // as of the last sync: non-dynamic trigger pairs need one
  uint64_t stepCount_ = 0;

  std::vector<PairRecord> pairs_;
  std::unordered_map<uint64_t, uint32_t> pairIndex_;
  std::vector<Event> events_;
  size_t pairCursor_ = 0;  // contacts come in a stable order: the next record is usually next
  std::vector<Ref<Component>> recipients_;
  Collision2D collision_;
};

/// Engine-style 2D queries on the current world.
namespace Physics2D {
std::vector<RaycastHit2D> LinecastAll(Vector2 a, Vector2 b);
RaycastHit2D Linecast(Vector2 a, Vector2 b);
Collider2D* OverlapPoint(Vector2 p);
std::vector<Collider2D*> OverlapPointAll(Vector2 p);
Vector2 gravity();
void SetGravity(Vector2 g);
void SyncTransforms();
}  // namespace Physics2D

}  // namespace tickle
