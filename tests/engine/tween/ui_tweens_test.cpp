// Fades and moves of UI elements, and DOTweenAnimation on them.
#include "engine/tween/ui_tweens.h"

#include <gtest/gtest.h>

#include "engine/tween/dotween_animation.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/engine/tween/tween_fixture.h"

namespace tickle {
namespace {

using TweenUi = TweenTest;

TEST_F(TweenUi, FadesAndColours) {
  GameObject* panel = Make("Panel")->gameObject();
  auto* group = panel->AddComponent<CanvasGroup>();
  group->SetAlpha(0);
  auto* image = panel->AddComponent<Image>();
  image->SetColor({0.2f, 0.4f, 0.6f, 1});
  // InBack first pulls back below its start, so from alpha 0 this tween passes through negative
  // values before it ends on 1.
  DOFade(group, 1, 0.45f).SetEase(Ease::InBack);
  DOFade(image, 0.5f, 0.45f);
  world.RunFor(0.5);
  EXPECT_EQ(group->alpha(), 1);
  // An image fade changes alpha alone and leaves the other three channels as set.
  EXPECT_EQ(image->color(), (Color{0.2f, 0.4f, 0.6f, 0.5f}));
  // DOColor drives all four channels, so alpha also returns from 0.5 to 1.
  DOColor(image, {1, 0, 0, 1}, 0.2f);
  world.RunFor(0.25);
  EXPECT_EQ(image->color(), (Color{1, 0, 0, 1}));
  // The group's fade has finished by now, so there is nothing left to kill.
  EXPECT_EQ(DOKill(group), 0);
  DOFade(group, 0, 1);
  EXPECT_EQ(DOKill(group), 1) << "a canvas group fade targets the group";
}

TEST_F(TweenUi, AnchoredPositions) {
  GameObject* go = Make("Item")->gameObject();
  auto* rect = go->AddComponent<RectTransform>();
  DOAnchorPos(rect, {10, 20}, 0.5f);
  world.RunFor(0.6);
  EXPECT_EQ(rect->anchoredPosition(), (Vector2{10, 20}));
  // Only y is tweened; the x of 10 from the first move has to survive.
  DOAnchorPosY(rect, 0, 0.5f);
  world.RunFor(0.6);
  EXPECT_EQ(rect->anchoredPosition(), (Vector2{10, 0}));
}

TEST_F(TweenUi, AnimationFadesCanvasGroupsAndMovesRectTransforms) {
  GameObject* go = Make("Popup")->gameObject();
  // The object stays off while its components are added and filled in, so activation finds both
  // animations with their settings complete.
  go->SetActive(false);
  auto* group = go->AddComponent<CanvasGroup>();
  auto* rect = go->AddComponent<RectTransform>();
  auto* fade = go->AddComponent<DOTweenAnimation>();
  fade->animationType = DOTweenAnimation::AnimationType::Fade;
  fade->endValueFloat = 0;
  fade->duration = 0.5f;
  auto* move = go->AddComponent<DOTweenAnimation>();
  move->animationType = DOTweenAnimation::AnimationType::Move;
  // With a RectTransform on the object, the x and y of this value become the anchored position.
  move->endValueV3 = {0, 300, 0};
  move->duration = 0.5f;
  go->SetActive(true);
  world.RunFor(0.6);
  EXPECT_EQ(group->alpha(), 0);
  EXPECT_EQ(rect->anchoredPosition(), (Vector2{0, 300}));
}

}  // namespace
}  // namespace tickle
