// The capture routine. It waits for the end of the frame so the picture shows the frame the
// player saw, renders one extra frame of the capture camera and reads it back once.
#include "game/objects/image_capturing.h"

#include <cmath>

#include "engine/io/registry.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/share_sheet.h"
#include "engine/view/camera.h"
#include "engine/render/png_writer.h"
#include "engine/view/screen.h"

namespace tickle {

TICKLE_COMPONENT(ImageCapturing) {
  r.Field("captureCamera", &ImageCapturing::captureCamera);
}

namespace {
// The depth-bits value the off-screen target is created with.
constexpr int kRenderTextureDepth = 300;
}  // namespace

void ImageCapturing::Awake() {
  renderTexture =
      std::make_unique<RenderTexture>(Screen::width(), Screen::height(), kRenderTextureDepth);
}

void ImageCapturing::TakeLevelScreenshot(Rect rect) {
  StartRoutine(IETakeScreenshot(rect));
}

void ImageCapturing::CaptureWholeScreen() {
  TakeLevelScreenshot(Rect(0, 0, float(Screen::width()), float(Screen::height())));
}

std::filesystem::path ImageCapturing::SharedFilePath() {
  std::filesystem::path cache = AppPaths::TemporaryCachePath();
  return cache.empty() ? cache : cache / kSharedFileName;
}

Routine ImageCapturing::IETakeScreenshot(Rect rect) {
  co_await WaitForEndOfFrame();
  if (rect.width < kMinimumSize || rect.height < kMinimumSize) co_return;

  Camera* camera = captureCamera.get();
  if (!camera) camera = Camera::main();
  RenderTexture* target = renderTexture.get();
  if (!target) co_return;  // a public field: someone may have dropped it
  if (camera) camera->SetTargetTexture(target);
  ScreenCapture::SetActiveTarget(target);
  if (camera) ScreenCapture::Render(*camera, *target);

  cachedTexture.reset();
  cachedTexture = std::make_unique<RgbImage>(
      ScreenCapture::ReadPixels(int(std::floor(rect.x)), int(std::floor(rect.y)),
                                int(std::floor(rect.width)), int(std::floor(rect.height))));
  // Only the picture written just now is shared: after a failed write (its one error line is
  // logged) the file is missing or an older picture, and the sheet stays closed.
  const bool written =
      AppPaths::CreateTemporaryCachePath() && WritePng(*cachedTexture, SharedFilePath());
  cachedTexture.reset();

  if (written) {
    ShareSheet sheet;
    sheet.AddFile(SharedFilePath().string());
    sheet.SetSubject(kShareSubject);
    sheet.SetText(kShareText);
    sheet.SetTitle(kShareTitle);
    sheet.Show();
  }

  ScreenCapture::SetActiveTarget(nullptr);
  if (camera) camera->SetTargetTexture(nullptr);
}

}  // namespace tickle
