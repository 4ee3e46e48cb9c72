// The effects that act on activation or on their first frame: ShowHideOnEnable, FXHit,
// HideEmoji, PlayAnimationOnEnable, SetAlpha.
#include "game/objects/small_effects.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/objects/show_hide.h"
#include "tests/game/objects/choreography/choreography_fixture.h"

namespace tickle::test {
namespace {

// Runs five small activation effects in a loaded level, all taken from one JSON scene that each
// test loads afresh. A test fetches an object by name, activates it, and lets the world run for
// spans that end just before and just after the moment an effect is due. Toggle, Fx, Frozen and
// Ghost start inactive, so the test's own SetActive(true) is their time zero. Emoji starts active
// and counts from the start of the level instead.
const char* kEffects = R"(
  {"name": "A", "id": "a", "active": false}, {"name": "B", "id": "b"},
  {"name": "Toggle", "active": false, "components": [{"type": "ShowHideOnEnable",
    "fields": {"objShows": [{"ref": "a"}], "objHides": [{"ref": "b"}]}}]},
  {"name": "Fx", "active": false, "components": [{"type": "FXHit",
    "fields": {"_particles": [{"ref": "sparks"}]}}],
   "children": [{"name": "Sparks",
     "components": [{"type": "ParticleSystem", "id": "sparks", "fields": {"playOnAwake": false}}],
     "children": [{"name": "Sub",
       "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false}}]}]}]},
  {"name": "Emoji", "components": [{"type": "HideEmoji"}]},
  {"name": "Frozen", "active": false, "components": [
    {"type": "Animator", "id": "frozenAnim", "fields": {"runtimeAnimatorController": "Animations/Model"}},
    {"type": "PlayAnimationOnEnable", "fields": {"_animator": {"ref": "frozenAnim"},
      "playAnimClip": "Animations/Pose", "_delay": 0.5}}]},
  {"name": "Ghost", "active": false, "components": [
    {"type": "SpriteRenderer", "fields": {"color": [0.2, 0.4, 0.6, 1]}},
    {"type": "Animator", "fields": {"runtimeAnimatorController": "Animations/Model"}},
    {"type": "SetAlpha"}],
   "children": [
     {"name": "On", "components": [{"type": "SpriteRenderer"}],
      "children": [{"name": "Deep", "components": [{"type": "SpriteRenderer"}]}]},
     {"name": "Off", "active": false, "components": [{"type": "SpriteRenderer"}]}]})";

using SmallEffects = ChoreographyFixture;

TEST_F(SmallEffects, ShowHideOnEnableTogglesItsListsAFixedTimeAfterEachActivation) {
  LoadLevelWith(kEffects, false);
  GameObject* toggle = Obj("Toggle");
  toggle->SetActive(true);
  // The two runs bracket the wait: nothing has switched at 0.7 s, and both lists have by 0.8 s.
  world->RunFor(0.7);
  EXPECT_FALSE(Obj("A")->activeSelf());
  world->RunFor(0.1);
  EXPECT_TRUE(Obj("A")->activeSelf());
  EXPECT_FALSE(Obj("B")->activeSelf());

  // Restores the scene's starting states, so that a second switch can be seen.
  Obj("A")->SetActive(false);
  Obj("B")->SetActive(true);
  toggle->SetActive(false);
  toggle->SetActive(true);
  world->RunFor(0.5);
  toggle->SetActive(false);  // the pending wait dies with the activation
  toggle->SetActive(true);
  // A wait left over from the earlier activation would now be 1.0 s old and would have shown A.
  // The new wait is only 0.5 s old, and the 0.3 s below takes it to 0.8 s.
  world->RunFor(0.5);
  EXPECT_FALSE(Obj("A")->activeSelf());
  world->RunFor(0.3);
  EXPECT_TRUE(Obj("A")->activeSelf());
}

TEST_F(SmallEffects, FXHitReplaysOnEachActivationAndHidesTwoSecondsAfterTheLatest) {
  LoadLevelWith(kEffects, false);
  GameObject* fx = Obj("Fx");
  auto* sparks = Get<ParticleSystem>("Fx/Sparks");
  auto* sub = Get<ParticleSystem>("Fx/Sparks/Sub");
  fx->SetActive(true);
  EXPECT_TRUE(sparks->isPlaying());
  EXPECT_TRUE(sub->isPlaying()) << "child systems play too";
  world->RunFor(1.0);
  fx->SetActive(false);  // someone else hides it early
  // With the system stopped and cleared, and playOnAwake false, isPlaying after the next
  // activation can only come from a replay.
  sparks->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  world->RunFor(0.5);
  fx->SetActive(true);
  EXPECT_TRUE(sparks->isPlaying());
  world->RunFor(1.0);  // past the first activation's 2 s
  EXPECT_TRUE(fx->activeSelf());
  // The second activation came at 1.5 s and the clock now reaches 3.6 s, which is 2.1 s after it.
  world->RunFor(1.1);
  EXPECT_FALSE(fx->activeSelf());
}

TEST_F(SmallEffects, HideEmojiShrinksOnceTwoSecondsAfterItsFirstFrame) {
  LoadLevelWith(kEffects, false);
  Transform* emoji = Obj("Emoji")->transform();
  world->RunFor(1.9);
  EXPECT_TRUE(NearlyEqual(emoji->localScale(), {1, 1, 1}));
  // Ends at 2.15 s, which leaves 0.15 s for the shrink itself if it is due at 2 s.
  world->RunFor(0.25);
  EXPECT_TRUE(NearlyEqual(emoji->localScale(), {0, 0, 0}));
  EXPECT_TRUE(emoji->gameObject()->activeSelf());

  // Full scale is put back so that a second shrink would show; 2.5 s is longer than the first one
  // needed.
  emoji->SetLocalScale({1, 1, 1});
  emoji->gameObject()->SetActive(false);
  emoji->gameObject()->SetActive(true);
  world->RunFor(2.5);
  EXPECT_TRUE(NearlyEqual(emoji->localScale(), {1, 1, 1}))
      << "a later activation does not rerun it";
}

TEST_F(SmallEffects, PlayAnimationOnEnableFreezesThenFiresItsTriggerAfterTheDelay) {
  LoadLevelWith(kEffects, false);
  auto* anim = Get<Animator>("Frozen");
  Obj("Frozen")->SetActive(true);
  // Read without running a frame: the freeze happens during activation itself.
  EXPECT_FLOAT_EQ(anim->speed, 0);
  world->RunFor(0.45);
  EXPECT_FLOAT_EQ(anim->speed, 0);
  EXPECT_TRUE(InState(anim, "Idle"));
  // Goes from 0.45 s to 0.55 s, across the scene's _delay of 0.5. Speed must return along with the
  // trigger, since a frozen animator would not advance.
  world->RunFor(0.1);
  EXPECT_FLOAT_EQ(anim->speed, 1);
  EXPECT_TRUE(InState(anim, "Pose"));
}

TEST_F(SmallEffects, SetAlphaMakesTheActiveHierarchySemiTransparentOnEachActivation) {
  LoadLevelWith(kEffects, false);
  GameObject* ghost = Obj("Ghost");
  ghost->SetActive(true);
  auto* self = Get<SpriteRenderer>("Ghost");
  // The red, green and blue values differ from one another and from white, which shows that only
  // alpha is replaced.
  EXPECT_EQ(self->color(), Color(0.2f, 0.4f, 0.6f, SetAlpha::kAlpha));
  EXPECT_FLOAT_EQ(Get<SpriteRenderer>("Ghost/On")->color().a, SetAlpha::kAlpha);
  EXPECT_FLOAT_EQ(Get<SpriteRenderer>("Ghost/On/Deep")->color().a, SetAlpha::kAlpha);
  EXPECT_FLOAT_EQ(Get<SpriteRenderer>("Ghost/Off")->color().a, 1) << "inactive children untouched";
  EXPECT_FLOAT_EQ(Get<Animator>("Ghost")->speed, 0);
  // The three are Ghost, On and Deep; Off is inactive and not collected.
  EXPECT_EQ(Get<SetAlpha>("Ghost")->_renderers.size(), 3u);

  // Makes one renderer opaque again, so the next activation has to apply the alpha anew.
  Get<SpriteRenderer>("Ghost/On")->SetColor(Color::White());
  ghost->SetActive(false);
  ghost->SetActive(true);
  EXPECT_FLOAT_EQ(Get<SpriteRenderer>("Ghost/On")->color().a, SetAlpha::kAlpha);
}

}  // namespace
}  // namespace tickle::test
