// Screen points onto UI rectangles: overlay (no camera), camera canvases, misses.
#include "engine/ui/rect_transform_utility.h"

#include "engine/core/transform.h"
#include "engine/view/camera.h"
#include "tests/engine/ui/ui_fixture.h"

namespace tickle {
namespace {

// Checks the conversion between screen pixels, world space and a rectangle's local space by
// placing a panel or canvas at known coordinates and comparing against hand-worked values. Some
// cases pass no camera, where one screen pixel counts as one world unit; others pass the camera
// that the canvas is drawn with. Success comes back as a bool and the local point through an out
// parameter, which a miss leaves as it was.
class RectTransformUtilityTest : public UiTest {};

TEST_F(RectTransformUtilityTest, OverlayUsesScreenPixelsAsWorldUnits) {
  Canvas* canvas = MakeCanvas();
  // A 200 x 100 panel, pivot bottom-left, anchored at the canvas centre.
  RectTransform* panel = MakeRect("Panel", canvas->transform(),
                                  {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 100}});
  // Local points are measured from the pivot, here the corner at screen (540, 960), so (640, 1010)
  // gives (100, 50). A point outside the panel still converts, as (100, 100) does to (-440, -860),
  // so the conversion's bool does not mean "inside". The right edge counts as outside: x 740 gives
  // local 200, the full width, and misses, while 739 hits.
  struct Case {
    Vector2 screen, local;
    bool inside;
  } cases[] = {
      {{540, 960}, {0, 0}, true},     {{640, 1010}, {100, 50}, true},
      {{739, 1059}, {199, 99}, true}, {{740, 1000}, {200, 40}, false},
      {{539, 960}, {-1, 0}, false},   {{100, 100}, {-440, -860}, false},
  };
  for (const Case& c : cases) {
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*panel, c.screen, nullptr,
                                                                         &local));
    ExpectNear2(c.local, local);
    EXPECT_EQ(c.inside,
              RectTransformUtility::RectangleContainsScreenPoint(*panel, c.screen, nullptr))
        << c.screen.x << "," << c.screen.y;
  }
  // With no camera, x and y pass through unchanged and z is dropped.
  ExpectNear2({12, 34}, RectTransformUtility::WorldToScreenPoint(nullptr, {12, 34, 56}));
}

TEST_F(RectTransformUtilityTest, OverlayLocalPointsScaleWithTheCanvas) {
  Canvas* canvas = MakeCanvas();
  canvas->SetScaleFactor(2);
  RectTransform* panel =
      MakeRect("Panel", canvas->transform(), {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50}});
  Vector2 local;
  // (40 - 20) / 2 = 10 and (60 - 20) / 2 = 20. The panel's own offset of 10 units is doubled too.
  ASSERT_TRUE(
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*panel, {40, 60}, nullptr, &local));
  ExpectNear2({10, 20}, local);  // panel origin at screen (20, 20), 2 pixels per unit
}

TEST_F(RectTransformUtilityTest, CameraCanvasConvertsThroughTheCamera) {
  GameObject* camGo = world.CreateGameObject("Camera");
  // Off the origin in x and y, so the expected values hold only if the canvas follows its camera.
  camGo->transform()->SetPosition({3, 2, -10});
  Camera* cam = camGo->AddComponent<Camera>();
  Canvas* canvas = MakeCanvas();
  canvas->SetWorldCamera(cam);
  canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
  RectTransform* root = canvas->rectTransform();
  // The canvas pivot is at the screen centre, so local is screen minus (540, 960): (810, 480)
  // gives (270, -480).
  struct Case {
    Vector2 screen, local;
  } cases[] = {{{540, 960}, {0, 0}},
               {{0, 0}, {-540, -960}},
               {{1080, 1920}, {540, 960}},
               {{810, 480}, {270, -480}}};
  for (const Case& c : cases) {
    Vector2 local;
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(*root, c.screen, cam, &local));
    ExpectNear2(c.local, local, 2e-2f);
  }
  // Passing no camera for a camera canvas reads the screen point as a world point: wrong, as
  // documented, but it must not fail.
  Vector2 wrong;
  EXPECT_TRUE(
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*root, {540, 960}, nullptr, &wrong));
  EXPECT_GT(std::fabs(wrong.x), 1.0f);
}

TEST_F(RectTransformUtilityTest, WorldPointOnCanvasRoundTripsThroughTheCamera) {
  // The HUD fly-to: a world point seen by the camera, placed on an overlay canvas.
  GameObject* camGo = world.CreateGameObject("Camera");
  camGo->transform()->SetPosition({0, 0, -10});
  Camera* cam = camGo->AddComponent<Camera>();
  Canvas* canvas = MakeCanvas();
  canvas->SetScaleFactor(1.25f);
  const Vector3 item{1.5f, -2, 0};
  Vector2 screen = RectTransformUtility::WorldToScreenPoint(cam, item);
  Vector2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvas->rectTransform(),
                                                                       screen, nullptr, &local));
  // The local point is in canvas units; TransformPoint applies the 1.25 scale again and must land
  // on the starting pixel, at z 0.
  Vector3 onCanvas = canvas->transform()->TransformPoint({local.x, local.y, 0});
  ExpectNear3({screen.x, screen.y, 0}, onCanvas, 1e-2f);
}

TEST_F(RectTransformUtilityTest, RaysThatMissThePlaneReturnFalse) {
  Canvas* canvas = MakeCanvas();
  RectTransform* panel = MakeRect("Panel", canvas->transform());
  // Sentinel values, so the check after the failed call shows that nothing was written.
  Vector2 local{-7, -7};
  panel->transform()->SetEulerAngles({0, 90, 0});  // edge-on to the overlay ray
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*panel, {540, 960}, nullptr,
                                                                        &local));
  ExpectNear2({-7, -7}, local);
  // Facing the ray again, so the next miss comes from the position alone.
  panel->transform()->SetEulerAngles({0, 0, 0});
  panel->transform()->SetPosition({540, 960, -200});  // behind the overlay ray's origin
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*panel, {540, 960}, nullptr,
                                                                        &local));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*panel, {540, 960}, nullptr));
}

}  // namespace
}  // namespace tickle
