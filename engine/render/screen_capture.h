// ScreenCapture: rendering a camera into an off-screen target and reading pixels back, the way
// a screenshot needs it. A drawing backend plugs in through ScreenCaptureBackend; without one the
// null backend "renders" a camera as its background colour, so headless runs and tests capture
// images of the right size. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace tickle {

class Camera;
class RenderTexture;

/// An RGB image, 3 bytes a pixel, rows stored top row first (as image files store them).
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 3

  RgbImage() = default;
  /// A width x height image filled with `fill` (alpha ignored); sizes below 0 count as 0.
  RgbImage(int width, int height, const Color& fill = Color::Black());
  const uint8_t* At(int x, int row) const { return &pixels[(size_t(row) * width + x) * 3]; }
  uint8_t* At(int x, int row) { return &pixels[(size_t(row) * width + x) * 3]; }
};

/// What a drawing backend provides for captures.
class ScreenCaptureBackend {
 public:
  virtual ~ScreenCaptureBackend() = default;
  /// Draws what `camera` sees once into `target`'s pixels (the camera's own target is already
  /// set to `target` by the caller).
  virtual void Render(Camera& camera, RenderTexture& target) = 0;
  /// Reads the pixel rectangle (x, y: lower-left corner; origin at the bottom-left of the
  /// source) of `source`, or of the screen when `source` is null. Pixels outside the source read
  /// as black. The result is exactly width x height.
  virtual RgbImage ReadPixels(const RenderTexture* source, int x, int y, int width, int height) = 0;
};

class ScreenCapture {
 public:
  /// Plugs a backend in (not owned; it must outlive its use). Null goes back to the null backend.
  static void SetBackend(ScreenCaptureBackend* backend);
  static ScreenCaptureBackend& backend();

  /// The render target pixel reads come from; null is the screen. Held weakly: a destroyed
  /// texture reads as null.
  static RenderTexture* activeTarget();
  static void SetActiveTarget(RenderTexture* target);

  /// Renders `camera` once into `target` through the backend.
  static void Render(Camera& camera, RenderTexture& target);
  /// Reads a rectangle of the active target (see ScreenCaptureBackend::ReadPixels); sizes below 0
  /// count as 0.
  static RgbImage ReadPixels(int x, int y, int width, int height);
};

}  // namespace tickle
