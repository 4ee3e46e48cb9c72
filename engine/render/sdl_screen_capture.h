// SdlScreenCapture: the drawing backend of screen captures — a camera rendered into an off-screen
// software target of the texture's size, and the screen read as a fresh off-screen frame of the
// current world. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/screen_capture.h"

namespace tickle {

class RenderTexture;
class SdlRenderBackend;
class World;

class SdlScreenCapture : public ScreenCaptureBackend {
 public:
  SdlScreenCapture();
  ~SdlScreenCapture() override;

  /// Plugs one process-wide instance into ScreenCapture (idempotent).
  static void Install();

  void Render(Camera& camera, RenderTexture& target) override;
  RgbImage ReadPixels(const RenderTexture* source, int x, int y, int width, int height) override;

 private:
  struct Target {
    Ref<RenderTexture> texture;
    std::unique_ptr<SdlRenderBackend> pixels;
  };
  // The off-screen target for `width` x `height` kept under `key`, remade when the size changed.
  SdlRenderBackend* TargetFor(uint64_t key, RenderTexture* texture, int width, int height);
  void DrawWorld(World& world, Camera* camera, SdlRenderBackend& target);

  std::unordered_map<uint64_t, Target> targets_;
};

/// The pixels of `rect` (screen pixels, origin bottom-left) of the current world as it would show
/// now, drawn off-screen at the Screen size; exactly the rectangle's whole-pixel size, black
/// outside the screen. Needs no Install().
RgbImage CaptureScreen(const Rect& rect);

}  // namespace tickle
