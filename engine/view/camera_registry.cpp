// The camera's serialized fields for templates.
#include "engine/io/registry.h"
#include "engine/view/camera.h"

namespace tickle {

// Ties template keys directly to the camera's private members, not to its setters; the viewport
// rectangle, aspect override and target texture have no key here.
TICKLE_COMPONENT(Camera) {
  r.Field("orthographic", &Camera::orthographic_);
  r.Field("fieldOfView", &Camera::fieldOfView_);
  r.Field("orthographicSize", &Camera::orthographicSize_);
  r.Field("nearClipPlane", &Camera::near_);
  r.Field("farClipPlane", &Camera::far_);
  r.Field("depth", &Camera::depth_);
  r.Field("backgroundColor", &Camera::backgroundColor_);
  r.Field("cullingMask", &Camera::cullingMask_);
}

}  // namespace tickle
