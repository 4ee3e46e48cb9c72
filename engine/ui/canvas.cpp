// Placement of a root canvas for its render mode, and following screen and camera changes.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/view/camera.h"
#include "engine/view/screen.h"
#include "engine/ui/rect_transform.h"

namespace tickle {

namespace {
// One list shared by all worlds. As a function-local static it is built on first use, whatever the
// order of static initialization.
std::vector<Canvas*>& EnabledCanvases() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

void Unlist(Canvas* c) {
  auto& v = EnabledCanvases();
  // Keeps the order of the remaining canvases and does nothing when c is absent, so OnDisable can
  // call it without testing listed_.
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
}
}  // namespace

// The screen callback captures this and the list holds a raw pointer, so both must be gone before
// the object is.
Canvas::~Canvas() {
  Listen(false);
  if (listed_) Unlist(this);
}

const std::vector<Canvas*>& Canvas::activeCanvases() {
  return EnabledCanvases();
}

void Canvas::SetRenderMode(RenderMode mode) {
  renderMode_ = mode;
  Refresh();
}

void Canvas::SetWorldCamera(Camera* camera) {
  worldCamera_ = camera;
  Refresh();
}

void Canvas::SetPlaneDistance(float d) {
  planeDistance_ = d;
  Refresh();
}

void Canvas::SetScaleFactor(float factor) {
  // Written as a negated comparison so that NaN is refused too; isfinite catches infinity.
  // PlaceRoot divides by this factor.
  if (!(factor > 0) || !std::isfinite(factor)) {
    Log::Error("[ui] Canvas \"" + name() + "\": scale factor " + std::to_string(factor) +
               " is not positive; keeping " + std::to_string(scaleFactor_));
    return;
  }
  if (factor == scaleFactor_) return;
  scaleFactor_ = factor;
  Refresh();
}

bool Canvas::isRootCanvas() const {
  if (!gameObject()) return true;
  for (GameObject* g = gameObject()->parent(); g; g = g->parent())
    if (g->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  if (!gameObject()) return root;
  // Does not stop at the first canvas found: each one higher up replaces root, so the last is the
  // outermost. With A above B above C, a call on C goes through B and ends at A.
  for (GameObject* g = gameObject()->parent(); g; g = g->parent())
    if (Canvas* c = g->GetComponent<Canvas>()) root = c;
  return root;
}

Camera* Canvas::eventCamera() const {
  switch (renderMode_) {
    case RenderMode::ScreenSpaceOverlay:
      return nullptr;
    case RenderMode::ScreenSpaceCamera:
      return worldCamera_.get();
    case RenderMode::WorldSpace:
      // Only world space falls back to the main camera; a screen-space camera canvas without a
      // camera returns null.
      return worldCamera_ ? worldCamera_.get() : Camera::main();
  }
  return nullptr;
}

bool Canvas::isOverlay() const {
  return renderMode_ == RenderMode::ScreenSpaceOverlay ||
         (renderMode_ == RenderMode::ScreenSpaceCamera && !worldCamera_);
}

Vector2 Canvas::pixelSize() const {
  if (renderMode_ == RenderMode::ScreenSpaceCamera) {
    if (Camera* cam = worldCamera_.get()) {
      Rect r = cam->pixelRect();
      return {r.width, r.height};
    }
  }
  return {float(Screen::width()), float(Screen::height())};
}

RectTransform* Canvas::rectTransform() const {
  return gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
}

void Canvas::Awake() {
  if (gameObject() && !rectTransform()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  if (!listed_) EnabledCanvases().push_back(this);
  listed_ = true;
  Listen(true);
  Refresh();
}

void Canvas::OnDisable() {
  Listen(false);
  Unlist(this);
  listed_ = false;
}

void Canvas::OnDestroy() {
  Listen(false);
  // Releases the rect from canvas control, since it can outlive this component.
  if (RectTransform* rt = rectTransform()) rt->canvasDriven_ = false;
}

void Canvas::Listen(bool on) {
  // A zero screenListener_ means not listening. Testing it makes repeated calls harmless and keeps
  // at most one listener per canvas.
  if (on && !screenListener_) {
    screenListener_ = Screen::AddListener([this] { Refresh(); });
  } else if (!on && screenListener_) {
    Screen::RemoveListener(screenListener_);
    screenListener_ = 0;
  }
}

void Canvas::LateUpdate() {
  if (renderMode_ != RenderMode::ScreenSpaceCamera || !worldCamera_ || !isRootCanvas()) return;
  RectTransform* rt = rectTransform();
  if (!rt) return;
  // The placement follows the camera every frame, but the layout below is redone only when the
  // size differs, for example after the camera's pixel rectangle changed.
  Vector2 before = rt->sizeDelta_;
  PlaceRoot();
  if (!(rt->sizeDelta_ == before)) rt->Refresh();
}

void Canvas::Refresh() {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  // A nested canvas skips placement and only lays out its rect. For a root, placement comes first
  // because the layout below depends on the new size.
  if (isRootCanvas()) PlaceRoot();
  rt->Refresh();
}

// Overlay: canvas units are screen pixels over the scale factor, so the root rect is the screen
// divided by the factor and scaled back up by it. Camera: the same rect, scaled so that its
// height exactly spans the camera's view at planeDistance.
void Canvas::PlaceRoot() {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  if (renderMode_ == RenderMode::WorldSpace) {
    rt->canvasDriven_ = false;
    return;
  }
  rt->canvasDriven_ = true;
  Vector2 pixels = pixelSize();
  // Writes the rect's fields directly, which starts no layout; callers run rt->Refresh()
  // afterwards when it is needed.
  rt->anchorMin_ = rt->anchorMax_ = Vector2::Zero();
  rt->pivot_ = {0.5f, 0.5f};
  // For a 1920 x 1080 screen and a factor of 2 the rect is 960 x 540 units, centred at (960, 540)
  // and scaled by 2, so it covers the screen exactly.
  rt->sizeDelta_ = pixels / scaleFactor_;

  Transform* t = gameObject()->transform();
  Vector3 position{pixels.x * 0.5f, pixels.y * 0.5f, 0};
  Quaternion rotation = Quaternion::Identity();
  float scale = scaleFactor_;
  if (Camera* cam = isOverlay() ? nullptr : worldCamera_.get()) {
    const Transform* ct = cam->gameObject()->transform();
    rotation = ct->rotation();
    position = ct->position() + rotation * Vector3{0, 0, planeDistance_};
    // The view's height at the plane. PI / 360 halves the field of view and turns degrees into
    // radians: 60 degrees at distance 100 gives 2 * 100 * tan(30 degrees), about 115.5.
    float worldHeight = cam->orthographic()
                            ? 2 * cam->orthographicSize()
                            : 2 * planeDistance_ * std::tan(cam->fieldOfView() * Mathf::PI / 360);
    // The factor cancels the division in sizeDelta_, so the world height stays the same for any
    // factor. With 1080 pixels and a height of 115.5 the scale is about 0.107 at factor 1. A
    // height of zero pixels gets scale 1 instead of a division by zero.
    scale = pixels.y > 0 ? worldHeight / pixels.y * scaleFactor_ : 1.0f;
  }
  // Unchanged values are not written, so the per-frame call from LateUpdate leaves the transform
  // alone while the camera stands still.
  if (!(t->position() == position)) t->SetPosition(position);
  if (!(t->rotation() == rotation)) t->SetRotation(rotation);
  Vector3 s{scale, scale, scale};
  if (!(t->localScale() == s)) t->SetLocalScale(s);
}

}  // namespace tickle
