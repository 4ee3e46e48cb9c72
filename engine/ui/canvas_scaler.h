// CanvasScaler: sets the scale factor of the canvas on its object from the screen size, so a
// layout authored for a reference resolution fits other screens. Follows Screen changes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/io/registered.h"

namespace tickle {

class Canvas;

class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode uiScaleMode() const { return uiScaleMode_; }
  void SetUiScaleMode(ScaleMode mode);
  /// The factor used in ConstantPixelSize mode.
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float factor);
  /// The resolution the layout was authored for, in pixels.
  Vector2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vector2 r);
  ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
  void SetScreenMatchMode(ScreenMatchMode mode);
  /// 0 matches the width, 1 the height, in between blends on a log scale (clamped into 0..1).
  float matchWidthOrHeight() const { return matchWidthOrHeight_; }
  void SetMatchWidthOrHeight(float match);

  /// The scale for a screen: MatchWidthOrHeight is 2^lerp(log2(sw/rw), log2(sh/rh), match);
  /// Expand takes the smaller ratio, Shrink the larger. A reference or screen size that is not
  /// positive gives 1.
  static float ScaleForScreen(Vector2 screen, Vector2 reference, ScreenMatchMode mode, float match);

  /// Computes the factor for the canvas's current pixel size and hands it to the canvas.
  void Refresh();

  void OnEnable() override;
  void OnDisable() override;
  const char* TypeName() const override { return "CanvasScaler"; }
  ~CanvasScaler() override;

 private:
  TICKLE_REGISTERED(CanvasScaler);
  void Listen(bool on);

  ScaleMode uiScaleMode_ = ScaleMode::ScaleWithScreenSize;
  float scaleFactor_ = 1.0f;
  Vector2 referenceResolution_{1080, 1920};
  ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight_ = 0.0f;
  int screenListener_ = 0;
};

}  // namespace tickle
