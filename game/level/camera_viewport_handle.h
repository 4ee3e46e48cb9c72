// CameraViewportHandle: the camera rig of the play scene. This least version remembers the
// rig's pose at creation and puts it back on ResetToOriginal; zoom and follow come later.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tickle {

class CameraViewportHandle : public Component {
 public:
  static inline CameraViewportHandle* instance = nullptr;

  void Awake() override;
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void ResetToOriginal();

 private:
  Vector3 originalPosition_;
  Quaternion originalRotation_;
};

}  // namespace tickle
