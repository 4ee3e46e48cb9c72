// PoseAnimWinLose: the steps of a pose, which ones entering and leaving run, facing, and where
// its wait lives.
#include "game/objects/pose_anim_win_lose.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "tests/game/objects/choreography/choreography_fixture.h"

namespace tickle::test {
namespace {

// A model (scaled, turned, animated) posed by a child with every option ticked. The body keeps a
// collider on a child, which the pose leaves enabled.
const char* kPosedModel = R"(
  {"name": "Target", "id": "target", "transform": {"position": [3, 4, 0]}},
  {"name": "Emoji", "id": "emoji", "active": false},
  {"name": "Fx", "id": "fx", "active": false},
  {"name": "ShowMe", "id": "showMe", "active": false},
  {"name": "HideMe", "id": "hideMe"},
  {"name": "FadeObj", "id": "fade", "active": false, "children": [
    {"name": "Mesh", "components": [{"type": "SpriteRenderer", "fields": {"color": [0.2, 0.4, 0.6, 1]}}]}]},
  {"name": "Body", "components": [
    {"type": "Rigidbody", "id": "rb", "fields": {"useGravity": false}}, {"type": "BoxCollider"}],
   "children": [{"name": "Feet", "components": [{"type": "SphereCollider"}]}]},
  {"name": "Model", "transform": {"position": [1, 1, 0], "rotation": [10, 0, 20], "scale": [2, 3, 4]},
   "components": [{"type": "Animator", "id": "anim",
                   "fields": {"runtimeAnimatorController": "Animations/Model"}}],
   "children": [{"name": "Pose", "components": [{"type": "PoseAnimWinLose", "fields": {
     "_isDeactivePhysic": true, "_rigidbody": {"ref": "rb"}, "_setZWhenDied": true,
     "_isMove": true, "_targetTrans": {"ref": "target"},
     "_isShowHide": true, "_objShows": [{"ref": "showMe"}], "_objHides": [{"ref": "hideMe"}],
     "_delayShowFxHit": 0.3, "_fxHit": {"ref": "fx"},
     "_isAnim": true, "_animator": {"ref": "anim"}, "_clip": "Animations/Pose",
     "_isFacing": true, "_facingCoordinates": "X", "_isFlip": true, "_flipAngle": 180,
     "_isFade": true, "_fadeTime": 0.35, "_objFade": {"ref": "fade"},
     "_emoji": {"ref": "emoji"}, "_delay": 0}}]}]})";

// The parameter is passed to RunPose: true enters the pose, false leaves it. Both runs use the
// same model, and an expectation that depends on the direction picks its value from the parameter.
class PoseRun : public ChoreographyFixture, public ::testing::WithParamInterface<bool> {};

// Steps through time: nothing happens in the call itself, the ticked steps have run after one
// frame, the animator, rotation and scale are checked after the second, and the delayed effect,
// move and fade after their durations. Expectations without the parameter hold in both directions.
TEST_P(PoseRun, TickedStepsRunOnALaterFrameAndOnlyEnteringAnimatesFlipsAndFaces) {
  const bool show = GetParam();
  LoadLevelWith(kPosedModel);
  auto* pose = Get<PoseAnimWinLose>("Model/Pose");
  auto* anim = Get<Animator>("Model");
  Transform* model = Obj("Model")->transform();
  // A positive x scale on the hero makes facing turn the model's x scale negative, from 2 to -2.
  Obj("Hero")->transform()->SetLocalScale({1, 1, 1});
  // Stopped on purpose: a speed of 1 later proves that entering started the animator, and a speed
  // still at 0 that leaving did not touch it.
  anim->speed = 0;
  // Read before the pose runs, as the reference for leaving, which must not turn the model.
  const Quaternion rotation = model->rotation();
  // The object starts inactive in the level, and leaving needs a visible one to fade out.
  if (!show) Obj("FadeObj")->SetActive(true);

  pose->RunPose(show);
  EXPECT_FALSE(Obj("Emoji")->activeSelf()) << "a delay of 0 still waits for a later frame";
  world->Frame();
  EXPECT_TRUE(Obj("Emoji")->activeSelf());
  auto* body = Get<Rigidbody>("Body");
  EXPECT_TRUE(body->isKinematic);
  EXPECT_FALSE(Get<BoxCollider>("Body")->enabled());
  EXPECT_TRUE(Get<SphereCollider>("Body/Feet")->enabled());
  EXPECT_EQ(int(body->constraints), 48);
  EXPECT_TRUE(Obj("ShowMe")->activeSelf());
  EXPECT_FALSE(Obj("HideMe")->activeSelf());
  // The model started at z 0, and this step moves it in both directions.
  EXPECT_FLOAT_EQ(model->position().z, -0.5f);
  auto* mesh = Get<SpriteRenderer>("FadeObj/Mesh");
  // The pose keeps the material of the renderer found on the child of the fade object.
  EXPECT_EQ(pose->_materialFade.get(), mesh->material());
  EXPECT_TRUE(Obj("FadeObj")->activeSelf());
  // The fade has just begun: entering starts from transparent, leaving from opaque.
  EXPECT_FLOAT_EQ(mesh->color().a, show ? 0.0f : 1.0f);

  world->Frame();
  EXPECT_EQ(InState(anim, "Pose"), show);
  EXPECT_FLOAT_EQ(anim->speed, show ? 1.0f : 0.0f);
  // The flip replaces the y angle and keeps the others, so (10, 0, 20) becomes (10, 180, 20).
  const Quaternion turned = show ? Quaternion::Euler(10, 180, 20) : rotation;
  EXPECT_LT(Quaternion::Angle(model->rotation(), turned), 0.01f);
  EXPECT_TRUE(NearlyEqual(model->localScale(), show ? Vector3{-2, 3, 4} : Vector3{2, 3, 4}));

  // The effect waits 0.3 s, so it is still hidden after 0.2 s and visible 0.35 s later. By then
  // the fade of 0.35 s is over too.
  world->RunFor(0.2);
  EXPECT_FALSE(Obj("Fx")->activeSelf());
  world->RunFor(0.35);
  EXPECT_TRUE(Obj("Fx")->activeSelf());
  // It is the pose's own object that travels to the target, not the model above it.
  EXPECT_TRUE(NearlyEqual(Obj("Model/Pose")->transform()->position(), {3, 4, 0}, 1e-3f));
  const Color c = mesh->color();
  // Just the alpha changes in the fade; red and blue keep the values from the level.
  EXPECT_FLOAT_EQ(c.a, show ? 1.0f : 0.0f);
  EXPECT_FLOAT_EQ(c.r, 0.2f);
  EXPECT_FLOAT_EQ(c.b, 0.6f);
  EXPECT_EQ(Obj("FadeObj")->activeSelf(), show) << "fading out ends by hiding the object";
}

// Bool() supplies false and true, which appear as Hide and Show in the test names.
INSTANTIATE_TEST_SUITE_P(PoseAnimWinLose, PoseRun, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Show" : "Hide"; });

using PoseAnimWinLose_ = ChoreographyFixture;

// Ticks just the animation step and facing, so the scale checks are not mixed with a flip. The
// axis is left out here because the test sets it for each case.
const char* kFacingModel = R"(
  {"name": "Model", "components": [{"type": "Animator", "id": "anim",
                                    "fields": {"runtimeAnimatorController": "Animations/Model"}}],
   "children": [{"name": "Pose", "components": [{"type": "PoseAnimWinLose", "fields": {
     "_isAnim": true, "_animator": {"ref": "anim"}, "_clip": "Animations/Pose",
     "_isFacing": true}}]}]})";

// On the chosen axis the model ends with the sign opposite to the hero's and keeps its size: hero
// 1 turns 2 into -2, hero -1 turns -2 into 2. The other two components stay as they were.
TEST_F(PoseAnimWinLose_, FacingSetsTheModelScaleAgainstTheCharactorOnTheChosenAxis) {
  LoadLevelWith(kFacingModel);
  auto* pose = Get<PoseAnimWinLose>("Model/Pose");
  auto* anim = Get<Animator>("Model");
  Transform* model = Obj("Model")->transform();
  Transform* hero = Obj("Hero")->transform();
  struct Case {
    Coordinates axis;
    Vector3 hero, model, expected;
  } cases[] = {
      {Coordinates::X, {1, 1, 1}, {2, 3, 4}, {-2, 3, 4}},
      {Coordinates::X, {-1, 1, 1}, {-2, 3, 4}, {2, 3, 4}},
      {Coordinates::Y, {1, 0, 1}, {2, -3, 4}, {2, 3, 4}},  // a zero scale counts as facing left
      {Coordinates::Z, {1, 1, 0.5f}, {2, 3, 4}, {2, 3, -4}},
      {Coordinates(7), {1, 1, 1}, {2, 3, 4}, {2, 3, 4}},  // no such axis: scale left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.axis));
    // Changed on the live component, so each RunPose has to read the axis afresh.
    pose->_facingCoordinates = c.axis;
    hero->SetLocalScale(c.hero);
    model->SetLocalScale(c.model);
    // Returns the animator to Idle and lets a frame pass; otherwise the Pose state left by the
    // previous case would satisfy the check below.
    anim->Play("Idle");
    world->Frame();
    pose->RunPose(true);
    world->Frame();
    EXPECT_TRUE(NearlyEqual(model->localScale(), c.expected));
    EXPECT_TRUE(InState(anim, "Pose")) << "the trigger fires whatever the axis";
  }

  pose->_animator = nullptr;  // without an animator the whole animation step is skipped
  pose->_facingCoordinates = Coordinates::X;
  // Would become -2 on x if facing still ran, as the hero's x scale is positive after the last
  // case.
  model->SetLocalScale({2, 3, 4});
  pose->RunPose(true);
  world->Frame();
  EXPECT_TRUE(NearlyEqual(model->localScale(), {2, 3, 4}));
}

// The pose sits on an object outside the level, which separates the two lifetimes: its object can
// be switched off, or the level unloaded, without the other.
TEST_F(PoseAnimWinLose_, TheWaitBelongsToTheLevelNotToThePose) {
  LoadLevelWith("", false);
  GameObject* outside = world->CreateGameObject("Outside");
  GameObject* emoji = world->CreateGameObject("Emoji");
  emoji->SetActive(false);
  auto* pose = outside->AddComponent<PoseAnimWinLose>();
  pose->_emoji = emoji;
  pose->_delay = 0.2f;

  pose->RunPose(true);
  // Comes while the 0.2 s wait is still running, and the emoji must appear all the same.
  outside->SetActive(false);
  world->RunFor(0.3);
  EXPECT_TRUE(emoji->activeSelf()) << "deactivating the pose's object does not stop its wait";

  emoji->SetActive(false);
  // Leaving shows the emoji too, so a wait that outlived the level would be noticed. The pose's
  // object is still inactive from the step above.
  pose->RunPose(false);
  gc().LoadLevel(kLevel);
  world->RunFor(0.3);
  EXPECT_FALSE(emoji->activeSelf()) << "unloading the level drops the pending pose";
}

// Contrasts two waits: the first one, before the pose, goes on without the pose's object, while
// the one before the hit effect ends with it.
TEST_F(PoseAnimWinLose_, ListsAreReadWhenThePoseRunsAndTheHitEffectDiesWithThePoseObject) {
  LoadLevelWith(R"({"name": "A", "active": false}, {"name": "B", "active": false},
                   {"name": "Fx", "active": false}, {"name": "Pose"})",
                false);
  auto* pose = Obj("Pose")->AddComponent<PoseAnimWinLose>();
  pose->_isShowHide = true;
  pose->_objShows = {Obj("A")};
  pose->_fxHit = Obj("Fx");
  pose->_delayShowFxHit = 0.3f;
  pose->_delay = 0.2f;

  pose->RunPose(true);
  // Replaced during the 0.2 s wait. Only B appears, so the list is read when the wait ends and not
  // when RunPose is called.
  pose->_objShows = {Obj("B")};
  world->RunFor(0.25);
  EXPECT_FALSE(Obj("A")->activeSelf());
  EXPECT_TRUE(Obj("B")->activeSelf());
  // At 0.25 s the pose has run but the effect, with its delay of 0.3 s, is still to come. The
  // further 0.5 s would be enough for it to show.
  Obj("Pose")->SetActive(false);
  world->RunFor(0.5);
  EXPECT_FALSE(Obj("Fx")->activeSelf());
}

// Two steps are ticked without their references. Each logs one error naming the object or the
// field, and the rest of the pose still runs, as the emoji shows.
TEST_F(PoseAnimWinLose_, AMissingRequiredReferenceSkipsItsStepWithOneErrorLine) {
  LoadLevelWith(R"({"name": "Emoji", "id": "emoji", "active": false},
                   {"name": "Pose", "components": [{"type": "PoseAnimWinLose", "fields": {
                      "_isMove": true, "_isDeactivePhysic": true, "_emoji": {"ref": "emoji"}}}]})",
                false);
  // Starts after the level is loaded, so the count covers the pose alone.
  LogCapture log;
  Get<PoseAnimWinLose>("Pose")->RunPose(true);
  world->Frame();
  EXPECT_TRUE(Obj("Emoji")->activeSelf());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Level/Pose\": _isMove is ticked but _targetTrans"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "_rigidbody is not set"));
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

}  // namespace
}  // namespace tickle::test
