// Camera: projects the world onto the screen (perspective or orthographic) and maps between
// world, viewport and screen points. Left-handed world: the camera looks along its local +z with
// local +y up. Screen points are pixels with the origin at the bottom-left; viewport points run
// 0..1 over the camera's pixel rectangle. The camera's Transform is assumed unscaled.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/io/registered.h"
#include "engine/view/render_texture.h"

namespace tickle {

class Camera : public Component {
 public:
  ~Camera() override;

  /// The first enabled, active camera tagged "MainCamera" in the current world, or null.
  static Camera* main();
  /// Enabled, active cameras of every world, in the order they were enabled.
  static const std::vector<Camera*>& allCameras();

  // ---- Projection ----
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool on) { orthographic_ = on; }
  /// Vertical field of view in degrees (perspective), kept within (0, 180).
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees);
  /// Half of the view height in world units (orthographic).
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float halfHeight) { orthographicSize_ = halfHeight; }
  /// Width over height: pixelWidth / pixelHeight unless set with SetAspect.
  float aspect() const;
  void SetAspect(float aspect);
  /// Back to following the pixel rectangle.
  void ResetAspect() { aspectOverride_ = 0; }
  /// Distances in world units along the view direction.
  float nearClipPlane() const { return near_; }
  float farClipPlane() const { return far_; }
  void SetNearClipPlane(float d) { near_ = d; }
  void SetFarClipPlane(float d) { far_ = d; }

  // ---- Where it draws ----
  /// Normalized viewport rectangle on the target (default 0,0,1,1), clamped into 0..1.
  const Rect& rect() const { return rect_; }
  void SetRect(const Rect& r);
  /// The viewport rectangle in pixels of the target (the screen, or the target texture).
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  /// Render into this texture instead of the screen (null: the screen). Held weakly.
  RenderTexture* targetTexture() const { return targetTexture_.get(); }
  void SetTargetTexture(RenderTexture* texture) { targetTexture_ = texture; }
  /// Cameras with lower depth draw first.
  float depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }
  const Color& backgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(const Color& c) { backgroundColor_ = c; }
  /// Bit i set: objects on layer i are drawn. All layers by default.
  int cullingMask() const { return cullingMask_; }
  void SetCullingMask(int mask) { cullingMask_ = mask; }

  // ---- Point mapping ----
  /// Screen pixels (x, y) plus z = distance in front of the camera along its forward axis
  /// (negative: behind; x and y then come out mirrored).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  /// The inverse: z of the input is the distance along the forward axis (z = 0 gives the
  /// camera position for every x, y).
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  /// Ray from the near plane through the screen point; the input's z is ignored.
  Ray ScreenPointToRay(const Vector3& screen) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;

  // ---- Matrices (clip space as in OpenGL: camera space looks down -z) ----
  Matrix4x4 projectionMatrix() const;
  /// World to camera space: the inverse camera pose with z flipped.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;

  void OnEnable() override;
  void OnDisable() override;
  const char* TypeName() const override { return "Camera"; }

 private:
  TICKLE_REGISTERED(Camera);
  // Half extents of the view at distance d in front of the camera (x = half width).
  Vector2 HalfExtentsAt(float d) const;

  bool orthographic_ = false;
  float fieldOfView_ = 60.0f;
  float orthographicSize_ = 5.0f;
  float aspectOverride_ = 0;  // 0: follow the pixel rectangle
  float near_ = 0.3f;
  float far_ = 1000.0f;
  Rect rect_{0, 0, 1, 1};
  float depth_ = 0;
  Color backgroundColor_{0.19215687f, 0.3019608f, 0.4745098f, 0};
  int cullingMask_ = -1;
  Ref<RenderTexture> targetTexture_;
  bool listed_ = false;
};

}  // namespace tickle
