// Rotations to Euler angles (shortest way or exact turns) and linear paths.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/tween/tween_fixture.h"

namespace tickle {
namespace {

using TweenRotate = TweenTest;
using TweenPath = TweenTest;

::testing::AssertionResult SameRotation(const Quaternion& q, const Vector3& euler) {
  // Compares the rotations themselves, because different Euler triples can describe the same one.
  // The triple is read back below for the failure message.
  const float angle = Quaternion::Angle(q, Quaternion::Euler(euler));
  if (angle < 0.05f) return ::testing::AssertionSuccess();
  const Vector3 e = q.EulerAngles();
  return ::testing::AssertionFailure()
         << "rotation (" << e.x << ", " << e.y << ", " << e.z << ") is " << angle
         << " degrees from (" << euler.x << ", " << euler.y << ", " << euler.z << ")";
}

struct RotateCase {
  float startZ, endZ;
  RotateMode mode;
  float quarterZ, halfZ;  // expected z after a quarter and a half of the tween (linear)
};

// Fast reduces the target and goes the short way, while FastBeyond360 follows the plain difference
// of the angles. Two whole turns look like no turn at the half and at the end, so the quarter
// check is the one that proves the motion.
TEST_F(TweenRotate, FastTakesTheShortWayBeyond360TurnsExactly) {
  const RotateCase cases[] = {
      {-50, 50, RotateMode::Fast, -25, 0},               // 310 -> 50 goes up through 0
      {0, 270, RotateMode::Fast, -22.5f, -45},           // -90 the short way
      {10, 370, RotateMode::Fast, 10, 10},               // 370 reduces to 10: no turn
      {0, 720, RotateMode::FastBeyond360, 180, 0},       // two whole turns
      {270, 0, RotateMode::FastBeyond360, 202.5f, 135},  // -270, never wrapped
  };
  for (const auto& c : cases) {
    // A world for each case keeps the tweens of one row away from the next. It needs the fixed
    // clock so that 15 frames are a quarter of a second.
    World w;
    w.SetFixedClock(true);
    Transform* t = w.CreateGameObject("Rotor")->transform();
    t->SetEulerAngles({0, 0, c.startZ});
    DORotate(t, {0, 0, c.endZ}, 1, c.mode).SetEase(Ease::Linear);
    for (int i = 0; i < 15; ++i) w.Frame();
    EXPECT_TRUE(SameRotation(t->rotation(), {0, 0, c.quarterZ})) << c.startZ << "->" << c.endZ;
    for (int i = 0; i < 15; ++i) w.Frame();
    EXPECT_TRUE(SameRotation(t->rotation(), {0, 0, c.halfZ})) << c.startZ << "->" << c.endZ;
    w.RunFor(0.6);
    EXPECT_TRUE(SameRotation(t->rotation(), {0, 0, c.endZ})) << c.startZ << "->" << c.endZ;
  }
}

// The swing covers 100 degrees in 2 s: z is 0 after 1 s, 50 after 2 s and -50 again after 4 s. One
// frame is about 0.83 degrees, far over the 0.05 allowed, so the tween must not drift by a frame.
TEST_F(TweenRotate, PendulumSwingsBetweenStartAndTarget) {
  Transform* t = Make("Pendulum");
  t->SetEulerAngles({0, 0, -50});
  DORotate(t, {0, 0, 50}, 2).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  world.RunFor(1.0);
  EXPECT_TRUE(SameRotation(t->rotation(), {0, 0, 0}));
  world.RunFor(1.0);
  EXPECT_TRUE(SameRotation(t->rotation(), {0, 0, 50}));
  world.RunFor(2.0);
  EXPECT_TRUE(SameRotation(t->rotation(), {0, 0, -50}));
}

TEST_F(TweenRotate, LocalRotationUnderARotatedParent) {
  Transform* parent = Make("Parent");
  // Turned so that the child's local and world rotations differ. A tween that wrote 80 degrees as
  // a world rotation would fail the check below.
  parent->SetEulerAngles({0, 90, 0});
  Transform* child = Make("Child");
  child->SetParent(parent, false);
  DOLocalRotate(child, {0, 0, 80}, 0.1f);
  world.RunFor(0.2);
  EXPECT_TRUE(SameRotation(child->localRotation(), {0, 0, 80}));
  EXPECT_TRUE(SameRotation(parent->rotation(), {0, 90, 0}));
}

TEST_F(TweenRotate, EquivalentEulerStartDoesNotWobble) {
  // (180, 180, 130) is the same rotation as (0, 0, 310): a swing to z 50 must stay in the plane.
  Transform* t = Make("Rotor");
  t->SetRotation(Quaternion::Euler(180, 180, 130));
  DORotate(t, {0, 0, 50}, 1).SetEase(Ease::Linear);
  // Looks at every frame of the first half, because the end pose would be right even if the
  // rotation had tilted on the way. A turn about z leaves the forward axis at z = 1.
  for (int i = 0; i < 30; ++i) {
    world.Frame();
    const Vector3 up = t->rotation() * Vector3::Forward();
    ASSERT_NEAR(up.z, 1, 1e-3f) << "left the xy plane at frame " << i;
  }
  world.RunFor(0.6);
  EXPECT_TRUE(SameRotation(t->rotation(), {0, 0, 50}));
}

TEST_F(TweenPath, ConstantSpeedThroughTheWaypoints) {
  Transform* t = Make("Walker");
  std::vector<int> reached;
  // The path begins at the walker's own position, so its length is 1 + 3 = 4 units. Half of the
  // time is 2 units: one to the corner and one up, at (1, 1, 0).
  DOPath(t, {{1, 0, 0}, {1, 3, 0}}, 1).SetEase(Ease::Linear).OnWaypointChange([&](int i) {
    reached.push_back(i);
  });
  Frames(15);  // a quarter of 4 units
  EXPECT_TRUE(NearlyEqual(t->position(), {1, 0, 0}, 2e-3f));
  Frames(15);
  EXPECT_TRUE(NearlyEqual(t->position(), {1, 1, 0}, 2e-3f));
  world.RunFor(0.6);
  EXPECT_EQ(t->position(), (Vector3{1, 3, 0}));
  // Index 0 is the starting point, and 1 and 2 are the two given waypoints.
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
}

TEST_F(TweenPath, StartingOnTheFirstWaypointAddsNoSegment) {
  Transform* t = Make("Walker", {2, 0, 0});
  DOPath(t, {{2, 0, 0}, {4, 0, 0}}, 1).SetEase(Ease::Linear);
  Frames(30);
  // The path is 2 units long, from x = 2 to 4, so half of it ends at 3.
  EXPECT_NEAR(t->position().x, 3, 2e-3f);
  LogCapture capture;
  // With no waypoints there is nowhere to go, so an error is logged and no live tween remains.
  Tween empty = DOPath(t, {}, 1);
  Frames(1);
  EXPECT_FALSE(empty.IsActive());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "[tween] DOPath"));
}

}  // namespace
}  // namespace tickle
