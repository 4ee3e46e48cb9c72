// ShowHide: the step's order and timing, the level's outcome and lifetime around it.
#include "game/objects/show_hide.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "game/level/level.h"
#include "tests/game/objects/choreography/choreography_fixture.h"

namespace tickle::test {
namespace {

// Builds a level with two posed models, some objects to show or hide and one ShowHide step, then
// checks the step against the world's clock. A call to ShowHideObjs waits delayTime, gives up if
// the level is lost, otherwise shows and hides its objects, runs its poses and calls back 0.5 s
// later. The name passed in ends the ids, so model A gets animA and poseA, which the step's
// references rely on. Both waits end when the level is unloaded.
std::string PosedModel(const std::string& name) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "Animator", "id": "anim)" + name +
         R"(", "fields": {"runtimeAnimatorController": "Animations/Model"}}],
   "children": [{"name": "Pose", "components": [{"type": "PoseAnimWinLose", "id": "pose)" +
         name + R"(", "fields": {"_isAnim": true, "_animator": {"ref": "anim)" + name +
         R"("}, "_clip": "Animations/Pose"}}]}]})";
}

class ShowHide_ : public ChoreographyFixture {
 protected:
  // Both is listed to be shown and hidden, which exposes the order of the two passes. The delay is
  // written into the JSON as text, 0.3 as 0.300000.
  void Load(float delayTime) {
    LoadLevelWith(PosedModel("A") + "," + PosedModel("B") + R"(,
      {"name": "Shown", "id": "shown", "active": false}, {"name": "Hidden", "id": "hidden"},
      {"name": "Both", "id": "both", "active": false},
      {"name": "Step", "components": [{"type": "ShowHide", "fields": {
        "delayTime": )" +
                  std::to_string(delayTime) +
                  R"(, "delayCallback": 0.5,
        "_poseShows": [{"ref": "poseA"}], "_poseHides": [{"ref": "poseB"}],
        "_objShows": [{"ref": "shown"}, {"ref": "both"}],
        "_objHides": [{"ref": "hidden"}, {"ref": "both"}]}}]})");
    step = Get<ShowHide>("Step");
  }
  // Undoes the step for the two objects that StepRan() looks at, so one level can serve several
  // cases.
  void ResetObjects() {
    Obj("Shown")->SetActive(false);
    Obj("Hidden")->SetActive(true);
  }
  Callback<> Counter() {
    return Callback<>([this] { ++calls; });
  }
  // True only when showing and hiding have both happened.
  bool StepRan() { return Obj("Shown")->activeSelf() && !Obj("Hidden")->activeSelf(); }

  ShowHide* step = nullptr;
  int calls = 0;
};

TEST_F(ShowHide_, ShowsThenHidesOnALaterFrameAndCallsBackHalfASecondAfter) {
  Load(0);
  step->ShowHideObjs(Counter());
  EXPECT_FALSE(StepRan());
  world->Frame();
  EXPECT_TRUE(StepRan());
  EXPECT_FALSE(Obj("Both")->activeSelf()) << "an object on both lists ends hidden";
  world->Frame();
  // Model A enters its pose through the trigger, while B is told to leave and stays in Idle.
  EXPECT_TRUE(InState(Get<Animator>("A"), "Pose")) << "show poses enter";
  EXPECT_TRUE(InState(Get<Animator>("B"), "Idle")) << "hide poses leave: no trigger";
  // Stops short of the 0.5 s callback delay; the next 0.1 s goes past it, and the last second
  // shows that the callback comes just once.
  world->RunFor(0.45);
  EXPECT_EQ(calls, 0);
  world->RunFor(0.1);
  EXPECT_EQ(calls, 1);
  world->RunFor(1);
  EXPECT_EQ(calls, 1);
}

// The step is due at 0.3 s, between the checks at 0.25 and 0.35 s, and the callback at 0.8 s,
// before the last check at 0.95 s. A lost level gets neither, while a won one behaves like an
// undecided one.
TEST_F(ShowHide_, WaitsItsDelayAndDoesNothingOnALostLevel) {
  Load(0.3f);
  struct Case {
    const char* outcome;
    bool win, lose, runs;
  } cases[] = {
      {"undecided", false, false, true}, {"won", true, false, true}, {"lost", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    ResetObjects();
    calls = 0;
    // Both flags are set each time, because the level is shared and keeps those of the previous
    // case.
    level().isWin = c.win;
    level().isLose = c.lose;
    step->ShowHideObjs(Counter());
    world->RunFor(0.25);
    EXPECT_FALSE(StepRan());
    world->RunFor(0.1);
    EXPECT_EQ(StepRan(), c.runs);
    world->RunFor(0.6);
    EXPECT_EQ(calls, c.runs ? 1 : 0);
  }
}

TEST_F(ShowHide_, TheLossIsCheckedOnceWhenTheStepComes) {
  Load(0.3f);
  step->ShowHideObjs(Counter());
  world->RunFor(0.1);
  level().isLose = true;  // lost during the first wait: stopped for good
  // Runs well past 0.8 s, when the callback would have come.
  world->RunFor(1.5);
  EXPECT_FALSE(StepRan());
  EXPECT_EQ(calls, 0);

  level().isLose = false;
  step->ShowHideObjs(Counter());
  // The step ran at 0.3 s, so its check of the loss is already behind it.
  world->RunFor(0.35);
  level().isLose = true;  // lost after the step: the callback still comes
  world->RunFor(0.6);
  EXPECT_EQ(calls, 1);
}

// Each call keeps its own timer: the callbacks are due at 0.5 s and, for the call made at 0.2 s,
// at 0.7 s. Hence one call is counted at 0.6 s and two at 0.8 s, and the empty callback adds none.
TEST_F(ShowHide_, CallsAreIndependentAndAnEmptyCallbackIsFine) {
  Load(0);
  step->ShowHideObjs(Counter());
  world->RunFor(0.2);
  step->ShowHideObjs(Counter());
  step->ShowHideObjs({});
  world->RunFor(0.4);
  EXPECT_EQ(calls, 1);
  world->RunFor(0.2);
  EXPECT_EQ(calls, 2);
}

TEST_F(ShowHide_, UnloadingTheLevelDropsThePendingCallback) {
  Load(0);
  step->ShowHideObjs(Counter());
  world->RunFor(0.1);
  // Checked before the reload, which replaces the objects; it proves that the callback was the
  // part still pending.
  EXPECT_TRUE(StepRan());
  gc().LoadLevel(kLevel);
  world->RunFor(1);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tickle::test
