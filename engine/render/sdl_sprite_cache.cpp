// Loading sprite files, rasterising SVGs per size bucket and keeping the textures.
#include "engine/render/sdl_sprite_cache.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/io/resources.h"

namespace tickle {

namespace {

// Frames a texture may go undrawn before it is released, and how often that is checked.
constexpr int64_t kIdleFrames = 600;
// A texture is released at the first check that finds it idle for more than 600 frames. One last
// drawn in frame 10 has been idle for 590 at frame 600 and stays; at frame 720 it goes.
constexpr int64_t kSweepEvery = 120;

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The number after `name="` in the first tag, or 0.
float AttributeNumber(std::string_view tag, std::string_view name) {
  size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    // The name must start a word, so the `width` inside `stroke-width="2"` is passed over and the
    // search goes on behind it.
    bool wordStart = at == 0 || tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t';
    size_t eq = at + name.size();
    if (wordStart && eq + 1 < tag.size() && tag[eq] == '=' &&
        (tag[eq + 1] == '"' || tag[eq + 1] == '\'')) {
      // strtof needs a terminated string, which a view does not give, and stops at the first
      // character that is no part of a number: `24px"` reads as 24.
      std::string value(tag.substr(eq + 2, 32));
      return std::strtof(value.c_str(), nullptr);
    }
    at = eq;
  }
  return 0;
}

// The picture's own size from the root element: the view box, else width and height.
Vector2 SvgSize(std::string_view text) {
  size_t open = text.find("<svg");
  if (open == std::string_view::npos) return {};
  size_t close = text.find('>', open);
  // A tag that never closes becomes an empty view, so both lookups below find nothing and the size
  // comes back as zero.
  std::string_view tag = text.substr(open, close == std::string_view::npos ? 0 : close - open);
  if (size_t vb = tag.find("viewBox"); vb != std::string_view::npos) {
    size_t q = tag.find_first_of("\"'", vb);
    if (q != std::string_view::npos) {
      std::string values(tag.substr(q + 1, 64));
      // The four numbers may be separated by commas or blanks; with commas turned into blanks one
      // stream reads both. `0,0,64,32` gives {64, 32}, and the closing quote ends the last number.
      for (char& c : values)
        if (c == ',') c = ' ';
      std::istringstream in(values);
      float x = 0, y = 0, w = 0, h = 0;
      if (in >> x >> y >> w >> h && w > 0 && h > 0) return {w, h};
    }
  }
  float w = AttributeNumber(tag, "width"), h = AttributeNumber(tag, "height");
  if (w > 0 && h > 0) return {w, h};
  return {};
}

bool ReadFile(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return bool(in) || in.eof();
}

}  // namespace

SdlSpriteCache::SdlSpriteCache(SDL_Renderer* renderer, int settleFrames)
    : renderer_(renderer), settleFrames_(settleFrames) {
  // The limit keeps its default of 4096 when there is no renderer, the query fails or the reported
  // width is 0. A reported 16384 is still cut to 4096, while 2048 lowers the limit to 2048.
  SDL_RendererInfo info;
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0)
    maxTextureSize_ = std::min(4096, std::min(info.max_texture_width, info.max_texture_height));
}

SdlSpriteCache::~SdlSpriteCache() {
  Clear();
}

// The small subtraction keeps rounding noise in log2 from pushing an exact step up to the next
// one. A need of 64 gives k = 12 and stays 64; 100 gives k = ceil(13.29) = 14, hence 128.
int SdlSpriteCache::BucketWidth(float neededWidth) {
  float w = std::clamp(neededWidth, 16.0f, 4096.0f);
  // Two steps per octave: 2^(k/2) for the smallest k that reaches w.
  int k = int(std::ceil(2.0 * std::log2(double(w)) - 1e-6));
  return std::clamp(int(std::lround(std::exp2(k * 0.5))), 16, 4096);
}

// Counts rasters, so a picture with a second, unblended texture counts once here but twice in
// creations_.
size_t SdlSpriteCache::textureCount() const {
  size_t n = 0;
  for (auto& [path, source] : sources_) n += source.rasters.size();
  return n;
}

// The entry is stored before the file is looked for, so a failure is remembered in `missing` and
// later calls neither touch the disk nor warn again. The returned reference stays good while other
// paths are added, since unordered_map does not move its elements.
SdlSpriteCache::Source& SdlSpriteCache::Load(std::string_view path) {
  if (auto it = sources_.find(path); it != sources_.end()) return it->second;
  Source& source = sources_[std::string(path)];
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path file;
  if (EndsWith(path, ".svg") || EndsWith(path, ".png")) {
    file = Resources::FilePath(path, "");
  } else {
    // The SVG is tried first, so it wins when both files exist.
    for (const char* ext : {".svg", ".png"}) {
      fs::path f = Resources::FilePath(path, ext);
      if (fs::is_regular_file(f, ec)) {
        file = f;
        break;
      }
    }
  }
  if (file.empty() || !fs::is_regular_file(file, ec)) {
    source.missing = true;
    Log::Warning("[render] sprite \"" + std::string(path) + "\": no file " +
                 Resources::DisplayPath(Resources::FilePath(path, ".svg")) +
                 " or .png; drawing a placeholder");
    return source;
  }
  const std::string display = Resources::DisplayPath(file);
  source.svg = file.extension() == ".svg";
  if (source.svg) {
    if (!ReadFile(file, source.bytes)) {
      source.missing = true;
      Log::Warning("[render] sprite " + display + ": cannot be read; drawing a placeholder");
      return source;
    }
    // An SVG gets only its text and size here; its first raster waits for Get, which knows the
    // drawn size.
    source.size = SvgSize(source.bytes);
    if (source.size.x <= 0 || source.size.y <= 0) {
      source.missing = true;
      Log::Warning("[render] sprite " + display +
                   ": no view box or width and height on <svg>; drawing a placeholder");
    }
    return source;
  }
  SDL_Surface* surface = IMG_Load(file.string().c_str());
  if (!surface) {
    source.missing = true;
    Log::Warning("[render] sprite " + display + ": " + IMG_GetError() + "; drawing a placeholder");
    return source;
  }
  source.size = {float(surface->w), float(surface->h)};
  Picture picture = MakeTexture(surface);
  // Exact sizes are resampled from these pixels, so they are kept only when such sizes can be
  // asked for. From then on the source owns the surface, and Drop or Clear frees it.
  if (settleFrames_ >= 0)
    source.image = surface;
  else
    SDL_FreeSurface(surface);
  if (!picture.texture) {
    source.missing = true;
    Log::Warning("[render] sprite " + display + ": no texture (" + SDL_GetError() +
                 "); drawing a placeholder");
    return source;
  }
  // Width and height 0 mark the own-size texture, which Get looks up and EndFrame spares.
  source.rasters.push_back({0, 0, picture, frame_});
  return source;
}

// Uploads a surface and classifies its alpha in one pass over the pixels. The caller still owns
// `surface`; on failure the result has a null texture.
SdlSpriteCache::Picture SdlSpriteCache::MakeTexture(SDL_Surface* surface) {
  Picture picture;
  SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? surface
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return picture;
  picture.width = argb->w;
  picture.height = argb->h;
  // Fully opaque pictures can be copied without blending, the common cost of a backdrop; on a
  // software target the same holds per tile, and empty tiles (the inside of a frame, the air
  // around a character) need no copy at all.
  const bool classify = settleFrames_ >= 0;
  if (classify) {
    // Rounds up so that a partial tile at the right or bottom edge counts: 33 pixels need (33 +
    // 31) / 32 = 2 tiles.
    picture.tilesX = (argb->w + kTile - 1) / kTile;
    picture.tilesY = (argb->h + kTile - 1) / kTile;
    picture.tiles.assign(size_t(picture.tilesX) * size_t(picture.tilesY), kEmptyTile);
  }
  std::vector<uint8_t> seen(classify ? picture.tiles.size() * 2 : 0, 0);  // any opaque, any clear
  picture.opaque = true;
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      // In ARGB8888 the alpha is the top byte of the 32-bit value, whatever the byte order of the
      // machine.
      const uint32_t a = row[x] >> 24;
      if (a != 0xFF) picture.opaque = false;
      // Without tiles only the `opaque` flag matters, so the scan ends at the first pixel below
      // full alpha.
      if (!classify) {
        if (!picture.opaque) break;
        continue;
      }
      const size_t t = size_t(y / kTile) * size_t(picture.tilesX) + size_t(x / kTile);
      if (a != 0) picture.tiles[t] = kMixedTile;  // provisional: something to draw
      seen[t * 2] |= a == 0xFF;
      seen[t * 2 + 1] |= a != 0xFF;
    }
    if (!classify && !picture.opaque) break;
  }
  SDL_UnlockSurface(argb);
  // A tile that has something to draw and no pixel below full alpha is promoted from mixed to
  // opaque.
  for (size_t t = 0; t < picture.tiles.size(); ++t)
    if (picture.tiles[t] != kEmptyTile && !seen[t * 2 + 1]) picture.tiles[t] = kOpaqueTile;
  picture.texture = SDL_CreateTextureFromSurface(renderer_, argb);
  const bool someOpaque =
      std::find(picture.tiles.begin(), picture.tiles.end(), kOpaqueTile) != picture.tiles.end();
  // The twin is needed only when opaque tiles sit beside others. If creating it fails,
  // opaqueTexture stays null and the picture still has its blended texture.
  if (picture.texture && someOpaque && !picture.opaque) {
    picture.opaqueTexture = SDL_CreateTextureFromSurface(renderer_, argb);
    if (picture.opaqueTexture) {
      ++creations_;
      SDL_SetTextureBlendMode(picture.opaqueTexture, SDL_BLENDMODE_NONE);
    }
  }
  if (argb != surface) SDL_FreeSurface(argb);
  if (picture.texture) {
    ++creations_;
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
  }
  return picture;
}

// The caller frees the returned surface. A failure drops the whole source, including textures of
// other sizes, so callers must look at `missing` again before using it.
SDL_Surface* SdlSpriteCache::Rasterise(std::string_view path, Source& source, int width) {
  // The stream reads straight from `bytes` without a copy, so it must be closed before that string
  // changes.
  SDL_RWops* rw = SDL_RWFromConstMem(source.bytes.data(), int(source.bytes.size()));
  SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, width, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!surface) {
    Drop(source);
    Log::Warning("[render] sprite \"" + std::string(path) + "\": the SVG does not rasterise (" +
                 IMG_GetError() + "); drawing a placeholder");
  }
  return surface;
}

SdlSpriteCache::Picture SdlSpriteCache::MakeExact(std::string_view path, Source& source, int width,
                                                  int height) {
  // An SVG yields a fresh surface that is freed at the end, whereas a PNG lends source.image,
  // which must survive for the next size.
  SDL_Surface* picture = source.svg ? Rasterise(path, source, width) : source.image;
  if (!picture) return {};
  Picture result;
  if (picture->w == width && picture->h == height) {
    result = MakeTexture(picture);
  } else if (SDL_Surface* exact =
                 SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
    // The raster keeps the picture's aspect; stretch it (once) onto the drawn size.
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    // With blending off the scaled copy carries the alpha over as it is; blending would mix the
    // pixels with the empty target. A 100 x 50 SVG drawn at 200 x 101 is rasterised at 200 x 100
    // and stretched by one row here.
    SDL_BlitScaled(picture, nullptr, exact, nullptr);
    result = MakeTexture(exact);
    SDL_FreeSurface(exact);
  }
  if (source.svg) SDL_FreeSurface(picture);
  return result;
}

// Finds or makes the texture of exactly the rounded size; null tells Get to fall back to a bucket
// or the PNG's own size. With settleFrames_ 3, a new size asked for in frames 10, 11 and 12 counts
// 1, 2, 3 and gets its texture in frame 12.
const SdlSpriteCache::Picture* SdlSpriteCache::Exact(std::string_view path, Source& source,
                                                     float pixelWidth, float pixelHeight) {
  const int w = int(std::lround(std::fabs(pixelWidth)));
  const int h = int(std::lround(std::fabs(pixelHeight)));
  if (w < 1 || h < 1 || w > maxTextureSize_ || h > maxTextureSize_) return nullptr;
  for (Raster& r : source.rasters) {
    if (r.width == w && r.height == h) {
      r.lastUse = frame_;
      return &r.picture;
    }
  }
  if (settleFrames_ > 0) {
    auto it = std::find_if(source.candidates.begin(), source.candidates.end(),
                           [&](const Candidate& c) { return c.width == w && c.height == h; });
    if (it == source.candidates.end()) {
      source.candidates.push_back({w, h, 1, frame_});
      return nullptr;
    }
    // Several draws at one size within a frame count once, and a skipped frame starts the count
    // again at 1.
    if (it->lastFrame != frame_) {
      it->frames = it->lastFrame == frame_ - 1 ? it->frames + 1 : 1;
      it->lastFrame = frame_;
    }
    if (it->frames < settleFrames_) return nullptr;
    source.candidates.erase(it);
  }
  Picture picture = MakeExact(path, source, w, h);
  if (!picture.texture) return nullptr;
  source.rasters.push_back({w, h, picture, frame_});
  // The pointer leads into the `rasters` vector, so a later push_back or sweep can invalidate it;
  // use it before asking for another size of the same sprite.
  return &source.rasters.back().picture;
}

// Tries the exact size first where that is enabled, then the own-size texture of a PNG or the
// bucket of an SVG. Each hit stamps lastUse, which is what keeps a texture from being swept.
const SdlSpriteCache::Picture* SdlSpriteCache::Get(std::string_view path, float pixelWidth,
                                                   float pixelHeight) {
  auto it = sources_.find(path);
  Source& source = it != sources_.end() ? it->second : Load(path);
  if (source.missing) return nullptr;
  if (settleFrames_ >= 0) {
    if (const Picture* exact = Exact(path, source, pixelWidth, pixelHeight)) return exact;
    // Exact may have failed to rasterise and dropped the source, which leaves nothing to fall back
    // on.
    if (source.missing) return nullptr;
  }
  if (!source.svg) {
    for (Raster& r : source.rasters) {
      if (r.width == 0) {
        r.lastUse = frame_;
        return &r.picture;
      }
    }
    return nullptr;
  }
  // Wide enough that neither axis is stretched up from the raster.
  float aspect = source.size.x / source.size.y;
  // An SVG of 100 x 200 has aspect 0.5; for a 60 x 200 quad the height asks for 200 * 0.5 = 100,
  // more than the width's 60, so bucket 128 gives a raster of 128 x 256.
  float needed = std::max(std::fabs(pixelWidth), std::fabs(pixelHeight) * aspect);
  int bucket = std::min(BucketWidth(needed), maxTextureSize_);
  if (source.size.y > source.size.x) {
    // Keep the raster's height within the texture limit too.
    int tallest = int(maxTextureSize_ * aspect);
    // With a limit of 4096 and aspect 0.5 the width stops at 2048, where the height is 4096.
    bucket = std::min(bucket, std::max(16, tallest));
  }
  // Height 0 tells a bucket from an exact raster that happens to have the same width.
  for (Raster& r : source.rasters) {
    if (r.width == bucket && r.height == 0) {
      r.lastUse = frame_;
      return &r.picture;
    }
  }
  SDL_Surface* surface = Rasterise(path, source, bucket);
  if (!surface) return nullptr;
  Picture picture = MakeTexture(surface);
  SDL_FreeSurface(surface);
  // A failed upload is not recorded, so the next draw tries again.
  if (!picture.texture) return nullptr;
  source.rasters.push_back({bucket, 0, picture, frame_});
  return &source.rasters.back().picture;
}

// Makes the source permanently missing until Clear forgets it. Nulling `image` keeps Clear from
// freeing it a second time.
void SdlSpriteCache::Drop(Source& source) {
  source.missing = true;
  for (Raster& r : source.rasters) {
    SDL_DestroyTexture(r.picture.texture);
    SDL_DestroyTexture(r.picture.opaqueTexture);
  }
  source.rasters.clear();
  source.candidates.clear();
  if (source.image) SDL_FreeSurface(source.image);
  source.image = nullptr;
}

// May load the file, and for a PNG that already creates its texture.
bool SdlSpriteCache::Size(std::string_view path, Vector2& size) {
  auto it = sources_.find(path);
  Source& source = it != sources_.end() ? it->second : Load(path);
  size = source.size;
  return !source.missing;
}

void SdlSpriteCache::EndFrame() {
  ++frame_;
  if (frame_ % kSweepEvery != 0) return;
  for (auto& [path, source] : sources_) {
    // frame_ has just advanced, so a size seen in the frame that ended is 1 behind and stays;
    // older ones have broken their run.
    std::erase_if(source.candidates, [&](const Candidate& c) { return frame_ - c.lastFrame > 1; });
    // A PNG keeps its own-size texture; sizes nobody drew lately go.
    auto& rasters = source.rasters;
    for (size_t i = 0; i < rasters.size();) {
      bool keep = !source.svg && rasters[i].width == 0;
      if (!keep && frame_ - rasters[i].lastUse > kIdleFrames) {
        SDL_DestroyTexture(rasters[i].picture.texture);
        SDL_DestroyTexture(rasters[i].picture.opaqueTexture);
        // The last raster fills the gap, so `i` stays put to check the one moved in.
        rasters[i] = rasters.back();
        rasters.pop_back();
      } else {
        ++i;
      }
    }
  }
}

// Forgets the sources too, so a missing file is looked for, and warned about, again.
void SdlSpriteCache::Clear() {
  for (auto& [path, source] : sources_) {
    for (Raster& r : source.rasters) {
      SDL_DestroyTexture(r.picture.texture);
      SDL_DestroyTexture(r.picture.opaqueTexture);
    }
    if (source.image) SDL_FreeSurface(source.image);
  }
  sources_.clear();
}

}  // namespace tickle
