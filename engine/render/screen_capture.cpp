// Screen capture plumbing and the null backend, which stands in for drawing by filling a target
// with the background colour of the camera last rendered into it.
#include "engine/render/screen_capture.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/object.h"
#include "engine/view/camera.h"
#include "engine/view/render_texture.h"
#include "engine/view/screen.h"

namespace tickle {

namespace {

uint8_t ToByte(float channel) {
  return uint8_t(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

class NullCaptureBackend : public ScreenCaptureBackend {
 public:
  void Render(Camera& camera, RenderTexture& target) override {
    fills_[target.InstanceId()] = camera.backgroundColor();
  }

  RgbImage ReadPixels(const RenderTexture* source, int x, int y, int width, int height) override {
    int sourceWidth, sourceHeight;
    Color fill = Color::Black();
    if (source) {
      sourceWidth = source->width();
      sourceHeight = source->height();
      if (auto it = fills_.find(source->InstanceId()); it != fills_.end()) fill = it->second;
    } else {
      // Without drawing, the screen shows what the main camera clears it to.
      sourceWidth = Screen::width();
      sourceHeight = Screen::height();
      if (Camera* main = Camera::main()) fill = main->backgroundColor();
    }
    RgbImage image(width, height);
    const uint8_t rgb[3] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b)};
    for (int row = 0; row < height; ++row) {
      int sy = y + (height - 1 - row);  // rows are stored top first
      if (sy < 0 || sy >= sourceHeight) continue;
      for (int col = 0; col < width; ++col) {
        int sx = x + col;
        if (sx < 0 || sx >= sourceWidth) continue;
        std::copy(rgb, rgb + 3, image.At(col, row));
      }
    }
    return image;
  }

 private:
  // Keyed by instance id, which is never reused, so a destroyed texture's entry cannot be
  // mistaken for a new one's; the few stale entries cost nothing worth sweeping.
  std::unordered_map<uint64_t, Color> fills_;
};

struct CaptureState {
  NullCaptureBackend nullBackend;
  ScreenCaptureBackend* backend = nullptr;
  Ref<RenderTexture> active;
};

CaptureState& state() {
  static CaptureState s;
  return s;
}

}  // namespace

RgbImage::RgbImage(int w, int h, const Color& fill)
    : width(std::max(w, 0)), height(std::max(h, 0)) {
  pixels.resize(size_t(width) * size_t(height) * 3);
  const uint8_t rgb[3] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b)};
  for (size_t i = 0; i < pixels.size(); i += 3) std::copy(rgb, rgb + 3, &pixels[i]);
}

void ScreenCapture::SetBackend(ScreenCaptureBackend* backend) {
  state().backend = backend;
}

ScreenCaptureBackend& ScreenCapture::backend() {
  CaptureState& s = state();
  return s.backend ? *s.backend : s.nullBackend;
}

RenderTexture* ScreenCapture::activeTarget() {
  return state().active.get();
}

void ScreenCapture::SetActiveTarget(RenderTexture* target) {
  state().active = target;
}

void ScreenCapture::Render(Camera& camera, RenderTexture& target) {
  backend().Render(camera, target);
}

RgbImage ScreenCapture::ReadPixels(int x, int y, int width, int height) {
  return backend().ReadPixels(activeTarget(), x, y, std::max(width, 0), std::max(height, 0));
}

}  // namespace tickle
