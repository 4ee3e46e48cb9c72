// The screen-size scale rule and its hand-off to the canvas.
#include "engine/ui/canvas_scaler.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/view/screen.h"
#include "engine/ui/canvas.h"

namespace tickle {

// Works out a scale factor from the canvas's pixel size and hands it to the root canvas on the
// same object. An accepted setter value is stored and followed by Refresh, which the screen
// listener calls too, so the canvas follows both property and Screen changes. The listener
// captures this, so it must not outlive the component: OnDisable removes it, and the destructor
// does so again for an object destroyed while still listening. ScaleForScreen holds the arithmetic
// and uses no member state.
CanvasScaler::~CanvasScaler() {
  Listen(false);
}

float CanvasScaler::ScaleForScreen(Vector2 screen, Vector2 reference, ScreenMatchMode mode,
                                   float match) {
  // The negated test also catches NaN, which fails every comparison, and keeps zero out of the
  // divisions and logarithms below.
  if (!(screen.x > 0 && screen.y > 0 && reference.x > 0 && reference.y > 0)) return 1.0f;
  float rx = screen.x / reference.x, ry = screen.y / reference.y;
  switch (mode) {
    // A 2160x1920 screen against a 1080x1920 reference has ratios 2 and 1: match 0 gives 2, match
    // 1 gives 1 and match 0.5 gives 2^0.5, about 1.41.
    case ScreenMatchMode::MatchWidthOrHeight:
      // Blending logarithms keeps 2x on one axis and 0.5x on the other at 1 for match 0.5.
      return std::pow(2.0f, Mathf::Lerp(std::log2(rx), std::log2(ry), match));
    case ScreenMatchMode::Expand:
      return std::min(rx, ry);
    case ScreenMatchMode::Shrink:
      return std::max(rx, ry);
  }
  return 1.0f;
}

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
  uiScaleMode_ = mode;
  Refresh();
}

void CanvasScaler::SetScaleFactor(float factor) {
  // Infinity is greater than 0, so it needs the second test.
  if (!(factor > 0) || !std::isfinite(factor)) {
    Log::Error("[ui] CanvasScaler \"" + name() + "\": scale factor " + std::to_string(factor) +
               " is not positive; keeping " + std::to_string(scaleFactor_));
    return;
  }
  scaleFactor_ = factor;
  Refresh();
}

void CanvasScaler::SetReferenceResolution(Vector2 r) {
  if (!(r.x > 0 && r.y > 0)) {
    Log::Error("[ui] CanvasScaler \"" + name() + "\": reference resolution " + std::to_string(r.x) +
               "x" + std::to_string(r.y) + " is not positive; keeping " +
               std::to_string(referenceResolution_.x) + "x" +
               std::to_string(referenceResolution_.y));
    return;
  }
  referenceResolution_ = r;
  Refresh();
}

void CanvasScaler::SetScreenMatchMode(ScreenMatchMode mode) {
  screenMatchMode_ = mode;
  Refresh();
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
  matchWidthOrHeight_ = Mathf::Clamp01(match);
  Refresh();
}

void CanvasScaler::Refresh() {
  if (!gameObject() || !isActiveAndEnabled()) return;
  Canvas* canvas = gameObject()->GetComponent<Canvas>();
  if (!canvas || !canvas->isRootCanvas()) return;
  float factor = scaleFactor_;
  if (uiScaleMode_ == ScaleMode::ScaleWithScreenSize) {
    // There is no return here because ScaleForScreen already answers 1 for such a reference.
    if (!(referenceResolution_.x > 0 && referenceResolution_.y > 0)) {
      Log::Error("[ui] CanvasScaler \"" + name() + "\": reference resolution is not positive; " +
                 "using scale factor 1");
    }
    factor = ScaleForScreen(canvas->pixelSize(), referenceResolution_, screenMatchMode_,
                            matchWidthOrHeight_);
  }
  canvas->SetScaleFactor(factor);
}

void CanvasScaler::OnEnable() {
  Listen(true);
  Refresh();
}

void CanvasScaler::OnDisable() {
  Listen(false);
}

void CanvasScaler::Listen(bool on) {
  // A handle of 0 means not listening, so repeated calls neither add a second listener nor remove
  // one twice.
  if (on && !screenListener_) {
    screenListener_ = Screen::AddListener([this] { Refresh(); });
  } else if (!on && screenListener_) {
    Screen::RemoveListener(screenListener_);
    screenListener_ = 0;
  }
}

}  // namespace tickle
