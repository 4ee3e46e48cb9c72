// The DOTweenAnimation component: built on awake from its fields, targeting its game object.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/io/registry.h"
#include "engine/tween/dotween_animation.h"
#include "tests/engine/tween/tween_fixture.h"

namespace tickle {
namespace {

using TweenAnimation = TweenTest;

// Components get their fields before they awake (as the template loader does): the object is
// inactive while they are set.
DOTweenAnimation* AddAnimation(GameObject* go, DOTweenAnimation::AnimationType type,
                               const std::string& id) {
  // Remembers whether the object was active, so that a caller who has already switched it off gets
  // it back still off. Such a caller can add several components and set more fields before its own
  // SetActive(true) awakes them all.
  const bool wasActive = go->activeSelf();
  go->SetActive(false);
  auto* a = go->AddComponent<DOTweenAnimation>();
  a->animationType = type;
  a->id = id;
  a->duration = 0.5f;
  if (wasActive) go->SetActive(true);
  return a;
}

TEST_F(TweenAnimation, GrowsInAndRestartsById) {
  GameObject* button = Make("Button")->gameObject();
  button->transform()->SetLocalScale(Vector3::Zero());
  button->SetActive(false);
  DOTweenAnimation* display =
      AddAnimation(button, DOTweenAnimation::AnimationType::Scale, "Display");
  display->endValueV3 = Vector3::One();
  // Keeps the finished tween alive, because the restart at the end of the test needs something to
  // find.
  display->autoKill = false;
  display->easeType = Ease::OutBack;
  EXPECT_FALSE(display->tween().IsActive()) << "built only once the object awakes";
  button->SetActive(true);
  ASSERT_TRUE(display->tween().IsActive());
  world.RunFor(0.6);
  EXPECT_TRUE(NearlyEqual(button->transform()->localScale(), Vector3::One(), 1e-5f));

  EXPECT_EQ(DOKill(button->transform()), 0) << "its tween targets the game object";
  // No tween here has the id "Out", so the scale stays at one. "Display" matches, and the scale
  // drops to its zero start value without waiting for a frame.
  display->DORestartById("Out");
  EXPECT_EQ(button->transform()->localScale(), Vector3::One());
  display->DORestartById("Display");
  EXPECT_EQ(button->transform()->localScale(), Vector3::Zero());
  // Ten frames are a third of the 0.5 s tween, enough to leave zero. The RunFor below covers the
  // remaining twenty.
  Frames(10);
  EXPECT_GT(button->transform()->localScale().x, 0);
  world.RunFor(0.5);
  EXPECT_TRUE(NearlyEqual(button->transform()->localScale(), Vector3::One(), 1e-5f));
}

TEST_F(TweenAnimation, InAndOutOnOneObjectAreSeparate) {
  GameObject* button = Make("Setting", {0, 0, 0})->gameObject();
  button->SetActive(false);
  DOTweenAnimation* out = AddAnimation(button, DOTweenAnimation::AnimationType::LocalMove, "Out");
  out->endValueV3 = {0, 2, 0};
  out->autoPlay = false;
  out->autoKill = false;
  out->easeType = Ease::Linear;
  DOTweenAnimation* in = AddAnimation(button, DOTweenAnimation::AnimationType::LocalMove, "In");
  in->endValueV3 = {0, -2, 0};
  // The offset counts from the position found when the tween first plays, not from the one at
  // awake. "Out" has moved y to 2 by then, so the end is 2 - 2 = 0. A start read at awake would
  // give 0 - 2 = -2.
  in->isRelative = true;
  in->autoPlay = false;
  in->autoKill = false;
  button->SetActive(true);
  world.RunFor(0.6);
  EXPECT_EQ(button->transform()->localPosition().y, 0) << "autoPlay off: nothing plays";
  // Target and id must both match, so one tween restarts and "In" on the same object stays still.
  EXPECT_EQ(DOTween::Restart(button, "Out"), 1);
  world.RunFor(0.6);
  EXPECT_EQ(button->transform()->localPosition().y, 2);
  in->DORestartById("In");
  world.RunFor(0.6);
  EXPECT_EQ(button->transform()->localPosition().y, 0) << "relative: 2 - 2";
}

TEST_F(TweenAnimation, FromDelayLoopsAndDestroy) {
  GameObject* go = Make("Logo", {1, 0, 0})->gameObject();
  go->SetActive(false);
  DOTweenAnimation* a = AddAnimation(go, DOTweenAnimation::AnimationType::Move, "");
  a->endValueV3 = {5, 0, 0};
  // Turns the tween round: x starts at 5 and plays towards 1, where the object stood.
  a->isFrom = true;
  a->delay = 0.25f;
  a->loops = -1;
  a->loopType = LoopType::Yoyo;
  go->SetActive(true);
  EXPECT_EQ(go->transform()->position().x, 5) << "a From animation jumps to its value at once";
  Frames(45);  // the delay and one loop
  EXPECT_NEAR(go->transform()->position().x, 1, 1e-3f);
  // The handle is copied first because the component is gone when it is checked. With endless
  // loops the tween cannot finish by itself, so its end must come from the destroy.
  Tween tw = a->tween();
  EXPECT_TRUE(tw.IsPlaying());
  world.Destroy(a);
  Frames(1);
  EXPECT_FALSE(tw.IsActive()) << "destroying the component kills its tween";
}

TEST_F(TweenAnimation, NothingToAnimateLogsAndLeavesNoTween) {
  LogCapture capture;
  GameObject* go = Make("Plain")->gameObject();
  go->SetActive(false);
  AddAnimation(go, DOTweenAnimation::AnimationType::Fade, "");
  go->SetActive(true);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "[tween] DOTweenAnimation on \"Plain\""));
  // Counts the tweens of the whole manager, so one left behind without a handle would show up too.
  EXPECT_EQ(tweens().TotalActiveTweens(), 0);
}

TEST_F(TweenAnimation, RegisteredForTemplates) {
  const ComponentType* type = ComponentRegistry::Find("DOTweenAnimation");
  ASSERT_NE(type, nullptr);
  // Fields are looked up by their registered names, so renaming one there fails here.
  for (const char* field :
       {"animationType", "duration", "delay", "easeType", "easeCurve", "loops", "loopType", "id",
        "isRelative", "isFrom", "isIndependentUpdate", "autoPlay", "autoKill", "endValueFloat",
        "endValueV3", "endValueColor", "optionalRotationMode"})
    EXPECT_NE(type->FindField(field), nullptr) << field;
  EXPECT_TRUE(ComponentRegistry::Check().empty());
  EXPECT_NE(dynamic_cast<DOTweenAnimation*>(type->Create().get()), nullptr);
}

}  // namespace
}  // namespace tickle
