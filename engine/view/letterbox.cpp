// The letterbox fit, in whole-number arithmetic so that the limits themselves are exact.
#include "engine/view/letterbox.h"

#include <algorithm>

namespace tickle {

namespace {
// a * b / c rounded to the nearest whole number (halves up), at least 1.
int Scaled(int64_t a, int64_t b, int64_t c) {
  return int(std::max<int64_t>(1, (2 * a * b + c) / (2 * c)));
}
}  // namespace

Viewport FitAspect(int width, int height, const AspectRange& range) {
  if (width < 1 || height < 1) return {};
  const int64_t w = width, h = height;
  Viewport v{0, 0, width, height};
  if (w * range.wideHeight > h * range.wideWidth) {
    v.width = std::min(width, Scaled(h, range.wideWidth, range.wideHeight));
  } else if (w * range.narrowHeight < h * range.narrowWidth) {
    v.height = std::min(height, Scaled(w, range.narrowHeight, range.narrowWidth));
  }
  v.x = (width - v.width) / 2;
  v.top = (height - v.height) / 2;
  return v;
}

}  // namespace tickle
