// Camera mapping: world, screen and viewport round trips, rays, matrices and Camera::main.
#include "engine/view/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/view/screen.h"

namespace tickle {
namespace {

// Pins down the camera's mappings between world, screen and viewport by comparing them with
// hand-computed pixels and with their own inverses. The fixture tests place cameras in a World of
// their own through MakeCamera, after SetUp has set the static Screen size that the pixel results
// depend on. Vectors are compared one component at a time, so a failure shows which axis is off.
// The closing Screen test needs no camera and sets the resolution itself.
void ExpectNear(const Vector3& want, const Vector3& got, float eps, const char* what) {
  EXPECT_NEAR(want.x, got.x, eps) << what;
  EXPECT_NEAR(want.y, got.y, eps) << what;
  EXPECT_NEAR(want.z, got.z, eps) << what;
}

class CameraTest : public ::testing::Test {
 protected:
  // The resolution is static and outlives a test: the aspect test leaves 1080 x 2400 behind, so
  // pixel expectations need the size set again here.
  void SetUp() override { Screen::SetResolution(1080, 1920); }
  Camera* MakeCamera(Vector3 position, Vector3 euler = {}, const char* name = "Camera") {
    GameObject* go = world.CreateGameObject(name);
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }
  World world;
};

TEST_F(CameraTest, KnownPointsLandWhereTheFormulaSaysWithOriginBottomLeft) {
  Camera* cam = MakeCamera({0, 0, -10});
  const float halfHeight = 10 * std::tan(30 * Mathf::Deg2Rad);  // fov 60 at distance 10
  // The width follows the aspect: 5.77 * 0.5625 = 3.25, so a point 3.25 to the right at depth 10
  // lands on the right edge, x = 1080.
  const float halfWidth = halfHeight * 1080.0f / 1920.0f;
  struct Case {
    Vector3 world, screen;
  } cases[] = {
      {{0, 0, 0}, {540, 960, 10}},
      {{0, halfHeight, 0}, {540, 1920, 10}},
      {{0, -halfHeight, 0}, {540, 0, 10}},
      {{halfWidth, 0, 0}, {1080, 960, 10}},
      {{-halfWidth, -halfHeight, 0}, {0, 0, 10}},
      {{0, 0, 10}, {540, 960, 20}},
  };
  for (const Case& c : cases) ExpectNear(c.screen, cam->WorldToScreenPoint(c.world), 0.05f, "");
}

TEST_F(CameraTest, WorldScreenWorldRoundTripsForPosesAndProjections) {
  struct Pose {
    Vector3 position, euler;
  } poses[] = {{{0, 0, -10}, {0, 0, 0}}, {{3, -2, 5}, {20, 30, 10}}, {{-1, 4, 0}, {-35, 180, 0}}};
  const Vector3 localPoints[] = {{0, 0, 5}, {1.5f, -2, 8}, {-3, 2.5f, 20}, {0.2f, 0.1f, 0.5f}};
  for (bool ortho : {false, true}) {
    for (const Pose& p : poses) {
      Camera* cam = MakeCamera(p.position, p.euler);
      cam->SetOrthographic(ortho);
      cam->SetOrthographicSize(4);
      for (const Vector3& local : localPoints) {
        // Points are chosen in camera space and moved out by the pose, so the expected depth is
        // simply local.z however the camera is turned.
        Vector3 w = cam->transform()->TransformPoint(local);
        Vector3 s = cam->WorldToScreenPoint(w);
        EXPECT_NEAR(local.z, s.z, 1e-3f);
        ExpectNear(w, cam->ScreenToWorldPoint(s), 2e-3f, ortho ? "ortho" : "perspective");
        Vector3 v = cam->WorldToViewportPoint(w);
        ExpectNear(w, cam->ViewportToWorldPoint(v), 2e-3f, "viewport");
      }
      world.DestroyImmediate(cam->gameObject());
    }
  }
}

TEST_F(CameraTest, ScreenToWorldDepthIsAlongForwardAndZeroGivesCameraPosition) {
  Camera* cam = MakeCamera({1, 2, 3}, {10, 40, 0});
  for (Vector2 s : {Vector2{0, 0}, Vector2{1080, 1920}, Vector2{100, 1500}}) {
    // At depth 0 the perspective view has shrunk to a point, so all three pixels give the same
    // position.
    ExpectNear({1, 2, 3}, cam->ScreenToWorldPoint({s.x, s.y, 0}), 1e-4f, "z = 0");
    Vector3 p = cam->ScreenToWorldPoint({s.x, s.y, 7});
    // Projecting onto forward matters: a corner pixel's point lies farther than 7 from the camera
    // in a straight line, and only its depth is 7.
    EXPECT_NEAR(7, Vector3::Dot(p - Vector3{1, 2, 3}, cam->transform()->forward()), 1e-3f);
  }
}

TEST_F(CameraTest, ScreenPointToRayPassesThroughTheProjectedPoint) {
  for (bool ortho : {false, true}) {
    Camera* cam = MakeCamera({2, 1, -10}, {5, -10, 0});
    cam->SetOrthographic(ortho);
    const Vector3 target{0.5f, -1, 3};
    Vector3 s = cam->WorldToScreenPoint(target);
    Ray ray = cam->ScreenPointToRay({s.x, s.y, 123});  // z of the input is ignored
    EXPECT_NEAR(1, ray.direction.Magnitude(), 1e-5f);
    // The ray starts 0.3 in front of the camera, measured along forward, in both projections.
    EXPECT_NEAR(0.3f, Vector3::Dot(ray.origin - Vector3{2, 1, -10}, cam->transform()->forward()),
                1e-4f);
    Vector3 toTarget = target - ray.origin;
    // With a unit direction this dot product is the distance to the ray's closest point to the
    // target; a ray that missed would give a point away from it.
    float along = Vector3::Dot(toTarget, ray.direction);
    ExpectNear(target, ray.GetPoint(along), 2e-3f, ortho ? "ortho" : "perspective");
    // Orthographic rays are parallel, so the pixel changes the origin but not the direction.
    if (ortho) ExpectNear(cam->transform()->forward(), ray.direction, 1e-5f, "ortho direction");
    world.DestroyImmediate(cam->gameObject());
  }
}

TEST_F(CameraTest, PointsBehindTheCameraHaveNegativeDepthAndMirror) {
  Camera* cam = MakeCamera({0, 0, 0});
  Vector3 front = cam->WorldToScreenPoint({1, 1, 5});
  // Dividing by a negative depth flips both axes: 1 / 5 is right of and above the centre, 1 / -5
  // left of and below it.
  Vector3 back = cam->WorldToScreenPoint({1, 1, -5});
  EXPECT_NEAR(-5, back.z, 1e-5f);
  EXPECT_GT(front.x, 540);
  EXPECT_LT(back.x, 540);
  EXPECT_LT(back.y, 960);
}

TEST_F(CameraTest, ViewportMapsOntoThePixelRectangle) {
  Camera* cam = MakeCamera({0, 0, -10});
  cam->SetRect({0.25f, 0.5f, 0.5f, 0.5f});
  // The rect is in fractions of the screen: 0.25 * 1080 = 270 and 0.5 * 1920 = 960 for the corner,
  // 540 x 960 for the size.
  Rect r = cam->pixelRect();
  EXPECT_FLOAT_EQ(270, r.x);
  EXPECT_FLOAT_EQ(960, r.y);
  EXPECT_EQ(540, cam->pixelWidth());
  EXPECT_EQ(960, cam->pixelHeight());
  EXPECT_FLOAT_EQ(540.0f / 960.0f, cam->aspect());
  struct Case {
    Vector3 viewport, screen;
  } cases[] = {
      {{0, 0, 1}, {270, 960, 1}}, {{1, 1, 2}, {810, 1920, 2}}, {{0.5f, 0.25f, 0}, {540, 1200, 0}}};
  for (const Case& c : cases) {
    // Depth passes through unchanged while x and y scale inside the rectangle: viewport y 0.25
    // gives 960 + 0.25 * 960 = 1200.
    ExpectNear(c.screen, cam->ViewportToScreenPoint(c.viewport), 1e-3f, "to screen");
    ExpectNear(c.viewport, cam->ScreenToViewportPoint(c.screen), 1e-5f, "to viewport");
  }
  ExpectNear({0.5f, 0.5f, 10}, cam->WorldToViewportPoint({0, 0, 0}), 1e-5f, "centre");
}

TEST_F(CameraTest, AspectFollowsScreenTextureOrOverride) {
  Camera* cam = MakeCamera({0, 0, 0});
  EXPECT_FLOAT_EQ(1080.0f / 1920.0f, cam->aspect());
  Screen::SetResolution(1080, 2400);
  EXPECT_FLOAT_EQ(0.45f, cam->aspect());
  {
    // The camera does not keep the texture alive; the block ends its life while it is still the
    // target.
    auto texture = std::make_unique<RenderTexture>(512, 256);
    cam->SetTargetTexture(texture.get());
    EXPECT_EQ(512, cam->pixelWidth());
    EXPECT_FLOAT_EQ(2, cam->aspect());
  }
  EXPECT_EQ(nullptr, cam->targetTexture());  // the texture is gone: back to the screen
  EXPECT_EQ(1080, cam->pixelWidth());
  cam->SetAspect(1.5f);
  EXPECT_FLOAT_EQ(1.5f, cam->aspect());
  LogCapture log;
  // A zero aspect is refused with an error and also drops the 1.5 override, so the screen's 1080 /
  // 2400 = 0.45 applies again.
  cam->SetAspect(0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[render] Camera \"Camera\": aspect"));
  EXPECT_FLOAT_EQ(0.45f, cam->aspect());
}

TEST_F(CameraTest, ProjectionTimesViewAgreesWithViewportMapping) {
  for (bool ortho : {false, true}) {
    Camera* cam = MakeCamera({1, -2, -8}, {15, 25, 5});
    cam->SetOrthographic(ortho);
    // The right-hand factor acts first: world to camera space, then the projection.
    Matrix4x4 m = cam->projectionMatrix() * cam->worldToCameraMatrix();
    for (Vector3 local : {Vector3{0, 0, 4}, Vector3{1, -1, 10}, Vector3{-2, 3, 50}}) {
      Vector3 w = cam->transform()->TransformPoint(local);
      Vector3 ndc = m.MultiplyPoint(w);
      Vector3 v = cam->WorldToViewportPoint(w);
      // Viewport 0 to 1 becomes -1 to 1 here, so 0.25 corresponds to -0.5.
      EXPECT_NEAR(2 * v.x - 1, ndc.x, 1e-3f);
      EXPECT_NEAR(2 * v.y - 1, ndc.y, 1e-3f);
      EXPECT_GT(ndc.z, -1.0001f);
      EXPECT_LT(ndc.z, 1.0001f);
    }
    ExpectNear({0, 0, -1},
               m.MultiplyPoint(cam->transform()->TransformPoint({0, 0, cam->nearClipPlane()})),
               1e-3f, "near plane");
    ExpectNear({1, -2, -8}, cam->cameraToWorldMatrix().MultiplyPoint({0, 0, 0}), 1e-4f, "eye");
    world.DestroyImmediate(cam->gameObject());
  }
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(nullptr, Camera::main());
  Camera* untagged = MakeCamera({0, 0, 0}, {}, "Untagged");
  Camera* first = MakeCamera({0, 0, 0}, {}, "First");
  Camera* second = MakeCamera({0, 0, 0}, {}, "Second");
  // Tags are set after the cameras exist, so main() has to see a later tag change.
  first->gameObject()->SetTag("MainCamera");
  second->gameObject()->SetTag("MainCamera");
  EXPECT_EQ(first, Camera::main());
  first->SetEnabled(false);
  EXPECT_EQ(second, Camera::main());
  first->SetEnabled(true);  // re-enabled cameras go to the back of the list
  EXPECT_EQ(second, Camera::main());
  // The order is now untagged, second, first; an inactive object's camera no longer counts, so
  // first is found again.
  second->gameObject()->SetActive(false);
  EXPECT_EQ(first, Camera::main());
  world.DestroyImmediate(first->gameObject());
  EXPECT_EQ(nullptr, Camera::main());
  // Second still exists but is inactive, so only the untagged camera is listed.
  EXPECT_EQ(1u, Camera::allCameras().size());
  EXPECT_EQ(untagged, Camera::allCameras()[0]);
}

TEST(Screen, RefusesBadSizesAndTellsListenersOfChanges) {
  // Set before the listener is added, so this change is not counted whatever size came before.
  Screen::SetResolution(1080, 1920);
  int calls = 0;
  int id = Screen::AddListener([&] { ++calls; });
  Screen::SetResolution(1080, 1920);  // unchanged: no call
  Screen::SetResolution(720, 1600);
  {
    LogCapture log;
    Screen::SetResolution(0, 100);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[render] Screen.SetResolution: invalid size 0x100"));
  }
  EXPECT_EQ(720, Screen::width());
  EXPECT_EQ(1600, Screen::height());
  // The listener holds a reference to the local counter and must go before the test returns; the
  // resize after it also shows that a removed listener stays quiet.
  Screen::RemoveListener(id);
  Screen::SetResolution(1080, 1920);
  EXPECT_EQ(1, calls);
}

}  // namespace
}  // namespace tickle
