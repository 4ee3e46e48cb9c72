// Kill, Complete, Restart, Pause, filters by target and id, time scale, destroyed targets.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "tests/engine/tween/tween_fixture.h"

namespace tickle {
namespace {

using TweenControl = TweenTest;

// A plain Kill leaves the value where it is and fires OnKill. Kill(true) first jumps to the end of
// all loops and fires OnComplete.
TEST_F(TweenControl, KillStopsWhereItIsKillCompleteJumpsToTheEnd) {
  Transform* a = Make("A");
  Transform* b = Make("B");
  Transform* c = Make("C");
  EventLog log;
  Tween ta = DOMoveX(a, 1, 1).OnComplete(log.Add("a complete")).OnKill(log.Add("a kill"));
  Tween tb = DOMoveX(b, 1, 1)
                 .SetLoops(3)
                 .OnStepComplete(log.Add("b step"))
                 .OnComplete(log.Add("b complete"));
  Tween tc = DOMoveX(c, 1, 1).SetLoops(2, LoopType::Yoyo);
  Frames(30);
  // Half way through the tween. The value is read back rather than written as a number because the
  // default ease decides it.
  const float aAt = a->position().x;
  ta.Kill();
  tb.Kill(true);
  tc.Kill(true);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(tb.IsActive());
  EXPECT_EQ(a->position().x, aAt);
  EXPECT_EQ(b->position().x, 1);
  EXPECT_EQ(c->position().x, 0) << "Yoyo with an even loop count ends at the start";
  // "a complete" is missing because a plain kill is not a completion. "b step" is missing because
  // the first loop had not ended after 30 frames and the jump over the remaining loops reports no
  // steps.
  EXPECT_EQ(log.events, (std::vector<std::string>{"a kill", "b complete"}));
  // Runs past the tween's one second, to show that nothing goes on moving the killed target.
  Frames(60);
  EXPECT_EQ(a->position().x, aAt);
}

// The three callbacks add 1, 100 and 1000, so a wrong total tells which of them ran. Both
// Kill(true) and Complete() end the delay without making the call.
TEST_F(TweenControl, DelayedCallRunsOnceAndNeverOnComplete) {
  int called = 0;
  Sequence normal = DOVirtual::DelayedCall(0.5f, [&] { ++called; });
  Sequence killed = DOVirtual::DelayedCall(0.5f, [&] { called += 100; });
  Sequence completed = DOVirtual::DelayedCall(0.5f, [&] { called += 1000; });
  Frames(10);
  killed.Kill(true);
  completed.Complete();
  EXPECT_FALSE(killed.IsActive());
  EXPECT_FALSE(completed.IsActive());
  EXPECT_EQ(called, 0);
  world.RunFor(0.5);
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(normal.IsActive());
}

// Game-time tweens stand still at time scale 0, while SetUpdate(true) puts a tween on real time.
// DelayedCall runs on real time unless its third argument is false.
TEST_F(TweenControl, TimeScaleZeroStopsGameTimeOnly) {
  Transform* game = Make("Game");
  Transform* real = Make("Real");
  int reads = 0;
  float value = 0;
  int realCalls = 0, gameCalls = 0;
  world.SetTimeScale(0);
  DOMoveX(game, 1, 0.5f);
  DOMoveX(real, 1, 0.5f).SetUpdate(true);
  DOTween::To(
      [&] {
        // Counts reads of the start value. Zero reads after 40 frames show that the tween has not
        // started, which an unchanged value alone would not prove.
        ++reads;
        return value;
      },
      [&](float v) { value = v; }, 1.0f, 0.5f);
  DOVirtual::DelayedCall(0.5f, [&] { ++realCalls; });
  DOVirtual::DelayedCall(
      0.5f, [&] { ++gameCalls; }, false);
  Frames(40);
  EXPECT_EQ(game->position().x, 0);
  EXPECT_EQ(reads, 0) << "a game-time tween does not even start while time stands still";
  EXPECT_EQ(real->position().x, 1);
  EXPECT_EQ(realCalls, 1);
  EXPECT_EQ(gameCalls, 0);
  world.SetTimeScale(1);
  // The game-time tweens still have their full 0.5 s to run, since none of the 40 frozen frames
  // counted for them.
  world.RunFor(0.6);
  EXPECT_EQ(game->position().x, 1);
  EXPECT_EQ(gameCalls, 1);
}

TEST_F(TweenControl, TweenAndGlobalTimeScales) {
  Transform* t = Make("Mover");
  DOMoveX(t, 1, 1).SetEase(Ease::Linear).SetTimeScale(2);
  // Set after the tween was made, so the global scale has to be applied while tweens update. It
  // multiplies with the tween's own: 2 * 0.5 = 1, and 30 frames make the plain 0.5 s.
  tweens().SetTimeScale(0.5f);
  Frames(30);
  EXPECT_NEAR(t->position().x, 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(DOTween::timeScale(), 0.5f);
}

// The order of the kills matters, as each count depends on what the earlier ones removed. Killing
// by t2 also takes one of the two "group" tweens and the one with id 7, which leaves 1 for "group"
// and 0 for 7.
TEST_F(TweenControl, KillByTargetAndById) {
  Transform* t1 = Make("One");
  Transform* t2 = Make("Two");
  Material mat;
  Tween move1 = DOMove(t1, {1, 1, 1}, 1);
  Tween scale1 = DOScale(t1, 2, 1);
  Tween move2 = DOMove(t2, {1, 1, 1}, 1).SetId("group");
  ASSERT_TRUE(move2.IsActive());
  Tween fade = DOFade(&mat, 0, 1).SetId("group");
  Tween byInt = DOScale(t2, 2, 1).SetId(7);
  Tween byObject = DOVirtual::Float(0, 1, 1, nullptr).SetId(t2->gameObject());
  EXPECT_EQ(DOTween::Kill(t1->gameObject()), 0) << "shortcut tweens target the transform";
  EXPECT_EQ(DOKill(t1), 2);
  EXPECT_FALSE(move1.IsActive());
  EXPECT_FALSE(scale1.IsActive());
  EXPECT_EQ(DOTween::Kill(t2), 2) << "the move and the int-id scale target t2";
  EXPECT_TRUE(fade.IsActive()) << "a material fade targets the material";
  EXPECT_EQ(DOTween::Kill(t2->gameObject()), 1) << "object ids match too";
  EXPECT_FALSE(byObject.IsActive());
  EXPECT_EQ(DOTween::Kill("group"), 1);
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(byInt.IsActive());
  EXPECT_EQ(DOTween::Kill(7), 0);
  EXPECT_EQ(tweens().TotalActiveTweens(), 0);
}

TEST_F(TweenControl, RestartByTargetAndIdUsesTheFirstStartValue) {
  Transform* button = Make("Button");
  Transform* other = Make("Other");
  button->SetLocalScale(Vector3::Zero());
  // Both tweens carry the same id and differ in their target, so a restart has to check both.
  // SetTarget replaces the transform with the game object as the thing to match.
  auto make = [&](Transform* t) {
    return DOScale(t, 1, 0.5f).SetAutoKill(false).SetTarget(t->gameObject()).SetId("Display");
  };
  Tween tw = make(button);
  make(other);
  world.RunFor(0.6);
  EXPECT_EQ(button->localScale(), Vector3::One());
  EXPECT_TRUE(tw.IsActive()) << "no auto-kill: it stays";
  EXPECT_FALSE(tw.IsPlaying());
  // Moves both scales away from the start and end values. A restart that read the start again
  // would then begin at 5 instead of 0, and one that touched the other tween would move it off 5.
  button->SetLocalScale({5, 5, 5});
  other->SetLocalScale({5, 5, 5});
  EXPECT_EQ(DOTween::Restart(button->gameObject(), "Out"), 0);
  EXPECT_EQ(DOTween::Restart(button->gameObject(), "Display"), 1);
  EXPECT_EQ(button->localScale(), Vector3::Zero()) << "back to the start value read first";
  EXPECT_TRUE(tw.IsPlaying());
  world.RunFor(0.25);
  EXPECT_GT(button->localScale().x, 0.5f);
  EXPECT_LT(button->localScale().x, 1);
  EXPECT_EQ(other->localScale().x, 5);
}

// The tween ends after 0.1 s and is killed automatically, so the restart finds nothing and x keeps
// its end value.
TEST_F(TweenControl, RestartOfAFinishedAutoKilledTweenDoesNothing) {
  Transform* t = Make("Button");
  DOMoveX(t, 1, 0.1f).SetTarget(t->gameObject()).SetId("In");
  world.RunFor(0.2);
  EXPECT_EQ(DOTween::Restart(t->gameObject(), "In"), 0);
  EXPECT_EQ(t->position().x, 1);
}

// Playing time adds up across the pause: 15 frames, a pause of 15, then 15 more give 30 frames, or
// x = 0.5 on a linear one-second tween.
TEST_F(TweenControl, PausePlayRewindGoto) {
  Transform* t = Make("Mover");
  EventLog log;
  Tween tw = DOMoveX(t, 1, 1)
                 .SetEase(Ease::Linear)
                 .SetAutoKill(false)
                 .OnPause(log.Add("pause"))
                 .OnPlay(log.Add("play"))
                 .OnRewind(log.Add("rewind"));
  Frames(15);
  tw.Pause();
  const float x = t->position().x;
  Frames(15);
  EXPECT_EQ(t->position().x, x);
  EXPECT_FALSE(tw.IsPlaying());
  tw.Play();
  Frames(15);
  EXPECT_NEAR(t->position().x, 0.5f, 1e-3f);
  // Goto takes seconds and sets the value at once, with no frame in between. It also stops the
  // tween, yet the log below holds no second "pause" for it.
  tw.Goto(0.8f);
  EXPECT_NEAR(t->position().x, 0.8f, 1e-5f);
  EXPECT_FALSE(tw.IsPlaying());
  tw.Rewind();
  EXPECT_EQ(t->position().x, 0);
  EXPECT_EQ(log.events, (std::vector<std::string>{"play", "pause", "play", "rewind"}));
  EXPECT_EQ(DOPlay(t), 1);
  EXPECT_TRUE(tw.IsPlaying());
}

// A tween whose target is gone is killed without completing, so just "kill" is logged. Inside a
// sequence the loss is limited to the one tween, and the sequence still runs to its end.
TEST_F(TweenControl, DestroyedTargetDiesQuietly) {
  Transform* doomed = Make("Doomed");
  Transform* survivor = Make("Survivor");
  EventLog log;
  Tween solo = DOMoveX(doomed, 1, 1).OnComplete(log.Add("complete")).OnKill(log.Add("kill"));
  Sequence s = DOTween::Sequence();
  s.Append(DOScale(doomed, 2, 0.5f)).Join(DOMoveY(survivor, 1, 0.5f));
  // Made with new so that it can be deleted while its fade is still running.
  Material* mat = new Material();
  Tween fade = DOFade(mat, 0, 1);
  Frames(10);
  world.Destroy(doomed->gameObject());
  delete mat;
  world.RunFor(0.6);
  EXPECT_FALSE(solo.IsActive());
  EXPECT_FALSE(fade.IsActive());
  EXPECT_EQ(log.events, (std::vector<std::string>{"kill"}));
  EXPECT_EQ(survivor->position().y, 1) << "the rest of the sequence plays on";
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenControl, CallbacksMayKillAndThrow) {
  LogCapture capture;
  Transform* a = Make("A");
  Transform* b = Make("B");
  Tween tb = DOMoveX(b, 1, 1);
  // Declared before it is assigned, because the callback holds a reference to this handle in order
  // to kill its own tween.
  Tween ta;
  // Kills the running tween and another one in the middle of an update, so the manager must cope
  // with its tweens ending while it goes through them.
  ta = DOMoveX(a, 1, 1).OnUpdate([&] {
    ta.Kill();
    tb.Kill();
  });
  // Ends after about six of the ten frames. The exception is caught and logged as a warning, and y
  // is already 1 because the end value is set before the callback runs.
  Tween thrower = DOMoveY(a, 1, 0.1f).OnComplete([] { throw std::runtime_error("boom"); });
  Frames(10);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(tb.IsActive());
  EXPECT_FALSE(thrower.IsActive());
  EXPECT_EQ(a->position().y, 1);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "[tween]"));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "boom"));
}

TEST_F(TweenControl, NullTargetsAndDeadHandlesAreHarmless) {
  LogCapture capture;
  Tween none = DOMove(nullptr, {1, 1, 1}, 1);
  EXPECT_FALSE(none.IsActive());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "[tween] DOMove"));
  // A handle with no tween behind it still accepts the whole chain, so callers need no check after
  // a failed DOMove.
  none.SetEase(Ease::InBack).SetLoops(3).Restart();
  none.Kill(true);
  EXPECT_EQ(DOKill(nullptr), 0);
  Transform* t = Make("Mover");
  // A zero duration finishes within the first frame, and the automatic kill makes this handle
  // stale.
  Tween old = DOMoveX(t, 1, 0);
  Frames(1);
  Tween fresh = DOMoveY(t, 1, 1);  // may reuse the old tween's slot
  old.Kill();
  EXPECT_TRUE(fresh.IsActive()) << "a stale handle never reaches a newer tween";
}

}  // namespace
}  // namespace tickle
