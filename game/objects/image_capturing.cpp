#include "game/objects/image_capturing.h"

#include "engine/core/log.h"
#include "engine/io/registry.h"
#include "engine/render/screen.h"

namespace tickle {

TICKLE_COMPONENT(ImageCapturing) {}

void ImageCapturing::Capture(const Rect& rect) {
  Log::Info("[capture] capture requested for " + std::to_string(int(rect.width)) + "x" +
            std::to_string(int(rect.height)));
}

void ImageCapturing::CaptureWholeScreen() {
  Capture(Rect(0, 0, float(Screen::width()), float(Screen::height())));
}

}  // namespace tickle
