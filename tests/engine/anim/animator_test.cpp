// The animator state machine: triggers, Play, speed, deactivation, clip list, events, and an
// animator driven by the world's frame loop.
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "tests/engine/anim/anim_fixture.h"

namespace tickle {
namespace {

// Steps an animator by hand with chosen time slices, or through the world's frames, and reads back
// its state, normalised time and the pose of a child object. The fixture loads one controller from
// the test assets, and a first update is needed before the animator is in any state. Play and
// triggers are only requests until the next update. An update that starts with a Play also
// advances the new state, while one that takes a transition leaves the new state at time 0; the
// expected numbers below depend on this. The last tests parse controllers from inline JSON
// instead.
constexpr float kFrame = 1.0f / 60;

// Two looping states and a one-shot: Idle -(Attack)-> Attack -(exit)-> Idle, any -(Walk)-> Walk.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the controller is set: its path is resolved against the root chosen here,
    // and clips cached by earlier tests are dropped.
    testing_anim::UseFixtureAssets();
    world.SetFixedClock(true);
    // The clips pose this child, not the object that carries the animator, so the tests read
    // rotation, position and sprite from `body`.
    body = world.CreateGameObject("Body", ogre->transform());
    body->AddComponent<SpriteRenderer>();
    animator = ogre->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController("Animations/Test/Charactor");
    ASSERT_TRUE(animator->runtimeAnimatorController());
  }
  bool In(const char* state) const { return animator->GetCurrentAnimatorStateInfo().IsName(state); }

  // Declared before `ogre`, whose initialiser already creates an object in it; members are
  // initialised in this order.
  World world;
  GameObject* ogre = world.CreateGameObject("Ogre");
  GameObject* body = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAtTheFirstUpdate) {
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().shortNameHash, 0);
  animator->Update(0.5f);
  EXPECT_TRUE(In("Idle"));
  EXPECT_TRUE(In("Base Layer.Idle"));
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().length, 2);
  // The update that enters the default state also spends its whole time there: 0.5 s of a 2 s clip
  // is 0.25.
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f);
}

TEST_F(AnimatorTest, TriggerStaysPendingUntilATransitionConsumesIt) {
  animator->Update(kFrame);
  animator->SetTrigger("Attack");
  animator->Update(kFrame);
  EXPECT_TRUE(In("Attack"));
  EXPECT_FALSE(animator->IsTriggerSet("Attack")) << "consumed by the transition";

  // In Attack no transition tests Attack: it waits, and fires once back in Idle.
  animator->SetTrigger("Attack");
  animator->SetTrigger("Attack");  // setting again changes nothing
  // Attack lasts 0.75 s and began at 0 with the transition, so 0.7 s stays just inside it and the
  // next 0.1 s passes its end.
  animator->Update(0.7f);
  EXPECT_TRUE(In("Attack"));
  EXPECT_TRUE(animator->IsTriggerSet("Attack"));
  animator->Update(0.1f);  // exit time reached: back to Idle
  EXPECT_TRUE(In("Idle"));
  animator->Update(kFrame);
  EXPECT_TRUE(In("Attack")) << "the pending trigger fired late";
  // Two SetTrigger calls leave one request, so after the one late Attack nothing is pending.
  animator->Update(kFrame);
  EXPECT_FALSE(animator->IsTriggerSet("Attack"));
}

TEST_F(AnimatorTest, ResetTriggerCancelsAPendingTrigger) {
  animator->Update(kFrame);
  animator->Play("Walk");
  animator->Update(kFrame);
  animator->SetTrigger("Attack");
  animator->Update(kFrame);
  EXPECT_TRUE(animator->IsTriggerSet("Attack"));
  animator->ResetTrigger("Attack");
  animator->SetTrigger("Idle");
  // The first update takes Walk back to Idle; the second would start Attack if the reset had not
  // removed its trigger.
  animator->Update(kFrame);
  animator->Update(kFrame);
  EXPECT_TRUE(In("Idle"));
}

TEST_F(AnimatorTest, PlayJumpsAtTheNextUpdateAndKeepsTimeOfTheCurrentState) {
  animator->Update(kFrame);
  animator->Play("Walk");
  EXPECT_TRUE(In("Idle")) << "takes effect at the next update";
  animator->Update(0.25f);
  EXPECT_TRUE(In("Walk"));
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f);
  // Without a time argument, Play on the current state does not restart it: 0.25 + 0.25 = 0.5 of
  // the 1 s clip.
  animator->Play("Walk");  // already current: goes on
  animator->Update(0.25f);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f);
  animator->Play("Base Layer.Walk", -1, 0);  // explicit restart
  animator->Update(0.1f);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.1f, 1e-6);
  animator->Play("Walk", 0, 0.5f);
  // A zero step applies the pending Play without moving time, so the requested 0.5 can be read
  // exactly.
  animator->Update(0);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f);

  LogCapture log;
  animator->Play("Run");
  // Asking twice for the same unknown state must warn once and leave Walk running.
  animator->Play("Run");
  animator->Update(kFrame);
  EXPECT_TRUE(In("Walk"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[anim] Animator on \"Ogre\": no state \"Run\""));
}

TEST_F(AnimatorTest, SpeedZeroFreezesPoseAndExitTime) {
  animator->Update(kFrame);
  animator->SetTrigger("Attack");
  animator->Update(kFrame);
  animator->Update(0.375f);
  const float z = body->transform()->localEulerAngles().z;
  // Attack turns the child 90 degrees over 0.75 s, so half way through, at 0.375 s, it stands at
  // 45.
  EXPECT_NEAR(z, 45, 0.01);
  animator->speed = 0;
  // Two seconds of updates, far beyond the 0.375 s that Attack has left, so any leak of time past
  // speed 0 would end it.
  for (int i = 0; i < 120; ++i) animator->Update(kFrame);
  EXPECT_TRUE(In("Attack")) << "exit time never reached";
  EXPECT_NEAR(body->transform()->localEulerAngles().z, z, 1e-4);
  animator->speed = 1;
  // The clip goes on from where it froze: 0.375 + 0.5 = 0.875 s, past the end at 0.75.
  animator->Update(0.5f);
  EXPECT_TRUE(In("Idle"));
}

TEST_F(AnimatorTest, DeactivationResetsStateAndPendingTriggers) {
  world.Frame();
  animator->Play("Walk");
  world.Frame();
  animator->SetTrigger("Attack");  // pending: Walk has no Attack transition
  ASSERT_TRUE(In("Walk"));
  // No frame runs between the two calls or before the next check, so the reset must happen in the
  // switch itself.
  ogre->SetActive(false);
  ogre->SetActive(true);
  EXPECT_FALSE(animator->IsTriggerSet("Attack"));
  world.Frame();
  EXPECT_TRUE(In("Idle")) << "back in the default state";
  // The frame before only entered Idle; this one is where a surviving Attack trigger would be
  // taken.
  world.Frame();
  EXPECT_TRUE(In("Idle")) << "the lost trigger does not fire";

  // With this flag the same off-and-on switch must keep Walk instead of falling back to Idle.
  animator->keepAnimatorStateOnDisable = true;
  animator->Play("Walk");
  world.Frame();
  ogre->SetActive(false);
  ogre->SetActive(true);
  world.Frame();
  EXPECT_TRUE(In("Walk"));
}

TEST_F(AnimatorTest, ClipListFollowsStateOrderWithLengths) {
  const auto& clips = animator->runtimeAnimatorController()->animationClips();
  ASSERT_EQ(clips.size(), 3u);
  EXPECT_EQ(clips[0]->name, "Idle");
  EXPECT_FLOAT_EQ(clips[0]->length, 2);
  EXPECT_EQ(clips[1]->name, "Walk");
  EXPECT_FLOAT_EQ(clips[1]->length, 1);
  EXPECT_EQ(clips[2]->name, "Attack");
  EXPECT_FLOAT_EQ(clips[2]->length, 0.75f);
  ASSERT_EQ(animator->parameters().size(), 3u);
  EXPECT_EQ(animator->parameters()[1].type, AnimatorControllerParameterType::Trigger);
}

// Hears events through the receiver interface and also serves as owner of a registered handler, so
// one test covers both ways of delivery.
struct StepCounter : Component, AnimationEventReceiver {
  std::vector<std::string> heard;
  void OnAnimationEvent(const std::string& function) override { heard.push_back(function); }
};

TEST_F(AnimatorTest, WalkClipMovesTheChildAndSendsEventsInAWorldRun) {
  auto* counter = ogre->AddComponent<StepCounter>();
  int handled = 0;
  animator->eventHandlers().Add("OnStep", counter, [&](const AnimationEvent& e) {
    EXPECT_FLOAT_EQ(e.time, 0.5f);
    ++handled;
  });
  world.Frame();
  animator->SetTrigger("Walk");
  world.RunFor(0.25);
  EXPECT_TRUE(In("Walk"));
  // The frame that takes the transition leaves Walk at time 0, so the clip runs slightly behind
  // the 0.25 s asked for; the tolerance absorbs that.
  EXPECT_NEAR(body->transform()->localPosition().x, 0.5f, 0.05f);
  EXPECT_EQ(body->GetComponent<SpriteRenderer>()->sprite, "Sprites/ogre_walk_1");
  world.RunFor(0.5);
  EXPECT_NEAR(body->transform()->localPosition().x, 0.5f, 0.05f) << "on the way back";
  EXPECT_EQ(body->GetComponent<SpriteRenderer>()->sprite, "Sprites/ogre_walk_2");
  // About 0.75 s into Walk, the event at 0.5 s has been passed once.
  EXPECT_EQ(counter->heard, std::vector<std::string>{"OnStep"});
  world.RunFor(1.0);  // another cycle, one more step
  EXPECT_EQ(counter->heard.size(), 2u);
  EXPECT_EQ(handled, 2);

  // Walk goes on and passes its event again in the next second, so `handled` would reach 3 if the
  // handler outlived its owner. `counter` must not be used from here on.
  world.DestroyImmediate(counter);  // its handler goes with it
  world.RunFor(1.0);
  EXPECT_EQ(handled, 2);
}

TEST_F(AnimatorTest, ManualUpdateRunsOnADisabledAnimator) {
  animator->SetEnabled(false);
  // The request is kept while the component is disabled and is carried out by the manual update,
  // not by the frame in between.
  animator->Play("Attack", -1, 0);
  world.Frame();
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().shortNameHash, 0) << "the system skips it";
  animator->Update(0.6f);
  EXPECT_TRUE(In("Attack"));
  // 0.6 s of the 0.75 s turn: 90 * 0.6 / 0.75 = 72 degrees.
  EXPECT_NEAR(body->transform()->localEulerAngles().z, 72, 0.01);
}

TEST(AnimatorController, RefusesBrokenStateMachinesWithOneLinePerProblem) {
  LogCapture log;
  auto c = AnimationAssets::ParseController(R"({
    "parameters": [ { "name": "Go", "type": "Trigger" }, { "name": "Go", "type": "Bool" },
                    { "name": "Speed", "type": "Number" } ],
    "states": [ { "name": "A" }, { "name": "B", "clip": "Nope" } ],
    "defaultState": "C",
    "transitions": [
      { "from": "A", "to": "Z", "conditions": [ { "parameter": "Go" } ] },
      { "from": "A", "to": "B", "conditions": [ { "parameter": "Go", "mode": "Greater" } ] },
      { "from": "A", "to": "B" } ] })",
                                            "ctrl.json");
  // One problem is enough to get no controller at all, yet parsing goes on so that the others are
  // reported too.
  EXPECT_FALSE(c);
  for (const char* line : {
           "[anim] ctrl.json: parameters[1].name: parameter \"Go\" defined twice",
           "[anim] ctrl.json: parameters[2].type: expected Float, Int, Bool or Trigger",
           "[anim] ctrl.json: states[1].clip: no clip \"Nope\" in \"clips\"",
           "[anim] ctrl.json: defaultState: no state \"C\"",
           "[anim] ctrl.json: transitions[0].to: no state \"Z\"",
           "[anim] ctrl.json: transitions[1].conditions[0].mode: \"Greater\" cannot test",
           "[anim] ctrl.json: transitions[2]: a transition needs a condition or an exit time",
       })
    EXPECT_TRUE(log.Contains(LogLevel::Error, line)) << line;
  // Exactly as many errors as lines above: no problem is reported twice or causes follow-up
  // errors.
  EXPECT_EQ(log.Count(LogLevel::Error), 7u);
}

TEST(AnimatorController, ConditionsOnNumbersAndBools) {
  auto c = AnimationAssets::ParseController(R"({
    "parameters": [ { "name": "speed", "type": "Float" }, { "name": "lives", "type": "Int", "default": 3 },
                    { "name": "grounded", "type": "Bool", "default": true } ],
    "states": [ { "name": "Stand" }, { "name": "Run" }, { "name": "Dead" } ],
    "transitions": [
      { "from": "Stand", "to": "Run", "conditions": [ { "parameter": "speed", "mode": "Greater", "threshold": 0.5 },
                                                      { "parameter": "grounded", "mode": "If" } ] },
      { "from": "Any State", "to": "Dead", "canTransitionToSelf": false,
        "conditions": [ { "parameter": "lives", "mode": "Equals", "threshold": 0 } ] } ] })",
                                            "numbers.json");
  ASSERT_TRUE(c);
  World world;
  Animator* a = world.CreateGameObject("A")->AddComponent<Animator>();
  a->SetRuntimeAnimatorController(c);
  // No defaultState is given, so the first state in the list, Stand, is entered.
  a->Update(0.1f);
  a->SetFloat("speed", 0.5f);
  // Greater is strict: a speed equal to the threshold of 0.5 does not pass.
  a->Update(0.1f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Stand"));
  a->SetBool("grounded", false);
  a->SetFloat("speed", 1);
  // The speed now passes but `grounded` does not; all conditions of a transition must hold
  // together.
  a->Update(0.1f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Stand"));
  a->SetBool("grounded", true);
  a->Update(0.1f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Run"));
  // The default of 3 kept the Any State transition closed until now.
  a->SetInteger("lives", 0);
  a->Update(0.1f);
  a->Update(0.1f);
  a->Update(0.1f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Dead"));
  // The first update enters Dead at 0 and the other two add 0.1 each; a state without a clip
  // counts as 1 s long. Re-entering would have put the time back to 0.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.2f, 1e-5)
      << "no re-entry into itself: the empty state just runs on";
  EXPECT_EQ(a->GetInteger("lives"), 0);
}

}  // namespace
}  // namespace tickle
