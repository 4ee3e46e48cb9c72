// UI hit testing: draw order, filters, canvas order, and the button that takes a tap.
#include "engine/ui/ui_raycaster.h"

#include "engine/core/transform.h"
#include "engine/view/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace tickle {
namespace {

// Checks which graphic a screen point hits and which button, if any, reacts. Each test builds
// small images at known pixels on the shared overlay canvas, then changes order, flags, groups or
// canvases and asks again. Hits are reported topmost first, and a hit converts to false when
// nothing was found. Tap does a whole click in one call, while PointerDown and PointerUp split it,
// with the pressed button remembered between the two calls.
class UiRaycasterTest : public UiTest {
 protected:
  // A 200 x 200 image centred on (cx, cy) of an overlay canvas.
  Image* MakeImage(const char* name, Transform* parent, Vector2 centre = {540, 960},
                   Vector2 size = {200, 200}) {
    // Both anchors are at the parent's bottom-left corner, so the centre is measured from there.
    // Directly under the unscaled overlay canvas that equals screen pixels; under another image it
    // is an offset inside that image.
    RectTransform* r = MakeRect(name, parent, {{0, 0}, {0, 0}, {0.5f, 0.5f}, centre, size});
    return r->gameObject()->AddComponent<Image>();
  }
  Canvas* canvas = nullptr;
  void SetUp() override {
    UiTest::SetUp();
    // The base SetUp has to run first, since it sets the screen size this canvas fills.
    canvas = MakeCanvas();
  }
};

TEST_F(UiRaycasterTest, LaterInTreeOrderIsOnTop) {
  Image* back = MakeImage("Back", canvas->transform(), {540, 960}, {600, 600});
  Image* front = MakeImage("Front", canvas->transform());
  // Back spans x 240 to 840 and y 660 to 1260, so (300, 300) from its corner is screen (540, 960),
  // the same point as Front's centre.
  Image* nested = MakeImage("Nested", back->transform(), {300, 300}, {50, 50});  // inside Back
  EXPECT_EQ(front, UiRaycaster::HitTest(world, {540, 960}).graphic);
  // Inside Back but left of and below Front, which covers x 440 to 640 and y 860 to 1060.
  EXPECT_EQ(back, UiRaycaster::HitTest(world, {300, 700}).graphic);
  // Nested is Back's child but drawn before Front: at Front's centre Front still wins, and
  // away from Front the child beats its parent.
  Vector2 nestedPoint = UiRaycaster::ScreenPointOf(*nested->rectTransform());
  ExpectNear2({540, 960}, nestedPoint);
  // As first sibling, Front is drawn before Back and Back's child, so the order from the top
  // becomes Nested, Back, Front.
  front->gameObject()->transform()->SetAsFirstSibling();
  EXPECT_EQ(nested, UiRaycaster::HitTest(world, {540, 960}).graphic);
  std::vector<UiHit> all = UiRaycaster::RaycastAll(world, {540, 960});
  ASSERT_EQ(3u, all.size());
  EXPECT_EQ(nested, all[0].graphic);
  EXPECT_EQ(back, all[1].graphic);
  EXPECT_EQ(front, all[2].graphic);
  EXPECT_FALSE(UiRaycaster::HitTest(world, {10, 10}));
}

TEST_F(UiRaycasterTest, FiltersSkipGraphicsThatCannotCatchRays) {
  Image* under = MakeImage("Under", canvas->transform());
  // Each case pairs a change that hides the image from rays with the one that restores it. The
  // lambdas capture nothing, which lets them convert to plain function pointers.
  struct Case {
    const char* what;
    void (*block)(Image&);
    void (*unblock)(Image&);
  } cases[] = {
      {"raycast target off", [](Image& i) { i.SetRaycastTarget(false); },
       [](Image& i) { i.SetRaycastTarget(true); }},
      {"object inactive", [](Image& i) { i.gameObject()->SetActive(false); },
       [](Image& i) { i.gameObject()->SetActive(true); }},
      {"component disabled", [](Image& i) { i.SetEnabled(false); },
       [](Image& i) { i.SetEnabled(true); }},
      {"group stops rays",
       [](Image& i) { i.gameObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
       [](Image& i) { i.gameObject()->GetComponent<CanvasGroup>()->SetBlocksRaycasts(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image* over = MakeImage("Over", canvas->transform());
    over->SetColor(Color::Clear());  // transparent graphics still catch rays
    EXPECT_EQ(over, UiRaycaster::HitTest(world, {540, 960}).graphic);
    c.block(*over);
    // The ray must fall through to the image below rather than stop at the blocked one.
    EXPECT_EQ(under, UiRaycaster::HitTest(world, {540, 960}).graphic);
    c.unblock(*over);
    EXPECT_EQ(over, UiRaycaster::HitTest(world, {540, 960}).graphic);
    // Without this, the restored image would stay above Under and take the hit in the next case,
    // once that case blocks its own Over.
    world.DestroyImmediate(over->gameObject());
  }
}

TEST_F(UiRaycasterTest, GroupOnAnAncestorStopsRaysUnlessAGroupBelowIgnoresIt) {
  // Anchors from 0 to 1 with zero size make the panel fill the canvas.
  RectTransform* panel =
      MakeRect("Panel", canvas->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}});
  Image* image = MakeImage("Image", panel->transform());
  CanvasGroup* group = panel->gameObject()->AddComponent<CanvasGroup>();
  group->SetBlocksRaycasts(false);
  // The panel's group blocks nothing itself, and its setting reaches the image below it.
  EXPECT_FALSE(UiRaycaster::HitTest(world, {540, 960}));
  CanvasGroup* own = image->gameObject()->AddComponent<CanvasGroup>();
  // The image's own group still lets it catch rays, and ignoring the parents cuts off the panel's
  // setting.
  own->SetIgnoreParentGroups(true);
  EXPECT_EQ(image, UiRaycaster::HitTest(world, {540, 960}).graphic);
  group->SetAlpha(0.5f);
  own->SetAlpha(0.5f);
  // With the parent ignored, just the image's own 0.5 counts; once it is included below, the two
  // multiply to 0.25.
  EXPECT_FLOAT_EQ(0.5f, CanvasGroup::EffectiveAlpha(*image->gameObject()));
  own->SetIgnoreParentGroups(false);
  EXPECT_FLOAT_EQ(0.25f, CanvasGroup::EffectiveAlpha(*image->gameObject()));
}

TEST_F(UiRaycasterTest, CanvasesAreSearchedOverlayFirstThenBySortingOrder) {
  GameObject* camGo = world.CreateGameObject("Camera");
  Camera* cam = camGo->AddComponent<Camera>();
  Canvas* cameraCanvas = MakeCanvas("CameraCanvas");
  cameraCanvas->SetWorldCamera(cam);
  cameraCanvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
  // A high order on purpose: overlay canvases must still be searched before this one.
  cameraCanvas->SetSortingOrder(100);
  Image* onCamera = MakeImage("OnCamera", cameraCanvas->transform(), {540, 960});
  Image* low = MakeImage("Low", canvas->transform());
  Canvas* high = MakeCanvas("High");
  Image* onHigh = MakeImage("OnHigh", high->transform());
  // Equal sorting order: the later canvas in the tree is on top.
  EXPECT_EQ(onHigh, UiRaycaster::HitTest(world, {540, 960}).graphic);
  // Below the fixture canvas's order, which outweighs the later place in the tree.
  high->SetSortingOrder(-1);
  EXPECT_EQ(low, UiRaycaster::HitTest(world, {540, 960}).graphic);
  // Disabling the Canvas component alone takes its images out of the search, though their objects
  // stay active.
  canvas->SetEnabled(false);
  EXPECT_EQ(onHigh, UiRaycaster::HitTest(world, {540, 960}).graphic);
  // With both overlay canvases out of play, the search reaches the camera canvas.
  high->gameObject()->SetActive(false);
  UiHit hit = UiRaycaster::HitTest(world, {540, 960});
  EXPECT_EQ(onCamera, hit.graphic);
  EXPECT_EQ(cameraCanvas, hit.canvas);
  // The looser tolerance allows for rounding on the way through the camera's projection.
  ExpectNear2({540, 960}, UiRaycaster::ScreenPointOf(*onCamera->rectTransform()), 1e-2f);
}

TEST_F(UiRaycasterTest, TapClicksTheButtonOnTheHitGraphicOrItsAncestors) {
  RectTransform* buttonRect =
      MakeRect("Play", canvas->transform(), {{0, 0}, {0, 0}, {0.5f, 0.5f}, {540, 960}, {300, 120}});
  Button* button = buttonRect->gameObject()->AddComponent<Button>();
  buttonRect->gameObject()->AddComponent<Image>();
  Text* label = buttonRect->gameObject()->AddComponent<Text>();
  (void)label;
  // The button's corner is at (390, 900), so (150, 60) puts the icon over its centre at (540,
  // 960).
  Image* icon = MakeImage("Icon", buttonRect->transform(), {150, 60}, {40, 40});
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });

  UiHit hit = UiRaycaster::Tap(world, {540, 960});
  EXPECT_EQ(icon, hit.graphic);
  // The icon has no button of its own, so the search climbs to its parent.
  EXPECT_EQ(button, hit.button);
  EXPECT_EQ(1, clicks);
  UiRaycaster::Tap(world, {400, 960});  // on the button's own image, away from the icon
  EXPECT_EQ(2, clicks);
  button->SetInteractable(false);
  // A button that is not interactable is still reported as the one hit; it just does not fire its
  // click.
  EXPECT_EQ(button, UiRaycaster::Tap(world, {540, 960}).button);
  EXPECT_EQ(2, clicks);
  button->SetInteractable(true);
  // The button is interactable again, so what stops the click now is the group on its ancestor,
  // the canvas.
  canvas->gameObject()->AddComponent<CanvasGroup>()->SetInteractable(false);
  UiRaycaster::Tap(world, {540, 960});
  EXPECT_EQ(2, clicks);
  EXPECT_FALSE(UiRaycaster::Tap(world, {10, 10}));
}

TEST_F(UiRaycasterTest, PointerUpClicksOnlyOverTheButtonThatWasPressed) {
  // A covers x 200 to 400 and B covers 700 to 900, so they do not overlap.
  Image* a = MakeImage("A", canvas->transform(), {300, 960});
  Image* b = MakeImage("B", canvas->transform(), {800, 960});
  Button* buttonA = a->gameObject()->AddComponent<Button>();
  Button* buttonB = b->gameObject()->AddComponent<Button>();
  int clicksA = 0, clicksB = 0;
  buttonA->onClick().AddListener([&] { ++clicksA; });
  buttonB->onClick().AddListener([&] { ++clicksB; });

  EXPECT_EQ(buttonA, UiRaycaster::PointerDown(world, {300, 960}).button);
  EXPECT_TRUE(buttonA->isPressed());
  EXPECT_FALSE(UiRaycaster::PointerUp(world, {800, 960}));  // released over another button
  // The failed release also ends the press, so A has to be pressed again before it can click.
  EXPECT_FALSE(buttonA->isPressed());
  UiRaycaster::PointerDown(world, {300, 960});
  // The release need not be at the same pixel: (310, 950) is still over A.
  EXPECT_TRUE(UiRaycaster::PointerUp(world, {310, 950}));
  EXPECT_FALSE(UiRaycaster::PointerUp(world, {310, 950}));  // nothing held any more
  UiRaycaster::PointerDown(world, {800, 960});
  // The remembered press must not lead to a click on a button that no longer exists.
  world.DestroyImmediate(b->gameObject());  // destroyed while held
  EXPECT_FALSE(UiRaycaster::PointerUp(world, {800, 960}));
  // One click from three presses: the first was released over B, and the third lost its button.
  EXPECT_EQ(1, clicksA);
  EXPECT_EQ(0, clicksB);
}

}  // namespace
}  // namespace tickle
