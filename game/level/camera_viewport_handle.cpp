#include "game/level/camera_viewport_handle.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/io/registry.h"
#include "engine/view/camera.h"
#include "engine/view/screen.h"
#include "engine/tween/dotween.h"
#include "engine/tween/shortcuts.h"
#include "game/level/camera_fit.h"

namespace tickle {

TICKLE_COMPONENT(CameraViewportHandle) {
  r.Field("mainCamera", &CameraViewportHandle::mainCamera);
  r.Field("_cameraFit", &CameraViewportHandle::_cameraFit);
}

void CameraViewportHandle::Awake() {
  instance = this;
  if (!mainCamera) mainCamera = gameObject()->GetComponentInChildren<Camera>(true);
  scaleheight = float(Screen::width()) / float(Screen::height()) * 2;
  if (scaleheight < 1) {
    if (CameraFit* fit = _cameraFit.get()) fit->ChangeViewForCamera();
  }
  if (Camera* camera = mainCamera.get()) originalFieldOfView = camera->fieldOfView();
  originalPos = transform()->position();
  FitAboveBottomInset();
  Ref<CameraViewportHandle> self(this);
  screenListener_ = Screen::AddListener([self] {
    if (CameraViewportHandle* h = self.get()) h->FitAboveBottomInset();
  });
}

void CameraViewportHandle::OnDestroy() {
  Screen::RemoveListener(screenListener_);
  if (instance == this) instance = nullptr;
}

void CameraViewportHandle::FitAboveBottomInset() {
  Camera* camera = mainCamera.get();
  if (!camera) return;
  // At most half the screen: a taller strip would leave the game no room at all.
  const float covered = std::clamp(float(Screen::bottomInset()) / float(Screen::height()), 0.0f, 0.5f);
  const Rect& r = camera->rect();
  if (r.y == covered && r.height == 1 - covered) return;
  camera->SetRect(Rect(0, covered, 1, 1 - covered));
}

void CameraViewportHandle::ZoomAndMove(Vector3 target) {
  DOMove(transform(), {target.x, target.y, kZoomZ}, kZoomSeconds).SetEase(Ease::Linear);
  Camera* camera = mainCamera.get();
  if (!camera) return;
  Ref<Camera> cam(camera);
  // Targeted at the camera itself, as a field-of-view shortcut is: killing the camera's
  // transform tweens leaves it running.
  DOTween::To([cam] { return cam ? cam->fieldOfView() : 0.0f; },
              [cam](float v) {
                if (Camera* c = cam.get()) c->SetFieldOfView(v);
              },
              originalFieldOfView * kZoomFieldOfView, kZoomSeconds)
      .SetEase(Ease::Linear)
      .SetTarget(camera);
}

void CameraViewportHandle::ResetToOriginal() {
  // A zoom still under way stops here: its glide and its field of view.
  Camera* camera = mainCamera.get();
  DOKill(transform());
  if (camera) {
    DOKill(camera->transform());
    DOKill(camera);
  }
  transform()->SetPosition(originalPos);
  if (camera) camera->SetFieldOfView(originalFieldOfView);
}

}  // namespace tickle
