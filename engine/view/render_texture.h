// RenderTexture: an off-screen target a camera can render into instead of the screen, or a
// picture the CPU fills (a video's frames). It carries its size and, when filled, RGBA pixels
// (top row first) with a version that moves on at each change; the renderer backend uploads a
// version once and draws its own copy after that.
#pragma once

#include <cstdint>
#include <vector>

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

  /// Takes `rgba` (width x height x 4 bytes) as the new picture and hands back the previous
  /// buffer in it, so a steady producer swaps two buffers and never copies or allocates. A
  /// buffer of the wrong size is refused (false, nothing changes). Main thread.
  bool SwapPixels(std::vector<uint8_t>& rgba) {
    if (rgba.size() != size_t(width_) * size_t(height_) * 4) return false;
    pixels_.swap(rgba);
    ++version_;
    return true;
  }
  /// Empty until the first SwapPixels.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  /// 0 while empty; moves on at every change.
  uint64_t version() const { return version_; }

 private:
  int width_;
  int height_;
  int depth_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 0;
};

}  // namespace tickle
