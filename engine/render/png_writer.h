// PNG encoding of RGB images: 8 bits a channel, no alpha, no interlacing (zlib deflate).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/render/screen_capture.h"

namespace tickle {

/// The PNG file bytes of `image`; empty for an image with no pixels (PNG has no empty images).
std::vector<uint8_t> EncodePng(const RgbImage& image);
/// Encodes `image` and writes it to `file`, replacing it. False after one "[render]" error line
/// naming the file when the image is empty or the file cannot be written.
bool WritePng(const RgbImage& image, const std::filesystem::path& file);

}  // namespace tickle
