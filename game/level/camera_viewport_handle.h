// CameraViewportHandle: the camera rig of the play scene. It fits the view to very tall screens
// once at start-up, zooms in on a point when a popup opens and snaps back when a level loads.
// While something outside the game covers the bottom of the screen (an ad banner), the camera
// draws only above it, with the same vertical view, so the whole board stays in sight.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/view/camera.h"

namespace tickle {

class Camera;
class CameraFit;

class CameraViewportHandle : public Component {
 public:
  static inline CameraViewportHandle* instance = nullptr;
  static constexpr float kZoomSeconds = 1.0f;
  /// World z of the rig while zoomed in.
  static constexpr float kZoomZ = -10.0f;
  /// The zoomed field of view as a share of the original one.
  static constexpr float kZoomFieldOfView = 0.625f;

  // Scene settings.
  /// The game camera; when empty, the first camera on this object or below it.
  Ref<Camera> mainCamera;
  Ref<CameraFit> _cameraFit;

  // Measured when the component is created.
  /// (screen width / screen height) x 2: below 1 on screens narrower than 1 : 2.
  float scaleheight = 0;
  /// Degrees, after the start-up fit.
  float originalFieldOfView = 0;
  /// This object's world position.
  Vector3 originalPos;

  void Awake() override;
  void OnDestroy() override;

  /// Glides this object to (target.x, target.y, kZoomZ) and narrows the field of view to
  /// kZoomFieldOfView x the original, both linearly over kZoomSeconds.
  void ZoomAndMove(Vector3 target);
  /// Stops a zoom still under way and puts the position and field of view back at once.
  void ResetToOriginal();

  Camera* MainCamera() const { return mainCamera.get(); }

 private:
  /// The main camera's viewport leaves out the screen's bottom inset.
  void FitAboveBottomInset();
  int screenListener_ = 0;
};

}  // namespace tickle
