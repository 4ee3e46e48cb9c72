// PhysicsWorld: the 3D simulation of one World on Bullet. It mirrors Rigidbody and Collider
// components into Bullet, steps in the fixed loop, writes simulated poses back to transforms and
// then sends trigger and collision messages for what changed in that step.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collision.h"

class btDiscreteDynamicsWorld;

namespace tickle {

class Collider;
class Rigidbody;
struct BodyProxy;
struct ColliderProxy;
struct BulletParts;

class PhysicsWorld : public WorldSystem {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  /// m/s², (0, -9.81, 0) by default.
  Vector3 gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);

  /// Every hit along the ray up to `maxDistance` (no limit by default), triggers included, one
  /// per collider, in the order Bullet reports them (not sorted). Colliders that contain the
  /// origin are not reported.
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity);
  /// The nearest hit; false (and `hit` untouched) when nothing is hit.
  bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance = kInfinity);

  /// Pushes every pending change (enabled colliders, fields, moved transforms) into the
  /// simulation. The step and the queries call it; game code rarely needs to.
  void SyncTransforms();

  /// One simulation step of `dt` seconds, then the messages (the world calls it).
  void FixedStep(float dt) override;

  /// Steps simulated so far.
  uint64_t stepCount() const { return stepCount_; }
  /// A digest of which collider pairs touch now (order-free): two worlds whose bodies stand alike
  /// but touch differently report differently (an ongoing contact sends no new enter).
  uint64_t TouchingDigest() const;
  /// The underlying Bullet world (benchmarks and diagnostics).
  btDiscreteDynamicsWorld* bulletWorld() const;

  // ---- Used by the components ----
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  /// Applies a body's changed fields now (a velocity set right after leaving kinematic mode).
  void RefreshBody(Rigidbody* rb);

 private:
  // A pair of colliders in contact (a has the lower serial), with this step's contact points
  // seen from a.
  struct PairRecord {
    uint64_t key = 0;
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    uint64_t firstStep = 0, lastStep = 0;
    bool trigger = false;
    bool active = false;       // either side awake this step
    Vector3 relativeVelocity;  // of b relative to a, before the step
    std::vector<ContactPoint> contacts;
  };
  struct Event;

  void ResolveAttachment(ColliderProxy* cp);
  void SyncCollider(ColliderProxy* cp);
  void SyncBody(BodyProxy* bp);
  void Place(ColliderProxy* cp);
  void Unplace(ColliderProxy* cp);
  void RebuildBodyShape(BodyProxy* bp);
  void ApplyBodyFields(BodyProxy* bp, bool force);
  void AddToWorld(BodyProxy* bp);
  void RemoveFromWorld(BodyProxy* bp);
  void MoveOwnObject(ColliderProxy* cp);
  void WakeAround(ColliderProxy* cp, const Vector3& oldMin, const Vector3& oldMax);
  void WriteBackTransforms();
  // The record of a touching pair for this step; a new one only with mayEnter (else null when
  // the pair did not touch before).
  PairRecord* TouchPair(ColliderProxy* c0, ColliderProxy* c1, bool trigger, bool awake,
                        bool mayEnter);
  void GatherEvents();
  void DeliverEvents();
  void SendSide(const Event& ev, bool fromB);

  [[maybe_unused]] World& world_;
  Vector3 gravity_{0, -9.81f, 0};
  std::unique_ptr<BulletParts> bullet_;
  std::vector<std::unique_ptr<ColliderProxy>> colliders_;
  std::vector<std::unique_ptr<BodyProxy>> bodies_;
  uint32_t nextSerial_ = 1;
  bool attachDirty_ = false;
  uint64_t stepCount_ = 0;
  float lastDt_ = 0.02f;

  std::vector<PairRecord> pairs_;
  std::unordered_map<uint64_t, uint32_t> pairIndex_;
  std::vector<Event> events_;
  std::vector<ContactPoint> eventContacts_;
  std::vector<Ref<Component>> recipients_;
  Collision collision_;
};

/// Engine-style queries on the current world's 3D physics.
namespace Physics {
inline constexpr float kInfinity = PhysicsWorld::kInfinity;
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity);
bool Raycast(const Ray& ray, RaycastHit* hit = nullptr, float maxDistance = kInfinity);
Vector3 gravity();
void SetGravity(const Vector3& g);
void SyncTransforms();
}  // namespace Physics

}  // namespace tickle
