// RenderTexture: an off-screen target a camera can render into instead of the screen. It only
// carries its size here; the renderer backend attaches the pixels.
#pragma once

#include "engine/core/object.h"

namespace tickle {

class RenderTexture : public Object {
 public:
  /// Size in pixels; values below 1 are raised to 1.
  RenderTexture(int width, int height, int depthBits = 24)
      : width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height), depth_(depthBits) {}
  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depth_; }

 private:
  int width_;
  int height_;
  int depth_;
};

}  // namespace tickle
