#include "game/level/camera_viewport_handle.h"

#include "engine/core/transform.h"
#include "engine/io/registry.h"

namespace tickle {

TICKLE_COMPONENT(CameraViewportHandle) {}

void CameraViewportHandle::Awake() {
  instance = this;
  originalPosition_ = transform()->localPosition();
  originalRotation_ = transform()->localRotation();
}

void CameraViewportHandle::ResetToOriginal() {
  transform()->SetLocalPosition(originalPosition_);
  transform()->SetLocalRotation(originalRotation_);
}

}  // namespace tickle
