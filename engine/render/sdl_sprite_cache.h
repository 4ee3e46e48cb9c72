// SdlSpriteCache: sprite pictures (SVG or PNG under the assets root) as textures of one
// SDL_Renderer. SVGs are rasterised at the size they are drawn, rounded up to half-octave
// buckets, so a steady frame finds every texture it needs and creates none. A software renderer
// copies a texture of the exact drawn size several times faster than it scales one, so there a
// size that stays put for a few frames also gets a texture of exactly that size.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace tickle {

class SdlSpriteCache {
 public:
  /// A texture ready to draw; `opaque` when every pixel has full alpha.
  struct Picture {
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    int width = 0, height = 0;
    /// For software targets: the picture cut in kTile x kTile squares, row by row from the top,
    /// each kEmptyTile, kOpaqueTile or kMixedTile, so a copy can skip empty squares and copy
    /// opaque ones without blending. Empty when not classified.
    std::vector<uint8_t> tiles;
    int tilesX = 0, tilesY = 0;
    /// The same pixels copied without blending, for the opaque tiles of a picture that also has
    /// see-through ones (a texture keeps one blend mode, since switching it costs a remap).
    SDL_Texture* opaqueTexture = nullptr;
  };
  static constexpr int kTile = 32;
  static constexpr uint8_t kEmptyTile = 0, kOpaqueTile = 1, kMixedTile = 2;

  /// Textures are created on `renderer`, which must outlive the cache. `settleFrames`: after how
  /// many consecutive frames at one pixel size a sprite gets a texture of exactly that size (0:
  /// at once, as an off-screen frame wants; negative: never, as a GPU scales for free).
  SdlSpriteCache(SDL_Renderer* renderer, int settleFrames);
  ~SdlSpriteCache();
  SdlSpriteCache(const SdlSpriteCache&) = delete;
  SdlSpriteCache& operator=(const SdlSpriteCache&) = delete;

  /// The picture of `path` ("Sprites/key", resolved as <root>/Sprites/key.svg, then .png) for a
  /// quad of about `pixelWidth` x `pixelHeight` pixels. Null when the sprite is missing or does
  /// not decode: one "[render]" warning per path, the first time.
  const Picture* Get(std::string_view path, float pixelWidth, float pixelHeight);
  /// The picture's own width and height (SVG view box or PNG pixels); false when missing.
  bool Size(std::string_view path, Vector2& size);

  /// Marks the end of a frame; textures not drawn for a while are released now and then.
  void EndFrame();
  /// Releases every texture (the next draws load them again).
  void Clear();

  /// Textures created since the cache was made (a steady frame adds none).
  int64_t textureCreations() const { return creations_; }
  size_t textureCount() const;

  /// The raster width an SVG drawn `neededWidth` pixels wide gets: the next half-octave step
  /// (16, 23, 32, 45, 64, ...), at least 16 and at most 4096.
  static int BucketWidth(float neededWidth);

 private:
  struct Raster {
    int width = 0;   // bucket or exact width; 0 for a PNG at its own size
    int height = 0;  // exact height; 0 for a bucket
    Picture picture;
    int64_t lastUse = 0;
  };
  // A pixel size seen in consecutive frames, on its way to an exact texture.
  struct Candidate {
    int width, height;
    int frames;
    int64_t lastFrame;
  };
  struct Source {
    bool missing = false;
    bool svg = false;
    std::string bytes;             // the SVG text, kept to rasterise other sizes
    SDL_Surface* image = nullptr;  // a PNG's pixels, kept to resample exact sizes
    Vector2 size;                  // own size
    std::vector<Raster> rasters;
    std::vector<Candidate> candidates;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  };

  Source& Load(std::string_view path);
  // A new surface of the picture `width` wide (aspect kept); null after a warning.
  SDL_Surface* Rasterise(std::string_view path, Source& source, int width);
  // A texture of exactly width x height, resampled from the picture.
  Picture MakeExact(std::string_view path, Source& source, int width, int height);
  Picture MakeTexture(SDL_Surface* surface);
  const Picture* Exact(std::string_view path, Source& source, float pixelWidth, float pixelHeight);
  void Drop(Source& source);

  SDL_Renderer* renderer_;
  std::unordered_map<std::string, Source, Hash, Equal> sources_;
  int64_t frame_ = 0;
  int64_t creations_ = 0;
  int maxTextureSize_ = 4096;
  int settleFrames_;
};

}  // namespace tickle
