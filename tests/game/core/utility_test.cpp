// The animation and tween helpers of Utility.
#include <gtest/gtest.h>

#include "engine/anim/animation_assets.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "game/core/utility.h"

namespace tickle {
namespace {

// Checks the helpers for triggers, clip lengths and material fades. This controller text gives the
// animator two triggers and two clips whose names differ only in case, so a test can tell whether
// other triggers are reset and whether names are matched exactly. The fade tests need no animator,
// only a material and a world whose time they advance.
constexpr const char* kController = R"({
  "format_version": 1, "name": "Hero",
  "clips": [ { "name": "Idle", "length": 2.0 }, { "name": "Attack", "length": 0.75 },
             { "name": "attack", "length": 0.5 } ],
  "parameters": [ { "name": "Idle", "type": "Trigger" }, { "name": "Attack", "type": "Trigger" },
                  { "name": "Speed", "type": "Float" } ],
  "defaultState": "Idle",
  "states": [ { "name": "Idle", "clip": "Idle" }, { "name": "Attack", "clip": "Attack" },
              { "name": "attack", "clip": "attack" }, { "name": "Again", "clip": "Attack" } ],
  "transitions": [ { "from": "Idle", "to": "Attack", "conditions": [ { "parameter": "Attack" } ] } ]
})";

class UtilityAnim : public ::testing::Test {
 protected:
  // The controller is parsed straight from the text above, so no asset file is needed.
  UtilityAnim() {
    world.SetFixedClock(true);
    animator = world.CreateGameObject("hero")->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(AnimationAssets::ParseController(kController, "hero.json"));
  }
  World world;
  // Belongs to the object in world and is gone when the world is.
  Animator* animator;
};

TEST_F(UtilityAnim, SetTriggerResetsEveryOtherTriggerFirst) {
  animator->SetTrigger("Idle");  // pending from an earlier call
  Utility::SetTrigger(animator, "Attack");
  EXPECT_FALSE(animator->IsTriggerSet("Idle"));
  EXPECT_TRUE(animator->IsTriggerSet("Attack"));
  LogCapture log;
  // Attack is still pending from the call above. The reset happens even though "Fly" is no
  // parameter, so no trigger is left set.
  Utility::SetTrigger(animator, "Fly");  // not a trigger: everything reset, nothing fired
  EXPECT_FALSE(animator->IsTriggerSet("Attack"));
  EXPECT_FALSE(animator->IsTriggerSet("Fly"));
}

TEST_F(UtilityAnim, AnimationDurationMatchesTheFirstClipWithThatExactName) {
  EXPECT_FLOAT_EQ(Utility::GetAnimationDuration(animator, "Attack"), 0.75f);
  // Only the case differs, and each spelling finds its own clip: 0.75 s and 0.5 s. An unknown name
  // gives 0.
  EXPECT_FLOAT_EQ(Utility::GetAnimationDuration(animator, "attack"), 0.5f);
  EXPECT_FLOAT_EQ(Utility::GetAnimationDuration(animator, "Run"), 0.0f);
}

TEST(UtilityFade, FadeKeepsTheColourAndCallsBackAfterTheDurationEvenWithNoChange) {
  World w;
  w.SetFixedClock(true);
  Material m(Color(0.2f, 0.4f, 0.6f, 1.0f));
  int done = 0;
  // Alpha is 1 already, so nothing changes, but the callback must still wait for the whole
  // duration: not yet at 0.45 s, done at 0.55 s.
  Utility::FadeMaterial(&m, 1.0f, 0.5f, Callback<>([&] { ++done; }));
  w.RunFor(0.45);
  EXPECT_EQ(done, 0);
  w.RunFor(0.1);
  EXPECT_EQ(done, 1);

  Utility::FadeMaterial(&m, 0.0f, 1.0f);
  // Halfway from 1 to 0 alpha is about 0.5; the tolerance leaves room for the frame step. After
  // 1.1 s in all it must be exactly 0, with green untouched.
  w.RunFor(0.5);
  EXPECT_NEAR(m.alpha(), 0.5f, 0.02f);  // linear
  w.RunFor(0.6);
  EXPECT_FLOAT_EQ(m.alpha(), 0.0f);
  EXPECT_FLOAT_EQ(m.color().g, 0.4f);
}

}  // namespace
}  // namespace tickle
