// The skeletal runtime stand-in: durations, event times and order, Complete, queues, and the
// component's frame step.
#include <gtest/gtest.h>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/engine/anim/anim_fixture.h"

namespace tickle {
namespace {

// Steps a skeleton component by hand and checks which callbacks fire, which animation is current
// and where the head ends up. SetUp loads the Lion data and hooks the callbacks of the animation
// state, which cover whatever plays on it. Tests then start animations on track 0, call Update
// with chosen seconds and read the results. The last test leaves the stepping to the world's frame
// loop instead.
class SkeletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_anim::UseFixtureAssets();
    world.SetFixedClock(true);
    head = world.CreateGameObject("Head", lion->transform());
    skeleton = lion->AddComponent<SkeletonAnimation>();
    skeleton->SetSkeletonDataAsset("Animations/Test/Lion");
    ASSERT_TRUE(skeleton->skeletonData());
    AnimationState& s = skeleton->state();
    // Events and completions go into one list, as in "walk:footstep", so that their order relative
    // to each other can be compared.
    s.Event = [this](TrackEntry& e, const AnimationEvent& ev) {
      log.push_back(e.animationName() + ":" + ev.functionName);
    };
    s.Complete = [this](TrackEntry& e) { log.push_back(e.animationName() + ":complete"); };
  }

  World world;
  GameObject* lion = world.CreateGameObject("Lion");
  GameObject* head = nullptr;
  SkeletonAnimation* skeleton = nullptr;
  std::vector<std::string> log;
};

TEST_F(SkeletonTest, EntryReportsDurationAndEventTimes) {
  TrackEntry* e = skeleton->state().SetAnimation(0, "walk", false);
  ASSERT_TRUE(e);
  EXPECT_FLOAT_EQ(e->duration(), 1);
  // "walk" has footsteps at 0.25 and 0.75, and the first one is reported. An event the animation
  // lacks gives 0, the same answer as an event at time 0.
  EXPECT_FLOAT_EQ(e->EventTime("footstep"), 0.25f);
  EXPECT_FLOAT_EQ(e->EventTime("roar"), 0);
  EXPECT_FLOAT_EQ(skeleton->skeletonData()->FindAnimation("idle")->length, 1.5f);
  EXPECT_TRUE(skeleton->skeletonData()->FindAnimation("Walk")) << "a clip file listed by path";
  EXPECT_FLOAT_EQ(e->mixDuration, 0) << "nothing to mix from";
  // The mix time depends on the pair and its direction: walk to idle takes 0.2 s, idle to walk 0.1
  // s.
  EXPECT_FLOAT_EQ(skeleton->state().SetAnimation(0, "idle", true)->mixDuration, 0.2f);
  EXPECT_FLOAT_EQ(skeleton->state().SetAnimation(0, "walk", true)->mixDuration, 0.1f);
}

TEST_F(SkeletonTest, OneShotFiresEventsInOrderThenCompleteOnceAndHoldsTheLastFrame) {
  skeleton->state().SetAnimation(0, "walk", false);
  skeleton->Update(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"walk:start"}))
      << "an event at 0 fires on the first apply";
  // This step ends exactly at the length of 1 s, which already counts as completion; both
  // footsteps passed on the way fire before it.
  skeleton->Update(0.9f);
  EXPECT_EQ(log, (std::vector<std::string>{"walk:start", "walk:footstep", "walk:footstep",
                                           "walk:complete"}));
  // Long after the end nothing more is logged, and the head stays at the last key's x of 2.
  skeleton->Update(5);
  EXPECT_EQ(log.size(), 4u);
  EXPECT_FLOAT_EQ(head->transform()->localPosition().x, 2);
}

TEST_F(SkeletonTest, LoopWrapOrdersEventsAroundComplete) {
  skeleton->state().SetAnimation(0, "walk", true);
  skeleton->Update(0.5f);
  // Drops the start event and the footstep at 0.25, so the next check sees just the step across
  // the wrap.
  log.clear();
  skeleton->Update(0.9f);  // 0.5 -> 1.4: footstep at 0.75, wrap, start and footstep at 1.25
  EXPECT_EQ(log, (std::vector<std::string>{"walk:footstep", "walk:complete", "walk:start",
                                           "walk:footstep"}));
  // Time 1.4 wraps to 0.4, and x climbs from 0 to 2 over one second, so it is 0.8.
  EXPECT_NEAR(head->transform()->localPosition().x, 0.8f, 1e-4);
}

TEST_F(SkeletonTest, CallbacksMaySwitchAnimationAndUnknownNamesAreRefused) {
  TrackEntry* walk = skeleton->state().SetAnimation(0, "walk", false);
  int completes = 0;
  // This callback belongs to the one entry, not the whole state, and replaces that entry while its
  // own completion is being reported. The walk pointer should not be used once it has run.
  walk->Complete = [&](TrackEntry&) {
    ++completes;
    skeleton->state().SetAnimation(0, "idle", true);
  };
  skeleton->Update(2);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(skeleton->AnimationName(), "idle");

  LogCapture capture;
  // A refused name returns null and logs an error, and the animation already playing carries on.
  EXPECT_EQ(skeleton->state().SetAnimation(0, "fly", true), nullptr);
  EXPECT_TRUE(
      capture.Contains(LogLevel::Error, "[anim] AnimationState of \"Lion\": no animation \"fly\""));
  EXPECT_EQ(skeleton->AnimationName(), "idle");
  skeleton->SetAnimationName("fly");  // the name shortcut ignores unknown names quietly
  EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
  EXPECT_EQ(skeleton->AnimationName(), "idle");
}

TEST_F(SkeletonTest, QueuedAnimationTakesOverWhenThePreviousCompletes) {
  skeleton->state().SetAnimation(0, "walk", false);
  TrackEntry* next = skeleton->state().AddAnimation(0, "idle", true, 0);
  ASSERT_TRUE(next);
  // A delay of 0 means "when the previous one ends", so the entry gets walk's duration of 1 s as
  // its delay.
  EXPECT_FLOAT_EQ(next->delay, 1);
  skeleton->Update(0.6f);
  EXPECT_EQ(skeleton->AnimationName(), "walk");
  skeleton->Update(0.6f);
  EXPECT_EQ(skeleton->AnimationName(), "idle");
  // Two steps of 0.6 s make 1.2 s; the 0.2 s beyond walk's end are carried into idle rather than
  // lost.
  EXPECT_NEAR(skeleton->state().GetCurrent(0)->trackTime, 0.2f, 1e-5);
  EXPECT_EQ(log.back(), "walk:complete");
}

TEST_F(SkeletonTest, ComponentStartsItsAnimationAndStepsWithTimeScaleInTheFrameLoop) {
  GameObject* cub = world.CreateGameObject("Cub");
  world.CreateGameObject("Head", cub->transform());
  // The starting animation is picked up on activation, so the object stays inactive until the
  // fields are set.
  cub->SetActive(false);
  auto* s = cub->AddComponent<SkeletonAnimation>();
  s->SetSkeletonDataAsset("Animations/Test/Lion");
  s->startingAnimation = "walk";
  s->loop = true;
  s->timeScale = 0.5f;
  s->skeleton().SetAlpha(0.25f);
  cub->SetActive(true);
  EXPECT_EQ(s->AnimationName(), "walk");
  world.RunFor(1.0);
  // One second at a time scale of 0.5 moves the track 0.5 s; the tolerance is one frame, since the
  // run is made of whole frames.
  EXPECT_NEAR(s->state().GetCurrent(0)->trackTime, 0.5f, 1.0f / 60);
  EXPECT_FLOAT_EQ(s->skeleton().color.a, 0.25f);
}

}  // namespace
}  // namespace tickle
