// Canvas placement per render mode and the canvas scaler's screen-size rule.
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/view/camera.h"
#include "engine/ui/canvas_scaler.h"
#include "tests/engine/ui/ui_fixture.h"

namespace tickle {
namespace {

using Match = CanvasScaler::ScreenMatchMode;

// The scale is (width ratio)^(1 - match) * (height ratio)^match. For 1080 x 2400 the ratios are 1
// and 1.25, so a match of 0.5 gives the square root of 1.25. On a log scale 2x and 0.5x cancel out
// to 1, where a plain average would give 1.25. Expand takes the smaller ratio and Shrink the
// larger, and a screen without width falls back to 1.
TEST(CanvasScalerRule, MatchBlendsWidthAndHeightOnALogScale) {
  const Vector2 ref{1080, 1920};
  struct Case {
    Vector2 screen;
    Match mode;
    float match;
    float scale;
  } cases[] = {
      {{1080, 1920}, Match::MatchWidthOrHeight, 0, 1},
      {{1080, 1920}, Match::MatchWidthOrHeight, 0.5f, 1},
      {{1080, 1920}, Match::MatchWidthOrHeight, 1, 1},
      {{1080, 2400}, Match::MatchWidthOrHeight, 0, 1},
      {{1080, 2400}, Match::MatchWidthOrHeight, 0.5f, std::sqrt(1.25f)},
      {{1080, 2400}, Match::MatchWidthOrHeight, 1, 1.25f},
      {{720, 1600}, Match::MatchWidthOrHeight, 0, 720.0f / 1080},
      {{720, 1600}, Match::MatchWidthOrHeight, 0.5f, std::sqrt(720.0f / 1080 * 1600.0f / 1920)},
      {{720, 1600}, Match::MatchWidthOrHeight, 1, 1600.0f / 1920},
      {{1080, 2340}, Match::MatchWidthOrHeight, 1, 1.21875f},
      {{2160, 960}, Match::MatchWidthOrHeight, 0.5f, 1},    // 2x and 0.5x average to 1
      {{1080, 2400}, Match::MatchWidthOrHeight, 7, 1.25f},  // match clamped into 0..1
      {{1080, 2400}, Match::Expand, 0, 1},
      {{1080, 2400}, Match::Shrink, 0, 1.25f},
      {{0, 2400}, Match::MatchWidthOrHeight, 0.5f, 1},  // degenerate screen
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.scale, CanvasScaler::ScaleForScreen(c.screen, ref, c.mode, c.match), 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  // A reference width of 0 would be a division by zero, so the rule returns 1 here too.
  EXPECT_FLOAT_EQ(1, CanvasScaler::ScaleForScreen({1080, 1920}, {0, 1920}, Match::Expand, 0));
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the scaler rule above, which needs no
// fixture, has a separate suite name.
class CanvasTest : public UiTest {};

// In overlay mode one world unit is one pixel: the canvas sits at the screen's centre, with corner
// 0 at the bottom left and corner 2 at the top right.
TEST_F(CanvasTest, OverlayRootIsTheScreenInPixels) {
  Canvas* canvas = MakeCanvas();
  RectTransform* root = canvas->rectTransform();
  ASSERT_NE(nullptr, root);
  ExpectNear3({540, 960, 0}, canvas->transform()->position());
  EXPECT_FLOAT_EQ(1080, root->rect().width);
  EXPECT_FLOAT_EQ(1920, root->rect().height);
  Vector3 corners[4];
  root->GetWorldCorners(corners);
  ExpectNear3({0, 0, 0}, corners[0]);
  ExpectNear3({1080, 1920, 0}, corners[2]);
}

// One canvas goes through all rows, so each row also checks the change from the previous one. No
// frame is run in between: the new scale and layout have to be in place as soon as the setters
// return.
TEST_F(CanvasTest, ScalerSetsScaleAndRootSizeAndFollowsTheScreen) {
  struct Case {
    int w, h;
    float match;
    float scale;
    Vector2 size;
  } cases[] = {
      {1080, 1920, 0, 1, {1080, 1920}},
      {1080, 2400, 0, 1, {1080, 2400}},
      {1080, 2400, 1, 1.25f, {864, 1920}},
      {1080, 2340, 1, 1.21875f, {886.1538f, 1920}},
      {720, 1600, 0.5f, std::sqrt(720.0f / 1080 * 1600.0f / 1920), {}},
  };
  Canvas* canvas = MakeCanvas();
  CanvasScaler* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
  // Anchored across the parent's top edge with its pivot there too, 100 canvas units high.
  RectTransform* child =
      MakeRect("TopBar", canvas->transform(), {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
    scaler->SetMatchWidthOrHeight(c.match);
    Screen::SetResolution(c.w, c.h);
    EXPECT_NEAR(c.scale, canvas->scaleFactor(), 1e-5f);
    // The root measures the screen divided by the scale, e.g. 1080 / 1.25 = 864. A row with an
    // empty size has it worked out here.
    Vector2 size = c.size.x > 0 ? c.size : Vector2{c.w / c.scale, c.h / c.scale};
    EXPECT_NEAR(size.x, canvas->rectTransform()->rect().width, 1e-2f);
    EXPECT_NEAR(size.y, canvas->rectTransform()->rect().height, 1e-2f);
    ExpectNear3({c.w * 0.5f, c.h * 0.5f, 0}, canvas->transform()->position());
    // The stretched bar spans the screen's width and hugs its top edge, in pixels.
    Vector3 corners[4];
    child->GetWorldCorners(corners);
    // The bar's height scales with the canvas: at 1.25 it covers 125 pixels, so on a 2400 pixel
    // screen its lower edge is at 2275.
    ExpectNear3({0, c.h - 100 * c.scale, 0}, corners[0], 1e-2f);
    ExpectNear3({float(c.w), float(c.h), 0}, corners[2], 1e-2f);
  }
}

TEST_F(CanvasTest, ScreenSpaceCameraCanvasFillsTheView) {
  GameObject* camGo = world.CreateGameObject("Camera");
  camGo->transform()->SetPosition({0, 1, -10});
  // A turned camera makes sure that the canvas takes over the camera's rotation as well as its
  // position.
  camGo->transform()->SetEulerAngles({10, 20, 0});
  Camera* cam = camGo->AddComponent<Camera>();
  Canvas* canvas = MakeCanvas();
  canvas->SetWorldCamera(cam);
  canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
  canvas->SetPlaneDistance(50);
  Vector3 corners[4];
  canvas->rectTransform()->GetWorldCorners(corners);
  // Projected back through the camera, the corners must hit the corners of the screen, and the
  // depth must equal the plane distance.
  ExpectNear3({0, 0, 50}, cam->WorldToScreenPoint(corners[0]), 1e-2f);
  ExpectNear3({1080, 1920, 50}, cam->WorldToScreenPoint(corners[2]), 1e-2f);
  EXPECT_EQ(cam, canvas->eventCamera());
  EXPECT_FALSE(canvas->isOverlay());

  // The canvas keeps in front of a moving camera once the frame's late phase has run.
  camGo->transform()->SetPosition({5, 1, -10});
  world.Frame();
  canvas->rectTransform()->GetWorldCorners(corners);
  ExpectNear3({1080, 1920, 50}, cam->WorldToScreenPoint(corners[2]), 1e-2f);
}

// Without a camera there is no view to fill, so the canvas is placed at the screen's centre as in
// overlay mode and reports no event camera.
TEST_F(CanvasTest, CameraModeWithoutCameraActsAsOverlay) {
  Canvas* canvas = MakeCanvas();
  canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
  EXPECT_TRUE(canvas->isOverlay());
  EXPECT_EQ(nullptr, canvas->eventCamera());
  ExpectNear3({540, 960, 0}, canvas->transform()->position());
}

TEST_F(CanvasTest, NestedCanvasIsLaidOutLikeAnyRect) {
  Canvas* root = MakeCanvas("Root");
  GameObject* inner = world.CreateGameObject("Inner", root->transform());
  RectTransform* r = inner->AddComponent<RectTransform>();
  // Anchors from 0 to 1 with no size delta make the rect fill its parent. The inner canvas takes
  // its size from that, not from the screen directly.
  r->SetAnchorMin({0, 0});
  r->SetAnchorMax({1, 1});
  r->SetSizeDelta({0, 0});
  Canvas* nested = inner->AddComponent<Canvas>();
  EXPECT_FALSE(nested->isRootCanvas());
  EXPECT_EQ(root, nested->rootCanvas());
  EXPECT_FLOAT_EQ(1080, r->rect().width);
  ExpectNear3({540, 960, 0}, inner->transform()->position());
}

// A refused value logs an error and leaves the earlier one in force: the scale factor stays 1 and
// the reference width stays 1080.
TEST_F(CanvasTest, BadScaleValuesAreRefusedWithALine) {
  Canvas* canvas = MakeCanvas();
  CanvasScaler* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
  LogCapture log;
  canvas->SetScaleFactor(-2);
  scaler->SetReferenceResolution({0, 1920});
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[ui] Canvas \"Canvas\": scale factor"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[ui] CanvasScaler \"Canvas\": reference resolution"));
  EXPECT_FLOAT_EQ(1, canvas->scaleFactor());
  EXPECT_EQ(1080, scaler->referenceResolution().x);
}

}  // namespace
}  // namespace tickle
