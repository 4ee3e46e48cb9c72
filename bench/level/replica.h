// Replica: a bare Bullet + Box2D program holding the same bodies and colliders as a game world
// at one moment (shapes, poses, velocities, masses, filter groups; triggers as Bullet objects
// without contact response), stepped with the game's fixed step. It is what the physics of a
// level costs with no engine layer and no game around it.
#pragma once

#include <box2d/box2d.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace tickle {

class World;

class Replica {
 public:
  /// Copies the 3D and 2D physics of `world` as of its last step.
  explicit Replica(World& world);
  ~Replica();
  Replica(const Replica&) = delete;
  Replica& operator=(const Replica&) = delete;

  /// One frame of `frameSeconds`: as many fixed steps as the game's clock would run.
  void Frame(double frameSeconds = 1.0 / 60.0);

  size_t objects3D() const { return objects_.size(); }
  size_t bodies2D() const { return world2d_ ? size_t(world2d_->GetBodyCount()) : 0; }

 private:
  struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };
  btCollisionShape* CloneShape(const btCollisionShape* shape);
  void Copy3D(btDiscreteDynamicsWorld& from);
  void Copy2D(b2World& from);

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world3d_{&dispatcher_, &broadphase_, &solver_, &config_};
  Filter filter_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::unique_ptr<b2World> world2d_;
  float fixedDt_ = 0.02f;
  double time_ = 0, fixedTime_ = 0;
};

}  // namespace tickle
