// Captures drawn by the SDL backend: each render texture gets an off-screen target of its own,
// kept (with its sprite cache) for the next capture into the same texture.
#include "engine/render/sdl_screen_capture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/world.h"
#include "engine/view/camera.h"
#include "engine/render/render_system.h"
#include "engine/view/render_texture.h"
#include "engine/view/screen.h"
#include "engine/render/sdl_render_backend.h"

namespace tickle {

namespace {
// The key of the screen's target: instance ids are never 0.
constexpr uint64_t kScreenKey = 0;
}  // namespace

SdlScreenCapture::SdlScreenCapture() = default;
SdlScreenCapture::~SdlScreenCapture() = default;

namespace {
SdlScreenCapture& Instance() {
  static SdlScreenCapture instance;
  return instance;
}
}  // namespace

void SdlScreenCapture::Install() {
  ScreenCapture::SetBackend(&Instance());
}

RgbImage CaptureScreen(const Rect& rect) {
  const int x = int(std::floor(rect.x)), y = int(std::floor(rect.y));
  return Instance().ReadPixels(nullptr, x, y, int(std::floor(rect.x + rect.width)) - x,
                               int(std::floor(rect.y + rect.height)) - y);
}

SdlRenderBackend* SdlScreenCapture::TargetFor(uint64_t key, RenderTexture* texture, int width,
                                              int height) {
  // Targets of textures that are gone are dropped on the way.
  std::erase_if(targets_, [](const auto& entry) {
    return entry.first != kScreenKey && !entry.second.texture;
  });
  Target& t = targets_[key];
  t.texture = texture;
  if (!t.pixels || t.pixels->width() != width || t.pixels->height() != height)
    t.pixels = SdlRenderBackend::CreateOffscreen(width, height);
  return t.pixels.get();
}

void SdlScreenCapture::DrawWorld(World& world, Camera* camera, SdlRenderBackend& target) {
  // The world's own render system when it has one (a window's); a passing one otherwise, so
  // headless worlds gain no per-frame drawing.
  std::unique_ptr<RenderSystem> passing;
  RenderSystem* system = world.GetSystem<RenderSystem>();
  if (!system) {
    passing = std::make_unique<RenderSystem>(world);
    system = passing.get();
  }
  Camera* previous = system->camera();
  system->SetCamera(camera);
  system->DrawFrame(target);
  system->SetCamera(previous);
}

void SdlScreenCapture::Render(Camera& camera, RenderTexture& target) {
  if (SdlRenderBackend* pixels =
          TargetFor(target.InstanceId(), &target, target.width(), target.height())) {
    Camera* drawn = &camera;
    DrawWorld(camera.world(), drawn, *pixels);
  }
}

RgbImage SdlScreenCapture::ReadPixels(const RenderTexture* source, int x, int y, int width,
                                      int height) {
  RgbImage image(width, height);
  SdlRenderBackend* pixels = nullptr;
  if (source) {
    auto it = targets_.find(source->InstanceId());
    if (it == targets_.end()) return image;  // never rendered into: black
    pixels = it->second.pixels.get();
  } else {
    // The screen is what the current world shows now: draw it afresh.
    World* world = World::Current();
    if (!world) return image;
    pixels = TargetFor(kScreenKey, nullptr, Screen::width(), Screen::height());
    if (pixels) DrawWorld(*world, nullptr, *pixels);
  }
  if (!pixels) return image;
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  if (!pixels->ReadPixels(Rect(float(x), float(y), float(width), float(height)), rgb, w, h))
    return image;
  // Copy the part inside the source into place; the rest stays black.
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int col = x0 - x;
  const int topRow = (y + height) - (y0 + h);  // rows above the read part, top row first
  for (int r = 0; r < h; ++r)
    std::memcpy(image.At(col, topRow + r), &rgb[size_t(r) * w * 3], size_t(w) * 3);
  return image;
}

}  // namespace tickle
