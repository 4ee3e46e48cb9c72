// Single tweens through a real world: timing, start values, delays, relative/from, loops.
#include <gtest/gtest.h>

#include "tests/engine/tween/tween_fixture.h"

namespace tickle {
namespace {

using TweenBasics = TweenTest;
using TweenLoops = TweenTest;

// The start and end values have no exact binary form, so start + (end - start) may round to a
// neighbour of the end value. The comparison with == holds only if the tween finishes on the given
// value itself. OnComplete comes before OnKill, and the handle is inactive afterwards.
TEST_F(TweenBasics, EndsExactlyOnTheEndValueThenDies) {
  Transform* t = Make("Mover", {0.1f, 0.2f, 0.3f});
  EventLog log;
  const Vector3 end{1.3f, -2.7f, 5.1f};
  Tween tw = DOMove(t, end, 0.5f).OnComplete(log.Add("complete")).OnKill(log.Add("kill"));
  EXPECT_EQ(t->position(), (Vector3{0.1f, 0.2f, 0.3f})) << "nothing moves before the first update";
  world.RunFor(0.45);
  EXPECT_TRUE(tw.IsActive());
  EXPECT_NE(t->position(), end);
  world.RunFor(0.1);
  EXPECT_EQ(t->position(), end);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_FALSE(tw.IsPlaying());
  EXPECT_EQ(log.events, (std::vector<std::string>{"complete", "kill"}));
  // More frames after the end must not fire the callbacks a second time.
  world.RunFor(0.5);
  EXPECT_EQ(log.events.size(), 2u);
  EXPECT_EQ(tweens().TotalActiveTweens(), 0);
}

TEST_F(TweenBasics, DefaultEaseIsOutQuadAndElapsedTracksTime) {
  Transform* t = Make("Mover");
  Tween tw = DOMoveX(t, 1, 1);
  Frames(30);  // 0.5 s
  // OutQuad at half time: 1 - 0.5² = 0.75.
  EXPECT_NEAR(t->position().x, 0.75f, 1e-4f);
  EXPECT_NEAR(tw.Elapsed(), 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(tw.Duration(), 1);
  tw.SetEase(Ease::Linear);  // eases may change while playing
  Frames(15);
  // The value is computed from the elapsed time and the current ease, not added up frame by frame.
  // Linear at 0.75 s gives 0.75 again, where OutQuad would have given 0.9375.
  EXPECT_NEAR(t->position().x, 0.75f, 1e-4f);
}

TEST_F(TweenBasics, StartValueIsReadAfterTheDelay) {
  Transform* t = Make("Mover");
  EventLog log;
  int reads = 0;
  float value = 0;
  Tween tw = DOMoveX(t, 10, 1).SetDelay(0.5f).SetEase(Ease::Linear).OnStart(log.Add("start"));
  // Does the same through a getter and a setter, so the reads of the start value can be counted.
  Tween counted = DOTween::To(
                      [&] {
                        ++reads;
                        return value;
                      },
                      [&](float v) { value = v; }, 1.0f, 1)
                      .SetDelay(0.5f);
  Frames(15);  // 0.25 s: still waiting
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(log.Count("start"), 0);
  EXPECT_EQ(t->position().x, 0);
  EXPECT_NEAR(tw.ElapsedDelay(), 0.25f, 1e-4f);
  t->SetPosition({4, 0, 0});  // moved during the delay: the tween starts from here
  Frames(45);                 // 1.0 s: half-way through the tween
  // Half-way from 4 to 10. A start value taken at creation would give 5 instead.
  EXPECT_NEAR(t->position().x, 7, 1e-3f);
  EXPECT_EQ(reads, 1) << "the getter is read once, at startup";
  EXPECT_EQ(log.Count("start"), 1);
  world.RunFor(0.6);
  EXPECT_EQ(t->position().x, 10);
  EXPECT_FALSE(counted.IsActive());
}

// Even a tween without length changes nothing when it is created; the value and the callback both
// arrive with the next frame.
TEST_F(TweenBasics, ZeroDurationCompletesOnItsFirstUpdate) {
  Transform* t = Make("Mover");
  int completes = 0;
  DOScale(t, 3, 0).OnComplete([&] { ++completes; });
  EXPECT_EQ(t->localScale(), Vector3::One());
  Frames(1);
  EXPECT_EQ(t->localScale(), (Vector3{3, 3, 3}));
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenBasics, RelativeAndFrom) {
  Transform* a = Make("A", {2, 0, 0});
  // Relative adds the given value to the start: 2 + 3 = 5.
  DOMoveX(a, 3, 0.5f).SetRelative();
  Transform* b = Make("B", {1, 1, 1});
  // From swaps the ends: the object jumps to (5, 5, 5) and travels back to the (1, 1, 1) it had.
  DOMove(b, {5, 5, 5}, 0.5f).From();
  EXPECT_EQ(b->position(), (Vector3{5, 5, 5})) << "From jumps to the given value at once";
  Transform* c = Make("C", {1, 0, 0});
  // With true the given value is an offset from the current one, so the tween starts at 1 + 2 = 3
  // and returns to 1.
  DOMoveX(c, 2, 0.5f).From(true);
  EXPECT_EQ(c->position().x, 3);
  world.RunFor(0.6);
  EXPECT_EQ(a->position().x, 5);
  EXPECT_EQ(b->position(), (Vector3{1, 1, 1}));
  EXPECT_EQ(c->position().x, 1);
}

// The moves overlap on one transform and end at different times. Each has to write its own axis
// only, or the longer ones would overwrite what the shorter ones had set.
TEST_F(TweenBasics, AxisTweensLeaveTheOtherAxesFree) {
  Transform* t = Make("Mover", {1, 2, 3});
  DOMoveX(t, 10, 0.5f);
  DOMoveY(t, 20, 1.0f);
  DOLocalMoveZ(t, 30, 0.25f);
  DOScaleY(t, 2, 0.5f);
  world.RunFor(1.1);
  EXPECT_EQ(t->position(), (Vector3{10, 20, 30}));
  EXPECT_EQ(t->localScale(), (Vector3{1, 2, 1}));
}

TEST_F(TweenBasics, LocalMoveFollowsTheParent) {
  Transform* parent = Make("Parent", {10, 0, 0});
  Transform* child = Make("Child");
  child->SetParent(parent, false);
  DOLocalMove(child, {1, 2, 0}, 0.5f);
  world.RunFor(0.6);
  EXPECT_TRUE(NearlyEqual(child->localPosition(), {1, 2, 0}));
  // The parent's x of 10 is added to the local target, giving 11 in world space.
  EXPECT_TRUE(NearlyEqual(child->position(), {11, 2, 0}));
}

TEST_F(TweenBasics, CreatedInACallbackWaitsForTheNextFrame) {
  Transform* t = Make("Mover");
  Tween second;
  // The second tween is created while the first frame is still updating. It has no length, so it
  // would finish at once if that same update picked it up.
  DOMoveX(t, 1, 0).OnComplete([&] { second = DOMoveY(t, 1, 0); });
  Frames(1);
  EXPECT_EQ(t->position().y, 0);
  EXPECT_TRUE(second.IsActive());
  Frames(1);
  EXPECT_EQ(t->position().y, 1);
}

// Loops, delay and relative define the timeline and are ignored once the first update has run,
// unlike the ease, which can change during play.
TEST_F(TweenBasics, SettingsAreLockedOnceStarted) {
  Transform* t = Make("Mover");
  Tween tw = DOMoveX(t, 1, 0.5f).SetEase(Ease::Linear);
  Frames(1);
  tw.SetLoops(3).SetDelay(2).SetRelative();
  EXPECT_EQ(tw.Loops(), 1);
  EXPECT_EQ(tw.Delay(), 0);
  world.RunFor(0.6);
  EXPECT_EQ(t->position().x, 1);
  // SetLoops edge values.
  Tween zero = DOMoveY(t, 1, 1).SetLoops(0);
  // Loop counts are normalised: 0 becomes a single loop, and -5 becomes -1, the endless count.
  Tween below = DOMoveZ(t, 1, 1).SetLoops(-5);
  EXPECT_EQ(zero.Loops(), 1);
  EXPECT_EQ(below.Loops(), -1);
}

// One row for a linear move from 0 to 1 in 0.5 s per loop. For Yoyo the end depends on the parity
// of the count: two loops finish back at 0, three finish at 1. Three Incremental loops add up to
// 3.
struct LoopCase {
  LoopType type;
  int loops;
  float at0_6;  // value 0.1 s into the second loop
  float end;    // value once all loops are done
};

TEST_F(TweenLoops, RestartYoyoIncremental) {
  const LoopCase cases[] = {
      {LoopType::Restart, 3, 0.2f, 1},
      {LoopType::Yoyo, 2, 0.8f, 0},
      {LoopType::Yoyo, 3, 0.8f, 1},
      {LoopType::Incremental, 3, 1.2f, 3},
  };
  for (const auto& c : cases) {
    // A world of its own for each row keeps tweens and time from carrying over. The fixture set
    // the fixed clock on its own world only, so it is set here again.
    World w;
    w.SetFixedClock(true);
    Transform* t = w.CreateGameObject("Mover")->transform();
    int steps = 0, completes = 0;
    Tween tw = DOMoveX(t, 1, 0.5f)
                   .SetEase(Ease::Linear)
                   .SetLoops(c.loops, c.type)
                   .OnStepComplete([&] { ++steps; })
                   .OnComplete([&] { ++completes; });
    for (int i = 0; i < 36; ++i) w.Frame();  // 0.6 s
    EXPECT_NEAR(t->position().x, c.at0_6, 1e-3f) << int(c.type) << "x" << c.loops;
    // At 0.6 s only the loop boundary at 0.5 s has been passed.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(tw.CompletedLoops(), 1);
    // Adds the full length of all loops to the 0.6 s already played, so each row is past its end.
    w.RunFor(0.5 * c.loops);
    EXPECT_NEAR(t->position().x, c.end, 1e-5f) << int(c.type) << "x" << c.loops;
    EXPECT_EQ(steps, c.loops);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(tw.IsActive());
  }
}

TEST_F(TweenLoops, YoyoReturnLegIsTheForwardCurveBackwardsInTime) {
  Transform* t = Make("Mover");
  DOMoveX(t, 1, 0.5f).SetLoops(2, LoopType::Yoyo);  // OutQuad
  Frames(36);  // 0.1 s into the return leg: OutQuad at 0.4 / 0.5
  // 1 - 0.2² = 0.96. Easing the return leg afresh from its own start would give 1 - 0.36 = 0.64.
  EXPECT_NEAR(t->position().x, 0.96f, 1e-3f);
}

TEST_F(TweenLoops, SeveralLoopsCanEndInOneUpdate) {
  Transform* t = Make("Mover");
  int steps = 0, completes = 0;
  DOMoveX(t, 1, 0.005f).SetLoops(5).OnStepComplete([&] { ++steps; }).OnComplete([&] {
    ++completes;
  });
  Frames(1);  // 1/60 s = 3.33 loops
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(completes, 0);
  // Two frames would cover 6.67 loops, but the count stops at the five that were set.
  Frames(1);
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(t->position().x, 1);
}

TEST_F(TweenLoops, EndlessLoopsNeverComplete) {
  Transform* t = Make("Mover");
  int steps = 0, completes = 0, kills = 0;
  Tween tw = DOMoveX(t, 1, 0.5f)
                 .SetLoops(-1, LoopType::Yoyo)
                 .OnStepComplete([&] { ++steps; })
                 .OnComplete([&] { ++completes; })
                 .OnKill([&] { ++kills; });
  // 5.05 s is 10.1 loops; the extra 0.05 s keeps the check away from the boundary at 5.0 s.
  world.RunFor(5.05);
  EXPECT_EQ(steps, 10);
  EXPECT_TRUE(tw.IsPlaying());
  EXPECT_TRUE(std::isinf(tw.Duration()));
  tw.Complete();
  EXPECT_TRUE(tw.IsPlaying()) << "an endless tween cannot complete";
  // Even a kill that asks for completion fires only OnKill on an endless tween.
  tw.Kill(true);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
}

}  // namespace
}  // namespace tickle
