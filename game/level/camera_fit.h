// CameraFit: fits a camera's view to the screen's shape so that a main area stays visible, by
// changing the vertical field of view (perspective) or the half-height (orthographic).
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace tickle {

class Camera;

class CameraFit : public Component {
 public:
  /// FixedHeight keeps the vertical view, FixedWidth the horizontal one; Dynamic keeps the
  /// vertical view on screens wider than the main area and widens it on narrower ones.
  enum class Mode : int32_t { FixedHeight = 0, FixedWidth = 1, Dynamic = 2 };
  enum class CameraType : int32_t { Orthographic = 0, Perspective = 1 };

  // Scene settings.
  Mode _adjustMode = Mode::Dynamic;
  /// Shape of the area that must stay visible (width : height, any unit).
  float _mainAreaWidth = 9;
  float _mainAreaHeight = 16;
  /// Degrees, perspective cameras.
  float _verticalFOV = 60;
  float _horizontalFOV = 36;
  /// Half-height and half-width in world units, orthographic cameras.
  float _verticalSize = 5;
  float _horizontalSize = 2.8125f;
  /// The camera it fits; when empty, the camera on its own object.
  Ref<Camera> _aspectCamera;

  // Recorded when the component is created and on each fit.
  CameraType _cameraType = CameraType::Perspective;
  float _cameraPrevFOV = 0;
  float _cameraPrevSize = 0;

  void Awake() override;
  /// Applies the fit for the camera's current pixel size (a = pixel width / pixel height) and
  /// records the applied value. Without a camera, or when the settings give no valid view (a
  /// main area of zero, angles outside (0, 180)), it logs one error line and changes nothing.
  void ChangeViewForCamera();

  /// The vertical field of view in degrees the fit gives for aspect `a` (width / height).
  float FitFieldOfView(float a) const;
  /// The orthographic half-height the fit gives for aspect `a`.
  float FitOrthographicSize(float a) const;

 private:
  /// Finds the camera (once) and records its kind and settings.
  Camera* FindCamera();
  bool found_ = false;
};

}  // namespace tickle
