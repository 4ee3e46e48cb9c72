// ImageCapturing: the screenshot of a solved level. This least version logs the rectangle it was
// asked for; the capture to "shared img.png" and the share sheet come with the renderer.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tickle {

class ImageCapturing : public Component {
 public:
  void Capture(const Rect& rect);
  /// The rectangle (0, 0, screen width, screen height).
  void CaptureWholeScreen();
};

}  // namespace tickle
