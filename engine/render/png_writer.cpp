// A minimal PNG writer: signature, IHDR, one IDAT of filter-0 rows, IEND. Screenshots are flat
// enough that per-row filter choice would buy little, and zlib does the compression work.
#include "engine/render/png_writer.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/core/log.h"

namespace tickle {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  PutU32(out, uint32_t(size));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  // The CRC covers the chunk type and data, not the length.
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + start, uInt(out.size() - start));
  PutU32(out, uint32_t(crc));
}

}  // namespace

std::vector<uint8_t> EncodePng(const RgbImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != size_t(image.width) * size_t(image.height) * 3)
    return {};
  const size_t rowBytes = size_t(image.width) * 3;
  std::vector<uint8_t> raw;
  raw.reserve((rowBytes + 1) * size_t(image.height));
  for (int row = 0; row < image.height; ++row) {
    raw.push_back(0);  // filter type None
    const uint8_t* src = image.pixels.data() + rowBytes * size_t(row);
    raw.insert(raw.end(), src, src + rowBytes);
  }
  // The fastest level: a capture happens inside one frame, and the default level costs up to
  // twice the time while saving little on a busy picture (bench/objects).
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_SPEED) != Z_OK)
    return {};
  packed.resize(packedSize);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  PutU32(header, uint32_t(image.width));
  PutU32(header, uint32_t(image.height));
  // 8 bits a channel, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  PutChunk(out, "IHDR", header.data(), header.size());
  PutChunk(out, "IDAT", packed.data(), packed.size());
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

bool WritePng(const RgbImage& image, const std::filesystem::path& file) {
  std::vector<uint8_t> bytes = EncodePng(image);
  if (bytes.empty()) {
    Log::Error("[render] cannot write PNG \"" + file.string() + "\": the image is empty (" +
               std::to_string(image.width) + "x" + std::to_string(image.height) + ")");
    return false;
  }
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing writes what is still buffered: a full disk often shows only here.
  if (out) out.close();
  if (!out) {
    Log::Error("[render] cannot write PNG \"" + file.string() + "\"" +
               (errno ? std::string(": ") + std::strerror(errno) : std::string()));
    return false;
  }
  return true;
}

}  // namespace tickle
