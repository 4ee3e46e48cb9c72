// Sequences: placement of appended/joined/inserted elements, callback order, eases, loops.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/tween/tween_fixture.h"

namespace tickle {
namespace {

using TweenSequence = TweenTest;

// Append places an element at the current end, Join at the start of the element added just before
// it, and Insert at a fixed time without moving anything. The last Join therefore follows the
// inserted scale tween and starts at 0.25 s, not with the last appended move. The duration is the
// latest end of any element, here 1.5 s.
TEST_F(TweenSequence, AppendJoinInsertPlaceElements) {
  Transform* t = Make("Mover");
  Sequence s = DOTween::Sequence();
  s.Append(DOMoveX(t, 1, 1).SetEase(Ease::Linear))                // 0 .. 1
      .Join(DOMoveY(t, 1, 0.5f).SetEase(Ease::Linear))            // 0 .. 0.5
      .Append(DOMoveZ(t, 1, 0.5f).SetEase(Ease::Linear))          // 1 .. 1.5
      .Insert(0.25f, DOScaleX(t, 2, 0.5f).SetEase(Ease::Linear))  // 0.25 .. 0.75
      .Join(DOScaleY(t, 3, 0.25f).SetEase(Ease::Linear));         // with the inserted one
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  Frames(30);  // 0.5 s
  EXPECT_NEAR(t->position().x, 0.5f, 1e-3f);
  EXPECT_NEAR(t->position().y, 1, 1e-6f);
  EXPECT_EQ(t->position().z, 0) << "the appended move has not started";
  // The inserted tween spans 0.25 to 0.75 s, so at 0.5 s it is half-way from 1 to 2.
  EXPECT_NEAR(t->localScale().x, 1.5f, 1e-3f);
  EXPECT_NEAR(t->localScale().y, 3, 1e-6f);
  Frames(45);  // 1.25 s
  // At 1.25 s the second move is 0.25 s into its 0.5 s.
  EXPECT_NEAR(t->position().z, 0.5f, 1e-3f);
  // Runs to 1.55 s, just past the end, so every child must have landed on its end value.
  world.RunFor(0.3);
  EXPECT_EQ(t->position(), (Vector3{1, 1, 1}));
  EXPECT_EQ(t->localScale(), (Vector3{2, 3, 1}));
  EXPECT_FALSE(s.IsActive());
}

// Elements that share a time fire in the order they were added. "prepended" lands at 0 together
// with "first" but was added later, so it comes second. At 0.5 s "after interval" precedes the
// start of the tween appended after it. The sequence's own start comes before all of its children,
// and its step and complete come after them.
TEST_F(TweenSequence, CallbacksFireInTimelineOrder) {
  Transform* t = Make("Mover");
  // The callbacks keep a pointer to this log, so it has to outlive every frame in which they can
  // fire.
  EventLog log;
  Sequence s = DOTween::Sequence();
  s.AppendCallback(log.Add("first"))
      .AppendInterval(0.5f)
      .AppendCallback(log.Add("after interval"))
      .Append(DOMoveX(t, 1, 0.25f)
                  .OnStart(log.Add("tween start"))
                  .OnComplete(log.Add("tween complete")))
      .InsertCallback(0.25f, log.Add("inserted"))
      .PrependCallback(log.Add("prepended"))
      .OnStart(log.Add("sequence start"))
      .OnStepComplete(log.Add("sequence step"))
      .OnComplete(log.Add("sequence complete"));
  world.RunFor(1.0);
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"sequence start", "first", "prepended", "inserted",
                                      "after interval", "tween start", "tween complete",
                                      "sequence step", "sequence complete"}));
}

// An interval counts as an element for Join: the joined move starts at 0, where the interval
// starts, and not at 0.5 s, where it ends.
TEST_F(TweenSequence, JoinAfterAnIntervalStartsWithTheInterval) {
  Transform* t = Make("Mover");
  // Starts at a value the clock never gives, so a callback that did not run fails the check.
  float startedAt = -1;
  Sequence s = DOTween::Sequence();
  s.AppendInterval(0.5f).Join(DOMoveX(t, 1, 0.25f).OnStart([&] { startedAt = world.time(); }));
  s.Append(DOMoveY(t, 1, 0.25f).SetDelay(0.25f));  // its delay shifts it: 0.75 .. 1.0
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
  world.RunFor(0.3);
  // OnStart fires during the first frame, when the clock already reads 1/60 s.
  EXPECT_NEAR(startedAt, 1 / 60.0f, 1e-5f);
  EXPECT_EQ(t->position().x, 1);
  Frames(27);  // 0.75 s
  // 18 + 27 = 45 frames put the clock right where the delay ends, so the move has not left 0 yet.
  EXPECT_EQ(t->position().y, 0);
}

// A sequence runs its timeline linearly unless told otherwise, while a single tween defaults to
// OutQuad. At 0.5 s the plain child gives 1 - 0.5² = 0.75. With InQuad on the sequence, 0.5 s
// becomes 0.5² = 0.25 s of child time, and the child gives 1 - 0.75² = 0.4375.
TEST_F(TweenSequence, LinearTimelineWhileChildrenKeepTheirEase) {
  Transform* a = Make("A");
  Transform* b = Make("B");
  Sequence plain = DOTween::Sequence();
  plain.Append(DOMoveX(a, 1, 1));  // child default: OutQuad
  Sequence eased = DOTween::Sequence();
  eased.Append(DOMoveX(b, 1, 1)).SetEase(Ease::InQuad);  // remaps the timeline
  Frames(30);
  EXPECT_NEAR(plain.Elapsed(), 0.5f, 1e-4f);
  EXPECT_NEAR(a->position().x, 0.75f, 1e-3f);
  EXPECT_NEAR(b->position().x, 0.4375f, 1e-3f);  // child at 0.25 s of OutQuad
}

TEST_F(TweenSequence, LoopsRestartAndYoyo) {
  Transform* a = Make("A");
  Transform* b = Make("B");
  Transform* c = Make("C");
  int aSteps = 0;
  DOTween::Sequence()
      .Append(DOMoveX(a, 1, 0.5f).SetEase(Ease::Linear))
      .SetLoops(2, LoopType::Restart)
      .OnStepComplete([&] { ++aSteps; });
  DOTween::Sequence().Append(DOMoveX(b, 1, 0.5f).SetEase(Ease::Linear)).SetLoops(2, LoopType::Yoyo);
  DOTween::Sequence()
      .Append(DOMoveX(c, 1, 0.5f).SetEase(Ease::Linear))
      .SetLoops(3, LoopType::Incremental);
  // All three are 0.1 s, or 0.2 of a leg, into their second loop: Restart is at 0.2, Yoyo at 1 -
  // 0.2 and Incremental at 1 + 0.2.
  Frames(36);  // 0.6 s
  EXPECT_NEAR(a->position().x, 0.2f, 1e-3f);
  EXPECT_NEAR(b->position().x, 0.8f, 1e-3f);
  EXPECT_NEAR(c->position().x, 1.2f, 1e-3f);
  // Reaches 1.6 s, past the longest run of 3 x 0.5 s.
  world.RunFor(1.0);
  EXPECT_EQ(a->position().x, 1);
  EXPECT_EQ(aSteps, 2);
  EXPECT_NEAR(b->position().x, 0, 1e-6f);
  EXPECT_NEAR(c->position().x, 3, 1e-5f);
}

// The callback at 0.25 s is crossed going forward at 0.25 s and again on the way back at 0.75 s,
// so two loops give two hits.
TEST_F(TweenSequence, YoyoCrossesCallbacksBothWays) {
  int hits = 0;
  Sequence s = DOTween::Sequence();
  s.AppendInterval(0.5f).InsertCallback(0.25f, [&] { ++hits; }).SetLoops(2, LoopType::Yoyo);
  world.RunFor(0.4);
  EXPECT_EQ(hits, 1);
  world.RunFor(0.7);
  EXPECT_EQ(hits, 2);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequence, EndlessRestartLoopJumpsBackToTheStart) {
  // The hint hand: a path, a pause, over and over from the beginning.
  Transform* hand = Make("Hand");
  Sequence s = DOTween::Sequence();
  s.Append(DOPath(hand, {{1, 0, 0}, {1, 1, 0}}, 1.5f).SetEase(Ease::Linear))
      .AppendInterval(1)
      .SetLoops(-1, LoopType::Restart);
  world.RunFor(2.0);
  // The path ends at 1.5 s and the pause lasts until 2.5 s, so at 2.0 s the hand rests on the last
  // point.
  EXPECT_TRUE(NearlyEqual(hand->position(), {1, 1, 0}));
  world.RunFor(0.75);  // 0.25 s into the second loop
  // The path is 2 units long and takes 1.5 s, so 0.25 s covers a sixth of it: 0.333 along the
  // first segment, with y still 0.
  EXPECT_NEAR(hand->position().x, 0.333f, 2e-2f);
  EXPECT_NEAR(hand->position().y, 0, 1e-5f);
  EXPECT_TRUE(s.IsPlaying());
}

// Neither sequence has any length, so one frame ends both. The one with OnComplete still gets its
// call, exactly once.
TEST_F(TweenSequence, EmptySequenceIsDroppedUnlessItHasCallbacks) {
  Sequence empty = DOTween::Sequence();
  int completes = 0;
  Sequence withCallback = DOTween::Sequence().OnComplete([&] { ++completes; });
  Frames(1);
  EXPECT_FALSE(empty.IsActive());
  EXPECT_FALSE(withCallback.IsActive());
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenSequence, NestedTweensPlayOnlyThroughTheirSequence) {
  Transform* t = Make("Mover");
  Tween child = DOMoveX(t, 1, 0.5f);
  Sequence s = DOTween::Sequence().Append(child);
  EXPECT_TRUE(child.IsSequenced());
  // Neither call has an effect on a nested tween: the move below still runs to its end.
  child.Kill();
  child.Pause();
  EXPECT_EQ(DOKill(t), 0) << "filters never reach nested tweens";
  world.RunFor(0.6);
  EXPECT_EQ(t->position().x, 1);
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(child.IsActive()) << "a nested tween goes with its sequence";
}

TEST_F(TweenSequence, InvalidAdditionsAreIgnoredWithAWarning) {
  LogCapture capture;
  Transform* t = Make("Mover");
  Sequence s = DOTween::Sequence().Append(DOMoveX(t, 1, 0.5f));
  // One frame starts the sequence, and from then on it takes no more elements.
  Frames(1);
  s.Append(DOMoveY(t, 1, 0.5f));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "[tween] Sequence.Append"));
  Tween started = DOMoveZ(t, 1, 0.5f);
  Frames(1);
  // Both additions are refused, the first because that tween is already running and the second
  // because the handle is empty. With the late Append above, that makes the three warnings counted
  // below.
  Sequence other = DOTween::Sequence().Append(started).Append(Tween());
  EXPECT_FLOAT_EQ(other.Duration(), 0);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 3u);
  world.RunFor(0.6);
  EXPECT_EQ(t->position().y, 1) << "the refused tween still plays on its own";
}

}  // namespace
}  // namespace tickle
