// ImageCapturing: the screenshot of a level for the share sheet. A capture renders the capture
// camera into an off-screen target the size of the screen, cuts a rectangle out of it, writes it
// to "shared img.png" in the app's temporary cache directory and opens the share sheet with it
// (only when the picture was written).
#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/view/render_texture.h"
#include "engine/render/screen_capture.h"

namespace tickle {

class Camera;

class ImageCapturing : public Component {
 public:
  static constexpr const char* kSharedFileName = "shared img.png";
  /// Rectangles narrower or lower than this many pixels are not captured.
  static constexpr float kMinimumSize = 64;
  static constexpr const char* kShareSubject = "Get for free now!";
  static constexpr const char* kShareText = "Velandro would be proud of you!";
  static constexpr const char* kShareTitle = "TickleTheOgre";

  /// The camera that renders the level for the capture (author-set). While unset, the main
  /// camera is used.
  Ref<Camera> captureCamera;
  /// The pixel copy of the capture being encoded; null between captures.
  std::unique_ptr<RgbImage> cachedTexture;
  /// Off-screen target of the screen's size when the component was created (later screen
  /// changes do not resize it); reused by every capture.
  std::unique_ptr<RenderTexture> renderTexture;

  void Awake() override;

  /// Starts a capture of `rect` (screen pixels: lower-left corner, width, height) as a routine
  /// hosted on this component; it runs at the end of this frame, after rendering. Sizes are
  /// rounded down to whole pixels.
  void TakeLevelScreenshot(Rect rect);
  void Capture(const Rect& rect) { TakeLevelScreenshot(rect); }
  /// The rectangle (0, 0, screen width, screen height).
  void CaptureWholeScreen();

  /// Where captures are written: the temporary cache directory joined with kSharedFileName;
  /// empty when the app has no cache directory (no capture is then written or shared).
  static std::filesystem::path SharedFilePath();

 private:
  Routine IETakeScreenshot(Rect rect);
};

}  // namespace tickle
