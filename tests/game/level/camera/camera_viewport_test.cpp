// CameraFit and CameraViewportHandle: the fit per mode and camera kind, the start-up fit on
// tall screens, the zoom on popups and the reset on level loads.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/view/camera.h"
#include "engine/view/screen.h"
#include "game/level/camera_fit.h"
#include "game/level/camera_viewport_handle.h"

namespace tickle::test {
namespace {

// Checks how a camera's view is fitted to the screen, zoomed towards a point and put back. The
// fixture builds a camera with its fit, and the handle either on the camera itself or on a parent
// rig, keeping objects inactive until their settings are complete. Expected angles come from a
// helper that divides the tangent of half the vertical angle by the ratio of screen aspect to
// wanted aspect, which keeps the visible width. Tests set the screen size before activating the
// camera, then read its field of view, size, rectangle and position.
float Widened(float fovDegrees, float divisor) {
  return 2 * std::atan(std::tan(fovDegrees * Mathf::Deg2Rad / 2) / divisor) * Mathf::Rad2Deg;
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { world.SetFixedClock(true); }
  // Screen settings belong to the process, not to the world, so they would leak into the next
  // test.
  void TearDown() override {
    Screen::SetBottomInset(0);
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
  }

  /// A camera object (inactive until Start) with a fit in Dynamic mode over a 9 : 16 main area.
  void MakeCamera(Transform* parent = nullptr) {
    cameraObj = world.CreateGameObject("Main Camera", parent);
    // Kept inactive so that the fit and the handle do not start before a test has finished their
    // settings.
    cameraObj->SetActive(false);
    cameraObj->SetTag("MainCamera");
    cameraObj->transform()->SetPosition({1, 2, -10});
    camera = cameraObj->AddComponent<Camera>();
    camera->SetFieldOfView(60);
    fit = cameraObj->AddComponent<CameraFit>();
    fit->_adjustMode = CameraFit::Mode::Dynamic;
    // The main area has an aspect of 9 / 16 = 0.5625, against which the screen's aspect is
    // measured in Dynamic mode.
    fit->_mainAreaWidth = 9;
    fit->_mainAreaHeight = 16;
    fit->_verticalFOV = 60;
  }
  /// The handle on the camera's own object.
  void MakeHandleOnCamera() {
    MakeCamera();
    handle = cameraObj->AddComponent<CameraViewportHandle>();
    handle->mainCamera = camera;
    handle->_cameraFit = fit;
    // Activation comes last, because the start-up fit reads the camera and fit assigned just
    // above.
    cameraObj->SetActive(true);
  }
  /// The handle on a rig whose child is the camera; the camera is found, not set.
  void MakeHandleOnRig() {
    GameObject* rig = world.CreateGameObject("CameraRig");
    rig->SetActive(false);
    MakeCamera(rig->transform());
    // The camera's own flag can be set now, since the inactive rig still holds it back until the
    // last line.
    cameraObj->SetActive(true);
    // MakeCamera placed the camera by world position. Zeroing its local position first lets it
    // follow the rig, so both end up at {1, 2, -10}.
    cameraObj->transform()->SetLocalPosition({0, 0, 0});
    rig->transform()->SetPosition({1, 2, -10});
    handle = rig->AddComponent<CameraViewportHandle>();
    handle->_cameraFit = fit;
    rig->SetActive(true);
  }

  World world;
  // These point to objects owned by world. After a test destroys them they are stale until the
  // next Make call sets them again.
  GameObject* cameraObj = nullptr;
  Camera* camera = nullptr;
  CameraFit* fit = nullptr;
  CameraViewportHandle* handle = nullptr;
};

TEST_F(CameraTest, OnlyScreensNarrowerThanOneToTwoAreFittedAtStartUp) {
  struct Case {
    int w, h;
    // scaleheight is the screen's aspect over 1 : 2, and values below 1 trigger the fit. 1080 /
    // 2400 = 0.45 gives 0.9, and as 0.45 / 0.5625 = 0.8 the 60 degrees widen to about 71.6. 1080 /
    // 1920 gives 1.125 and stays at 60.
    float scaleheight, fov;
  } cases[] = {
      {1080, 2400, 0.9f, Widened(60, 0.8f)},  // 9 : 20, the main area needs a wider view
      {1080, 1920, 1.125f, 60},
      {1000, 2000, 1.0f, 60},  // exactly 1 : 2 is not narrower
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Screen::SetResolution(c.w, c.h);
    for (int onRig = 0; onRig < 2; ++onRig) {
      if (onRig)
        MakeHandleOnRig();
      else
        MakeHandleOnCamera();
      EXPECT_EQ(CameraViewportHandle::instance, handle);
      EXPECT_FLOAT_EQ(handle->scaleheight, c.scaleheight);
      EXPECT_NEAR(camera->fieldOfView(), c.fov, 1e-3f);
      // The original view is the one after the start-up fit, so a later reset returns to the
      // fitted angle, not to the 60 degrees set at first.
      EXPECT_FLOAT_EQ(handle->originalFieldOfView, camera->fieldOfView());
      EXPECT_TRUE(NearlyEqual(handle->originalPos, {1, 2, -10}));
      // Destroying the handle must clear instance; the next round then starts with no earlier
      // handle or camera around.
      world.DestroyImmediate(handle->gameObject());
      EXPECT_EQ(CameraViewportHandle::instance, nullptr);
    }
  }
}

TEST_F(CameraTest, ABannerAtTheBottomKeepsTheWholeViewAboveIt) {
  MakeHandleOnRig();
  Screen::SetBottomInset(192);  // a tenth of the screen
  EXPECT_FLOAT_EQ(camera->rect().y, 0.1f);
  EXPECT_FLOAT_EQ(camera->rect().height, 0.9f);
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 60);  // the same vertical view, in less height
  // The bottom edge of the view lands on pixel row 192, right at the top of the banner.
  Vector3 bottom = camera->ViewportToScreenPoint({0.5f, 0, 10});
  EXPECT_NEAR(bottom.y, 192, 0.5f);
  Screen::SetBottomInset(5000);  // never more than half the screen
  EXPECT_FLOAT_EQ(camera->rect().height, 0.5f);
  Screen::SetBottomInset(0);
  EXPECT_FLOAT_EQ(camera->rect().y, 0);
  EXPECT_FLOAT_EQ(camera->rect().height, 1);
  world.DestroyImmediate(handle->gameObject());
  Screen::SetBottomInset(96);  // a handle gone no longer listens
}

TEST_F(CameraTest, FitGivesTheViewOfEachModeAndCameraKind) {
  using M = CameraFit::Mode;
  // Fixed width divides by the aspect: 40 degrees across at 0.5 become about 72.1 upright, and
  // size 3 becomes 6. Dynamic keeps the vertical setting on a wide screen. On a narrow one it
  // widens: 900 / 2000 is 0.8 of the main area's aspect, so 50 degrees become about 60.5, and the
  // orthographic size rises from 5 to 3 / 0.5 = 6.
  struct Case {
    const char* name;
    bool ortho;
    M mode;
    int w, h;
    float expected;
  } cases[] = {
      {"perspective fixed height", false, M::FixedHeight, 900, 2000, 50},
      {"perspective fixed width", false, M::FixedWidth, 1000, 2000, Widened(40, 0.5f)},
      {"perspective dynamic, narrow", false, M::Dynamic, 900, 2000, Widened(50, 0.8f)},
      {"perspective dynamic, wide", false, M::Dynamic, 2000, 1000, 50},
      {"orthographic fixed height", true, M::FixedHeight, 900, 2000, 5},
      {"orthographic fixed width", true, M::FixedWidth, 1000, 2000, 3 / 0.5f},
      {"orthographic dynamic, narrow", true, M::Dynamic, 1000, 2000, 6},
      {"orthographic dynamic, wide", true, M::Dynamic, 2000, 1000, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen::SetResolution(c.w, c.h);
    MakeCamera();
    // The projection is chosen before activation, so that _cameraType already matches it when it
    // is checked below.
    camera->SetOrthographic(c.ortho);
    fit->_adjustMode = c.mode;
    fit->_verticalFOV = 50;
    fit->_horizontalFOV = 40;
    fit->_verticalSize = 5;
    fit->_horizontalSize = 3;
    cameraObj->SetActive(true);
    EXPECT_EQ(fit->_cameraType,
              c.ortho ? CameraFit::CameraType::Orthographic : CameraFit::CameraType::Perspective);
    fit->ChangeViewForCamera();
    if (c.ortho) {
      EXPECT_FLOAT_EQ(camera->orthographicSize(), c.expected);
      // The fit also remembers the value it applied, in the field that belongs to the projection
      // in use.
      EXPECT_FLOAT_EQ(fit->_cameraPrevSize, c.expected);
      EXPECT_FLOAT_EQ(camera->fieldOfView(), 60) << "the other projection is left alone";
    } else {
      EXPECT_NEAR(camera->fieldOfView(), c.expected, 1e-3f);
      EXPECT_FLOAT_EQ(fit->_cameraPrevFOV, camera->fieldOfView());
    }
    world.DestroyImmediate(cameraObj);
  }
}

TEST_F(CameraTest, SettingsWithoutAValidViewLeaveTheCameraAndSayWhy) {
  Screen::SetResolution(900, 2000);
  MakeCamera();
  // With no height the main area has no aspect to fit to. On this 900 x 2000 screen a valid area
  // would widen the view to about 71.6 degrees, so an unchanged 60 shows that the fit was given
  // up.
  fit->_mainAreaHeight = 0;
  cameraObj->SetActive(true);
  LogCapture log;
  fit->ChangeViewForCamera();
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 60);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "CameraFit on \"Main Camera\""));
}

TEST_F(CameraTest, ZoomGlidesToTheTargetAndNarrowsTheViewLinearlyInOneSecond) {
  MakeHandleOnCamera();
  // Only x and y of the target are used: the camera keeps z at -10, passes {3, 4, -10} halfway and
  // ends at {5, 6, -10}.
  handle->ZoomAndMove({5, 6, 0});
  world.RunFor(0.5);
  EXPECT_TRUE(NearlyEqual(cameraObj->transform()->position(), {3, 4, -10}, 0.02f));
  // The full zoom takes 37.5 percent off the angle, from 60 to 37.5 degrees; halfway it is 60 *
  // 0.8125 = 48.75.
  EXPECT_NEAR(camera->fieldOfView(), 60 * (1 - 0.375f / 2), 0.1f);
  world.RunFor(0.55);
  EXPECT_TRUE(NearlyEqual(cameraObj->transform()->position(), {5, 6, -10}));
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 37.5f);

  // The reset takes effect within the call, so no frame is run before checking.
  handle->ResetToOriginal();
  EXPECT_TRUE(NearlyEqual(cameraObj->transform()->position(), {1, 2, -10}));
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 60);
}

TEST_F(CameraTest, AResetMidZoomStopsTheWholeZoom) {
  for (bool onCamera : {true, false}) {
    SCOPED_TRACE(onCamera ? "handle on the camera" : "handle on a rig");
    if (onCamera)
      MakeHandleOnCamera();
    else
      MakeHandleOnRig();
    // The zoom moves the object that carries the handle, which is the camera itself in one round
    // and its parent in the other, while the angle changes on the camera in both.
    Transform* rig = handle->transform();
    handle->ZoomAndMove({5, 6, 0});
    world.RunFor(0.5);
    handle->ResetToOriginal();
    EXPECT_TRUE(NearlyEqual(rig->position(), {1, 2, -10}));
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 60);
    // 0.5 + 0.6 s goes beyond the second the zoom would have taken, so any part of it still
    // running would show.
    world.RunFor(0.6);
    // Neither the glide nor the view goes on: the next level is seen whole.
    EXPECT_TRUE(NearlyEqual(rig->position(), {1, 2, -10}));
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 60);
    // Removes the whole tree, camera included, before the next round builds its own.
    world.DestroyImmediate(rig->root()->gameObject());
  }
}

}  // namespace
}  // namespace tickle::test
