// Canvas: the root of a UI tree and how it meets the screen. A root canvas places its own
// RectTransform: as the screen in pixels (overlay), as a plane filling a camera's view
// (screen-space camera), or not at all (world space). Its size follows Screen changes.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/io/registered.h"
#include "engine/view/camera.h"

namespace tickle {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
 public:
  ~Canvas() override;

  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode);
  /// The camera of a screen-space camera or world-space canvas. Held weakly.
  Camera* worldCamera() const { return worldCamera_.get(); }
  void SetWorldCamera(Camera* camera);
  /// World distance in front of worldCamera at which a screen-space camera canvas sits.
  float planeDistance() const { return planeDistance_; }
  void SetPlaneDistance(float d);
  /// Canvases with a higher order draw, and catch rays, above lower ones.
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  /// Screen pixels per canvas unit (set by a CanvasScaler, else 1). Non-positive values are
  /// refused with an error line.
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float factor);

  /// Whether no ancestor carries a Canvas.
  bool isRootCanvas() const;
  /// The outermost canvas this one belongs to (itself if it is a root).
  Canvas* rootCanvas() const;
  /// The camera to convert screen points with: null for an overlay canvas and for a
  /// screen-space camera canvas without a camera (it then draws as an overlay).
  Camera* eventCamera() const;
  /// Whether the canvas draws as an overlay (mode overlay, or camera mode without a camera).
  bool isOverlay() const;
  /// Size in pixels of what the canvas covers: the screen, or its camera's pixel rectangle.
  Vector2 pixelSize() const;
  RectTransform* rectTransform() const;

  /// Enabled canvases on active objects of every world, in the order they were enabled.
  static const std::vector<Canvas*>& activeCanvases();

  /// Re-places a root canvas's rectangle for the current screen and lays out everything under it.
  void Refresh();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  /// Keeps a screen-space camera canvas in front of its (possibly moving) camera.
  void LateUpdate() override;
  void OnDestroy() override;
  const char* TypeName() const override { return "Canvas"; }

 private:
  TICKLE_REGISTERED(Canvas);
  void PlaceRoot();
  void Listen(bool on);

  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera_;
  float planeDistance_ = 100.0f;
  int sortingOrder_ = 0;
  float scaleFactor_ = 1.0f;
  int screenListener_ = 0;
  bool listed_ = false;
};

}  // namespace tickle
