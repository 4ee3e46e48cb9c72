// Camera mapping between world, viewport and screen, its matrices and the list behind main().
#include "engine/view/camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/view/screen.h"

namespace tickle {

namespace {
// Keeps the enabled cameras in one list shared by all worlds and converts points between world,
// screen and viewport space. OnEnable and OnDisable maintain the list, which main() searches in
// order. The conversions start from the camera's pose, its pixel rectangle and HalfExtentsAt, so a
// change to any of these moves points, rays and the projection matrix together. Viewport
// conversions go through screen points instead of repeating the projection.
std::vector<Camera*>& EnabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

// Divisions by a pixel size or a depth never produce infinities: a zero keeps its sign as a
// tiny value, so a point on the camera plane maps far off-screen instead of to NaN.
float SafeDiv(float num, float den) {
  if (std::fabs(den) < 1e-12f) den = den < 0 ? -1e-12f : 1e-12f;
  return num / den;
}

struct Pose {
  Vector3 position;
  Quaternion rotation;
};

Pose PoseOf(const Camera& cam) {
  // A camera without a game object gets a default pose instead of a null dereference.
  if (!cam.gameObject()) return {};
  const Transform* t = cam.gameObject()->transform();
  return {t->position(), t->rotation()};
}
}  // namespace

// The list holds raw pointers, so a camera destroyed while still listed must take itself out or
// main() would read freed memory.
Camera::~Camera() {
  if (listed_) {
    auto& v = EnabledCameras();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

Camera* Camera::main() {
  World* current = World::Current();
  for (Camera* c : EnabledCameras()) {
    // Without a current world this filter is off, and a camera of any world can match.
    if (current && &c->world() != current) continue;
    if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() {
  // This is the live list: enabling or disabling a camera while looping over it invalidates the
  // iterators, so copy it first.
  return EnabledCameras();
}

void Camera::OnEnable() {
  // The flag prevents duplicates. A camera that is disabled and enabled again moves to the end,
  // which can change the one main() finds first.
  if (!listed_) EnabledCameras().push_back(this);
  listed_ = true;
}

void Camera::OnDisable() {
  auto& v = EnabledCameras();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  listed_ = false;
}

void Camera::SetFieldOfView(float degrees) {
  // The upper limit keeps the half angle at 89.5 degrees, short of where the tangent blows up. NaN
  // and infinity become 60.
  fieldOfView_ = std::isfinite(degrees) ? Mathf::Clamp(degrees, 1e-5f, 179.0f) : 60.0f;
}

void Camera::SetAspect(float aspect) {
  // Written as a negated comparison so that NaN is rejected too.
  if (!(aspect > 0) || !std::isfinite(aspect)) {
    Log::Error("[render] Camera \"" + name() + "\": aspect " + std::to_string(aspect) +
               " is not positive; following the pixel rectangle");
    aspectOverride_ = 0;
    return;
  }
  aspectOverride_ = aspect;
}

float Camera::aspect() const {
  if (aspectOverride_ > 0) return aspectOverride_;
  Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

void Camera::SetRect(const Rect& r) {
  // Clamps the edges, not the size: x = -0.25 with width 1 becomes 0 to 0.75, not 0 to 1.
  float x0 = Mathf::Clamp01(r.x), y0 = Mathf::Clamp01(r.y);
  float x1 = Mathf::Clamp01(r.x + r.width), y1 = Mathf::Clamp01(r.y + r.height);
  rect_ = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Camera::pixelRect() const {
  float w = float(Screen::width()), h = float(Screen::height());
  // The reference is weak, so once the texture is gone the size falls back to the screen's.
  if (RenderTexture* t = targetTexture_.get()) {
    w = float(t->width());
    h = float(t->height());
  }
  return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

int Camera::pixelWidth() const {
  return int(std::lround(pixelRect().width));
}
int Camera::pixelHeight() const {
  return int(std::lround(pixelRect().height));
}

// Dividing by 360 halves the angle and converts it to radians: 60 degrees at d = 10 gives a half
// height of about 5.77. Orthographic views ignore d.
Vector2 Camera::HalfExtentsAt(float d) const {
  float halfHeight =
      orthographic_ ? orthographicSize_ : d * std::tan(fieldOfView_ * Mathf::PI / 360.0f);
  return {halfHeight * aspect(), halfHeight};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  Pose pose = PoseOf(*this);
  Vector3 q = Quaternion::Inverse(pose.rotation) * (world - pose.position);
  Rect r = pixelRect();
  // Perspective divides by depth: the half extents at unit distance scaled by q.z.
  Vector2 half = orthographic_ ? HalfExtentsAt(1) : HalfExtentsAt(1) * q.z;
  // The offset is a fraction of the half extent, remapped from -1..1 to the pixel rectangle. On a
  // full 1080-pixel-high view of orthographic size 5, q.y = 2.5 gives 0.75, or y = 810.
  return {r.x + r.width * (0.5f + 0.5f * SafeDiv(q.x, half.x)),
          r.y + r.height * (0.5f + 0.5f * SafeDiv(q.y, half.y)), q.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  Pose pose = PoseOf(*this);
  Rect r = pixelRect();
  float nx = 2 * SafeDiv(screen.x - r.x, r.width) - 1;
  float ny = 2 * SafeDiv(screen.y - r.y, r.height) - 1;
  Vector2 half = HalfExtentsAt(screen.z);
  return pose.position + pose.rotation * Vector3{nx * half.x, ny * half.y, screen.z};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  Pose pose = PoseOf(*this);
  Ray ray;
  ray.origin = ScreenToWorldPoint({screen.x, screen.y, near_});
  ray.direction = orthographic_ ? pose.rotation * Vector3::Forward()
                                : (ray.origin - pose.position).Normalized();
  // With near_ at 0 the origin is the camera position and the difference has no length, so the
  // forward axis stands in.
  if (ray.direction.SqrMagnitude() == 0) ray.direction = pose.rotation * Vector3::Forward();
  return ray;
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  Rect r = pixelRect();
  return {SafeDiv(s.x - r.x, r.width), SafeDiv(s.y - r.y, r.height), s.z};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  return ScreenToViewportPoint(WorldToScreenPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  return ScreenToWorldPoint(ViewportToScreenPoint(viewport));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  return ScreenPointToRay(ViewportToScreenPoint(viewport));
}

Matrix4x4 Camera::projectionMatrix() const {
  Matrix4x4 p;
  float depth = far_ - near_;
  if (std::fabs(depth) < 1e-12f) depth = 1e-12f;
  Vector2 half = HalfExtentsAt(1);
  // Elements are indexed column first, so m[3][2] is the depth offset and m[2][3] copies -z into w
  // for the perspective divide.
  p.m[0][0] = SafeDiv(1, half.x);
  p.m[1][1] = SafeDiv(1, half.y);
  if (orthographic_) {
    p.m[2][2] = -2 / depth;
    p.m[3][2] = -(far_ + near_) / depth;
  } else {
    p.m[2][2] = -(far_ + near_) / depth;
    p.m[3][2] = -2 * far_ * near_ / depth;
    p.m[2][3] = -1;
    p.m[3][3] = 0;
  }
  return p;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  Pose pose = PoseOf(*this);
  Matrix4x4 flip;
  flip.m[2][2] = -1;
  // The flip is applied last, after the point is in camera space: something 5 units ahead, at z =
  // 5, ends up at z = -5.
  return flip * Matrix4x4::TRS(pose.position, pose.rotation, Vector3::One()).Inverse();
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
  return worldToCameraMatrix().Inverse();
}

}  // namespace tickle
