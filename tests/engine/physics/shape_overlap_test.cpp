// Trigger overlap tests: hand-made cases on faces, edges and corners, and agreement with
// Bullet's own distance computation over many random poses of every shape pairing.
#include "engine/physics/shape_overlap.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tickle {
namespace {

btTransform At(btVector3 p, btQuaternion q = btQuaternion::getIdentity()) {
  return btTransform(q, p);
}
btQuaternion AboutZ(float degrees) {
  return btQuaternion(btVector3(0, 0, 1), btRadians(degrees));
}
std::unique_ptr<btBoxShape> Box(btVector3 half, float margin) {
  auto b = std::make_unique<btBoxShape>(half);
  b->setMargin(margin);
  return b;
}

TEST(ShapeOverlap, FacesEdgesAndCornersOfBoxesAgainstRoundShapes) {
  // A box of half extents 1 with our colliders' margin: faces are flat at 1, its corners are
  // rounded by the margin, and a box turned 45 degrees reaches sqrt(2) along its diagonals.
  auto box = Box({1, 1, 1}, 0.01f);
  btSphereShape ball(0.3f);
  btCapsuleShapeX lying(0.25f, 1.0f);  // along x from -0.75 to 0.75 with its caps
  btCapsuleShape standing(0.25f, 1.0f);
  struct Case {
    const char* what;
    const btCollisionShape* shape;
    btTransform pose, boxPose;
    bool overlap;
  };
  const Case cases[] = {
      {"ball deep inside", &ball, At({0.2f, 0.1f, 0}), At({0, 0, 0}), true},
      {"ball touching a face", &ball, At({1.299f, 0, 0}), At({0, 0, 0}), true},
      {"ball clear of a face", &ball, At({1.301f, 0, 0}), At({0, 0, 0}), false},
      {"ball off a turned edge, boxes' bounds overlapping", &ball, At({1, 1, 0}),
       At({0, 0, 0}, AboutZ(45)), false},
      {"ball on a turned edge", &ball, At({0.9f, 0.9f, 0}), At({0, 0, 0}, AboutZ(45)), true},
      {"ball within reach of a sharp corner, not of the rounded one", &ball,
       At(btVector3(1, 1, 1) + btVector3(1, 1, 1).normalized() * 0.297f), At({0, 0, 0}), false},
      {"ball on the rounded corner", &ball,
       At(btVector3(1, 1, 1) + btVector3(1, 1, 1).normalized() * 0.29f), At({0, 0, 0}), true},
      {"hero capsule inside a cell", &standing, At({0.3f, -0.2f, 0}), At({0, 0, 0}), true},
      {"capsule end touching the top", &standing, At({0, 1.749f, 0}), At({0, 0, 0}), true},
      {"capsule end above the top", &standing, At({0, 1.751f, 0}), At({0, 0, 0}), false},
      {"lying capsule across an edge", &lying, At({1.2f, 1.2f, 0}), At({0, 0, 0}), true},
      {"lying capsule beside the box", &lying, At({0, 1.26f, 0}), At({0, 0, 0}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShapesOverlap(*box, c.boxPose, *c.shape, c.pose), c.overlap);
    EXPECT_EQ(ShapesOverlap(*c.shape, c.pose, *box, c.boxPose), c.overlap);
  }
}

TEST(ShapeOverlap, TwoBoxesAreSharpAndSeparatedByEdgeAxesToo) {
  auto a = Box({1, 1, 1}, 0.01f);
  auto b = Box({0.5f, 0.5f, 0.5f}, 0.01f);
  // Corner to corner along the diagonal: sharp boxes touch where rounded ones would not.
  EXPECT_TRUE(ShapesOverlap(*a, At({0, 0, 0}), *b, At({1.499f, 1.499f, 1.499f})));
  EXPECT_FALSE(ShapesOverlap(*a, At({0, 0, 0}), *b, At({1.501f, 1.501f, 1.501f})));
  // A turned about x reaches sqrt(2) up z with an edge along x; B turned about y reaches
  // sqrt(2) / 2 down z with an edge along y. Crossing edges: only the edge-cross axis (z)
  // separates them, no face normal does.
  const btQuaternion turnA(btVector3(1, 0, 0), btRadians(45));
  const btQuaternion turnB(btVector3(0, 1, 0), btRadians(45));
  const float touch = 1.5f * std::sqrt(2.0f);
  EXPECT_TRUE(ShapesOverlap(*a, At({0, 0, 0}, turnA), *b, At({0, 0, touch - 0.01f}, turnB)));
  EXPECT_FALSE(ShapesOverlap(*a, At({0, 0, 0}, turnA), *b, At({0, 0, touch + 0.01f}, turnB)));
}

// Bullet's GJK/EPA distance between the shapes' cores less their margins: what its narrow
// phase would have found (negative inside).
float BulletDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                     const btTransform& tb) {
  btGjkEpaSolver2::sResults results;
  if (!btGjkEpaSolver2::SignedDistance(&a, ta, &b, tb, btVector3(1, 0, 0), results)) return -1;
  const float core = float(results.distance);
  return core < 0 ? core : core - float(a.getMargin() + b.getMargin());
}

TEST(ShapeOverlap, AgreesWithBulletOverRandomPosesOfEveryPairing) {
  uint32_t seed = 12345;
  auto uniform = [&](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
  };
  auto pose = [&] {
    btQuaternion q(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
    if (q.length2() < 1e-4f) q = btQuaternion::getIdentity();
    return At({uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f)}, q.normalized());
  };
  // Box margins: 0 where two boxes meet (then GJK sees the same sharp boxes), ours otherwise.
  auto shape = [&](int kind, bool sharpBox) -> std::unique_ptr<btConvexShape> {
    switch (kind) {
      case 0:
        return Box({uniform(0.1f, 1.2f), uniform(0.1f, 1.2f), uniform(0.1f, 1.2f)},
                   sharpBox ? 0.0f : 0.01f);
      case 1:
        return std::make_unique<btSphereShape>(uniform(0.1f, 0.8f));
      default: {
        const float r = uniform(0.1f, 0.5f), h = uniform(0.0f, 1.5f);
        const int axis = int(uniform(0, 2.999f));
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        return std::make_unique<btCapsuleShape>(r, h);
      }
    }
  };
  const char* names[] = {"box", "sphere", "capsule"};
  for (int ka = 0; ka < 3; ++ka) {
    for (int kb = ka; kb < 3; ++kb) {
      SCOPED_TRACE(std::string(names[ka]) + "-" + names[kb]);
      int overlaps = 0, apart = 0, misses = 0;
      for (int i = 0; i < 2000; ++i) {
        auto a = shape(ka, kb == 0), b = shape(kb, ka == 0);
        const btTransform ta = pose(), tb = pose();
        const float d = BulletDistance(*a, ta, *b, tb);
        if (std::fabs(d) < 2e-3f) continue;  // too close to call for either side
        const bool expected = d <= 0;
        (expected ? overlaps : apart)++;
        if (ShapesOverlap(*a, ta, *b, tb) != expected && ++misses <= 3)
          ADD_FAILURE() << "case " << i << ": Bullet's distance " << d;
      }
      EXPECT_EQ(misses, 0);
      EXPECT_GT(overlaps, 100);  // both answers are well represented
      EXPECT_GT(apart, 100);
    }
  }
}

}  // namespace
}  // namespace tickle
