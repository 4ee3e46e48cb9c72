/*
 * Fits a camera to the screen's aspect from a configured area, angle or size. FindCamera picks the
 * camera and records its projection kind once; ChangeViewForCamera takes the aspect from the pixel
 * size, asks FitFieldOfView or FitOrthographicSize for a value by that kind, and applies it only
 * if it is usable. Awake just finds the camera, so the view changes when ChangeViewForCamera is
 * called.
 */
#include "game/level/camera_fit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/io/registry.h"
#include "engine/view/camera.h"
#include "game/objects/object_path.h"

namespace tickle {

TICKLE_ENUM(CameraFit::Mode, {{"FixedHeight", CameraFit::Mode::FixedHeight},
                              {"FixedWidth", CameraFit::Mode::FixedWidth},
                              {"Dynamic", CameraFit::Mode::Dynamic}});

TICKLE_COMPONENT(CameraFit) {
  r.Field("_adjustMode", &CameraFit::_adjustMode);
  r.Field("_mainAreaWidth", &CameraFit::_mainAreaWidth);
  r.Field("_mainAreaHeight", &CameraFit::_mainAreaHeight);
  r.Field("_verticalFOV", &CameraFit::_verticalFOV);
  r.Field("_horizontalFOV", &CameraFit::_horizontalFOV);
  r.Field("_verticalSize", &CameraFit::_verticalSize);
  r.Field("_horizontalSize", &CameraFit::_horizontalSize);
  r.Field("_aspectCamera", &CameraFit::_aspectCamera);
}

namespace {

// Angles go through single precision with the factor pi/180, so the fitted view is the same
// number on every platform.
float HalfTan(float degrees) {
  return std::tan(degrees * Mathf::Deg2Rad / 2);
}
float FromHalfTan(float t) {
  return 2 * std::atan(t) * Mathf::Rad2Deg;
}

}  // namespace

void CameraFit::Awake() {
  FindCamera();
}

Camera* CameraFit::FindCamera() {
  Camera* camera = _aspectCamera ? _aspectCamera.get() : gameObject()->GetComponent<Camera>();
  // Runs once: a later change of the camera's projection is not noticed.
  if (camera && !found_) {
    // The handle on the rig may fit the camera before the camera's own object has woken up.
    found_ = true;
    _aspectCamera = camera;
    _cameraType = camera->orthographic() ? CameraType::Orthographic : CameraType::Perspective;
    _cameraPrevFOV = camera->fieldOfView();
    _cameraPrevSize = camera->orthographicSize();
  }
  return camera;
}

float CameraFit::FitFieldOfView(float a) const {
  switch (_adjustMode) {
    case Mode::FixedHeight:
      return _verticalFOV;
    case Mode::FixedWidth:
      // Divides the half width by the aspect to get the half height: 60 degrees across at aspect
      // 0.5 gives about 98 degrees vertically.
      return FromHalfTan(HalfTan(_horizontalFOV) / a);
    case Mode::Dynamic: {
      // r is below 1 only on screens narrower than the main area. For an area of 1080 x 1920
      // (0.5625) and a screen of 0.45, r is 0.8, and 60 degrees widen to about 71.6; wider screens
      // keep _verticalFOV.
      const float r = std::min(1.0f, a / (_mainAreaWidth / _mainAreaHeight));
      return FromHalfTan(HalfTan(_verticalFOV) / r);
    }
  }
  return _verticalFOV;
}

float CameraFit::FitOrthographicSize(float a) const {
  switch (_adjustMode) {
    case Mode::FixedHeight:
      return _verticalSize;
    case Mode::FixedWidth:
      return _horizontalSize / a;
    case Mode::Dynamic:
      // The larger size wins, so both extents fit: with sizes 5 and 3, aspect 0.5 gives 6 and
      // aspect 0.75 gives 5.
      return std::max(_verticalSize, _horizontalSize / a);
  }
  return _verticalSize;
}

void CameraFit::ChangeViewForCamera() {
  Camera* camera = FindCamera();
  const std::string where = "[game] CameraFit on \"" + ObjectPath(gameObject()) + "\": ";
  if (!camera) {
    Log::Error(where + "no camera to fit (_aspectCamera is not set and the object has none)");
    return;
  }
  const int h = camera->pixelHeight();
  const float a = h > 0 ? float(camera->pixelWidth()) / float(h) : 0.0f;
  if (_cameraType == CameraType::Perspective) {
    const float fov = FitFieldOfView(a);
    if (!(fov > 0 && fov < 180)) {
      Log::Error(where + "the settings give no valid field of view; the camera is left as it is");
      return;
    }
    camera->SetFieldOfView(fov);
    _cameraPrevFOV = fov;
  } else {
    const float size = FitOrthographicSize(a);
    // An aspect of 0 makes the division infinite, hence the isfinite test; the negated comparison
    // also catches NaN.
    if (!(size > 0) || !std::isfinite(size)) {
      Log::Error(where +
                 "the settings give no valid orthographic size; the camera is left as it is");
      return;
    }
    camera->SetOrthographicSize(size);
    _cameraPrevSize = size;
  }
}

}  // namespace tickle
