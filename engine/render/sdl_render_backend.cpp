// Drawing quads and texts on an SDL_Renderer: engine screen space has y up, SDL's has y down, so
// every position is flipped here and nowhere else.
#include "engine/render/sdl_render_backend.h"

#include "engine/view/render_texture.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace tickle {

namespace {

Uint8 Channel(float v) {
  return Uint8(std::lround(Mathf::Clamp01(v) * 255.0f));
}

SDL_Color ToSdl(const Color& c) {
  return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// The placeholder of a missing sprite: loud enough to notice, see-through enough to play on.
constexpr Color kPlaceholder{1.0f, 0.0f, 1.0f, 0.85f};

// A software window gives a sprite an exact-size texture once its size held this many frames.
constexpr int kSoftwareSettleFrames = 10;

// Longest triangle edge, in pixels, the software rasteriser is given.
constexpr float kMaxSoftwareTriangle = 256.0f;

}  // namespace

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, SDL_Surface* surface, bool software)
    : renderer_(renderer),
      surface_(surface),
      software_(software),
      sprites_(std::make_unique<SdlSpriteCache>(
          renderer, surface ? 0 : (software ? kSoftwareSettleFrames : -1))),
      texts_(std::make_unique<SdlTextCache>(renderer)) {
  SetAspectRange({});
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderBackend::SetAspectRange(const AspectRange& range) {
  range_ = range;
  viewport_ = viewport();
  width_ = viewport_.width;
  height_ = viewport_.height;
}

Viewport SdlRenderBackend::viewport() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return FitAspect(w, h, range_);
}

SdlRenderBackend::~SdlRenderBackend() {
  // Textures belong to the renderer: release them before it goes.
  sprites_.reset();
  texts_.reset();
  for (auto& [id, s] : streamed_) SDL_DestroyTexture(s.texture);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::CreateForWindow(SDL_Window* window,
                                                                    bool vsync) {
  if (!window) {
    Log::Error("[render] no window to draw into");
    return nullptr;
  }
  Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
  if (!renderer) {
    Log::Info(std::string("[render] no accelerated renderer (") + SDL_GetError() +
              "); drawing in software");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer) {
    Log::Error(std::string("[render] no renderer for the window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info;
  bool software =
      SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (SDL_GetRendererInfo(renderer, &info) == 0)
    Log::Info(std::string("[render] drawing with the \"") + info.name + "\" renderer");
  return std::unique_ptr<SdlRenderBackend>(new SdlRenderBackend(renderer, nullptr, software));
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::CreateOffscreen(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Error("[render] off-screen target " + std::to_string(width) + "x" +
               std::to_string(height) + ": the size must be at least 1x1");
    return nullptr;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    Log::Error("[render] off-screen target " + std::to_string(width) + "x" +
               std::to_string(height) + ": " + SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::unique_ptr<SdlRenderBackend>(new SdlRenderBackend(renderer, surface, true));
}

void SdlRenderBackend::BeginFrame(const Color& clear) {
  stats_ = {};
  int outWidth = 0, outHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
  viewport_ = FitAspect(outWidth, outHeight, range_);
  width_ = viewport_.width;
  height_ = viewport_.height;
  // Everything after is drawn relative to the viewport and clipped to it; a clear still covers
  // the whole output, so the bars are cleared black first and the viewport filled after.
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  const bool boxed = width_ != outWidth || height_ != outHeight;
  if (boxed) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect inside{viewport_.x, viewport_.top, width_, height_};
    SDL_RenderSetViewport(renderer_, &inside);
  }
  SDL_SetRenderDrawColor(renderer_, Channel(clear.r), Channel(clear.g), Channel(clear.b), 255);
  if (boxed) {
    const SDL_Rect all{0, 0, width_, height_};
    SDL_RenderFillRect(renderer_, &all);
  } else {
    SDL_RenderClear(renderer_);
  }
}

void SdlRenderBackend::SetClip(const Rect* rect) {
  if (!rect) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  int x0 = int(std::floor(rect->x)), x1 = int(std::ceil(rect->x + rect->width));
  int top = int(std::floor(float(height_) - (rect->y + rect->height)));
  int bottom = int(std::ceil(float(height_) - rect->y));
  SDL_Rect r{x0, top, std::max(0, x1 - x0), std::max(0, bottom - top)};
  // A clip covering the whole target is no clip; SDL draws faster without one.
  if (r.x <= 0 && r.y <= 0 && r.x + r.w >= width_ && r.y + r.h >= height_)
    SDL_RenderSetClipRect(renderer_, nullptr);
  else
    SDL_RenderSetClipRect(renderer_, &r);
}

// An axis-aligned quad as a whole-pixel rectangle of the target (SDL's y down), with the mirroring
// its corners imply. False for a rotated or sheared quad.
bool SdlRenderBackend::AxisAligned(const QuadDraw& quad, SDL_Rect& dst, bool& flipX,
                                   bool& flipY) const {
  const Vector2* c = quad.corners;
  constexpr float kEps = 1e-3f;
  if (std::fabs(c[0].x - c[1].x) > kEps || std::fabs(c[2].x - c[3].x) > kEps ||
      std::fabs(c[0].y - c[3].y) > kEps || std::fabs(c[1].y - c[2].y) > kEps)
    return false;
  const float h = float(height_);
  const int x0 = int(std::lround(std::min(c[0].x, c[3].x)));
  const int x1 = int(std::lround(std::max(c[0].x, c[3].x)));
  const int top = int(std::lround(h - std::max(c[0].y, c[1].y)));
  const int bottom = int(std::lround(h - std::min(c[0].y, c[1].y)));
  dst = {x0, top, x1 - x0, bottom - top};
  flipX = (c[3].x < c[0].x) != (quad.uvMax.x < quad.uvMin.x);
  flipY = (c[1].y < c[0].y) != (quad.uvMax.y < quad.uvMin.y);
  return true;
}

void SdlRenderBackend::Geometry(SDL_Texture* texture, const QuadDraw& quad, bool opaque,
                                const SdlSpriteCache::Picture* picture) {
  const SDL_Color color = ToSdl(quad.color);
  if (texture) {
    SDL_SetTextureBlendMode(texture,
                            opaque && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  }
  SDL_Rect dst;
  bool flipX = false, flipY = false;
  if (AxisAligned(quad, dst, flipX, flipY)) {
    // Rectangles go through the copy path: exact, and on a software target an unscaled copy is
    // a plain blit.
    if (dst.w <= 0 || dst.h <= 0) return;
    // A GPU places rectangles at sub-pixel positions, so slow moves glide instead of stepping.
    const Vector2* c = quad.corners;
    const float h = float(height_);
    const SDL_FRect fdst{std::min(c[0].x, c[3].x), h - std::max(c[0].y, c[1].y),
                         std::fabs(c[3].x - c[0].x), std::fabs(c[1].y - c[0].y)};
    if (!texture) {
      SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
      if (software_)
        SDL_RenderFillRect(renderer_, &dst);
      else
        SDL_RenderFillRectF(renderer_, &fdst);
      return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const float u0 = std::min(quad.uvMin.x, quad.uvMax.x),
                u1 = std::max(quad.uvMin.x, quad.uvMax.x);
    const float v0 = std::min(quad.uvMin.y, quad.uvMax.y),
                v1 = std::max(quad.uvMin.y, quad.uvMax.y);
    SDL_Rect src{int(std::lround(u0 * tw)), int(std::lround((1 - v1) * th)),
                 int(std::lround((u1 - u0) * tw)), int(std::lround((v1 - v0) * th))};
    if (src.w <= 0 || src.h <= 0) return;
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    if (software_ && picture && !picture->tiles.empty() && !flipX && !flipY && src.x == 0 &&
        src.y == 0 && src.w == picture->width && src.h == picture->height &&
        dst.w == picture->width && dst.h == picture->height) {
      CopyTiles(*picture, dst, color.a == 255);
      return;
    }
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (software_ && flip == 0)
      SDL_RenderCopy(renderer_, texture, &src, &dst);
    else if (software_)
      SDL_RenderCopyEx(renderer_, texture, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
    else
      SDL_RenderCopyExF(renderer_, texture, &src, &fdst, 0, nullptr, SDL_RendererFlip(flip));
    return;
  }
  // Rotated quads are triangles. The software rasteriser loses precision on large triangles,
  // so there a big quad is cut into a grid of small ones (exact: the mapping is affine).
  const Vector2* c = quad.corners;
  float extent = 0;
  for (int i = 1; i < 4; ++i) extent = std::max(extent, Vector2::Distance(c[0], c[i]));
  const int cells =
      software_ ? std::clamp(int(std::ceil(extent / kMaxSoftwareTriangle)), 1, 16) : 1;
  const float h = float(height_);
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  const Vector2 right = c[3] - c[0], up = c[1] - c[0];
  const Vector2 du = Vector2{quad.uvMax.x - quad.uvMin.x, 0},
                dv = Vector2{0, quad.uvMax.y - quad.uvMin.y};
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      SDL_Vertex v[4];
      const float fx[4] = {float(i), float(i), float(i + 1), float(i + 1)};
      const float fy[4] = {float(j), float(j + 1), float(j + 1), float(j)};
      for (int k = 0; k < 4; ++k) {
        const float a = fx[k] / cells, b = fy[k] / cells;
        const Vector2 p = c[0] + right * a + up * b;
        const Vector2 uv = quad.uvMin + du * a + dv * b;
        // Texture space has v = 0 at the top row; the quad's uv has it at the picture's bottom.
        v[k] = {{p.x, h - p.y}, color, {uv.x, 1.0f - uv.y}};
      }
      SDL_RenderGeometry(renderer_, texture, v, 4, kIndices, 6);
    }
  }
}

// A one-to-one copy tile row by tile row: runs of empty tiles are skipped, runs of opaque tiles
// copied without blending, the rest blended.
void SdlRenderBackend::CopyTiles(const SdlSpriteCache::Picture& picture, const SDL_Rect& dst,
                                 bool tintOpaque) {
  constexpr int T = SdlSpriteCache::kTile;
  // Opaque tiles go without blending when there is a texture for it (or the whole picture is
  // opaque, and its own texture is set so already).
  SDL_Texture* solid = picture.opaque ? picture.texture : picture.opaqueTexture;
  if (solid && solid != picture.texture) {
    Uint8 r = 255, g = 255, b = 255;
    SDL_GetTextureColorMod(picture.texture, &r, &g, &b);
    SDL_SetTextureColorMod(solid, r, g, b);
  }
  auto textureOf = [&](uint8_t tile) {
    return tile == SdlSpriteCache::kOpaqueTile && tintOpaque && solid ? solid : picture.texture;
  };
  for (int ty = 0; ty < picture.tilesY; ++ty) {
    const uint8_t* row = &picture.tiles[size_t(ty) * size_t(picture.tilesX)];
    for (int tx = 0; tx < picture.tilesX;) {
      if (row[tx] == SdlSpriteCache::kEmptyTile) {
        ++tx;
        continue;
      }
      SDL_Texture* texture = textureOf(row[tx]);
      int end = tx + 1;
      while (end < picture.tilesX && row[end] != SdlSpriteCache::kEmptyTile &&
             textureOf(row[end]) == texture)
        ++end;
      SDL_Rect src{tx * T, ty * T, std::min(end * T, picture.width) - tx * T,
                   std::min((ty + 1) * T, picture.height) - ty * T};
      SDL_Rect to{dst.x + src.x, dst.y + src.y, src.w, src.h};
      SDL_RenderCopy(renderer_, texture, &src, &to);
      tx = end;
    }
  }
}

void SdlRenderBackend::Placeholder(const QuadDraw& quad) {
  QuadDraw box = quad;
  box.color = kPlaceholder;
  box.color.a *= quad.color.a;
  Geometry(nullptr, box, false);
}

void SdlRenderBackend::DrawSprite(std::string_view sprite, const QuadDraw& quad) {
  ++stats_.sprites;
  // The size the picture lands at: exact whole pixels for a rectangle, so an exact-size texture
  // matches the copy one to one.
  float w = 0, hgt = 0;
  SDL_Rect dst;
  bool flipX = false, flipY = false;
  if (AxisAligned(quad, dst, flipX, flipY)) {
    const float du = std::fabs(quad.uvMax.x - quad.uvMin.x),
                dv = std::fabs(quad.uvMax.y - quad.uvMin.y);
    w = du > 0 ? float(dst.w) / du : 0;
    hgt = dv > 0 ? float(dst.h) / dv : 0;
  } else {
    w = Vector2::Distance(quad.corners[0], quad.corners[3]);
    hgt = Vector2::Distance(quad.corners[0], quad.corners[1]);
  }
  const SdlSpriteCache::Picture* picture = sprites_->Get(sprite, w, hgt);
  if (!picture) {
    Placeholder(quad);
    return;
  }
  Geometry(picture->texture, quad, picture->opaque, picture);
}

void SdlRenderBackend::DrawTexture(const RenderTexture& texture, const QuadDraw& quad) {
  ++stats_.sprites;
  const std::vector<uint8_t>& pixels = texture.pixels();
  const int w = texture.width(), h = texture.height();
  if (pixels.size() != size_t(w) * size_t(h) * 4) return;
  Streamed& s = streamed_[texture.InstanceId()];
  if (!s.texture || s.width != w || s.height != h) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    // RGBA bytes in memory order are ABGR8888 on a little-endian machine (RGBA32 names both).
    s.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
    s.version = 0;
    s.width = w;
    s.height = h;
    if (!s.texture) {
      streamed_.erase(texture.InstanceId());
      Placeholder(quad);
      return;
    }
  }
  if (s.version != texture.version()) {
    SDL_UpdateTexture(s.texture, nullptr, pixels.data(), w * 4);
    s.version = texture.version();
  }
  Geometry(s.texture, quad, true);  // video frames are opaque: no blending unless faded
}

void SdlRenderBackend::DrawQuad(const QuadDraw& quad) {
  ++stats_.quads;
  Geometry(nullptr, quad, false);
}

void SdlRenderBackend::DrawText(const TextDraw& text) {
  ++stats_.texts;
  SdlTextCache::Key key;
  key.text = text.text;
  key.font = text.font;
  key.pixelSize = text.pixelSize;
  key.bold = text.bold;
  key.wrapWidth = std::max(1, int(std::lround(text.box.width)));
  key.align = text.align == TextAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
              : text.align == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                : TTF_WRAPPED_ALIGN_RIGHT;
  const SdlTextCache::Entry* entry = texts_->Get(key);
  if (!entry) return;
  const float w = float(entry->width), h = float(entry->height);
  float x = text.box.x;
  if (text.align == TextAlign::Center) x += (text.box.width - w) * 0.5f;
  if (text.align == TextAlign::Right) x += text.box.width - w;
  float y = text.box.y;  // bottom edge, engine space
  if (text.verticalAlign == TextVerticalAlign::Top) y += text.box.height - h;
  if (text.verticalAlign == TextVerticalAlign::Middle) y += (text.box.height - h) * 0.5f;
  // Whole pixels keep glyphs crisp.
  x = std::round(x);
  y = std::round(y);
  QuadDraw quad;
  quad.corners[0] = {x, y};
  quad.corners[1] = {x, y + h};
  quad.corners[2] = {x + w, y + h};
  quad.corners[3] = {x + w, y};
  quad.color = text.color;
  Geometry(entry->texture, quad, false);
}

bool SdlRenderBackend::SpriteSize(std::string_view sprite, Vector2& size) {
  return sprites_->Size(sprite, size);
}

void SdlRenderBackend::EndFrame() {
  sprites_->EndFrame();
  texts_->EndFrame();
  if (surface_)
    SDL_RenderFlush(renderer_);
  else
    SDL_RenderPresent(renderer_);
}

bool SdlRenderBackend::ReadPixels(const Rect& rect, std::vector<uint8_t>& rgb, int& width,
                                  int& height) {
  int x0 = std::max(0, int(std::floor(rect.x)));
  int y0 = std::max(0, int(std::floor(rect.y)));
  int x1 = std::min(width_, int(std::floor(rect.x + rect.width)));
  int y1 = std::min(height_, int(std::floor(rect.y + rect.height)));
  width = std::max(0, x1 - x0);
  height = std::max(0, y1 - y0);
  rgb.assign(size_t(width) * size_t(height) * 3, 0);
  if (width == 0 || height == 0) return false;
  // Read in output pixels, without a viewport, so the rectangle means the same on every SDL.
  SDL_Rect r{viewport_.x + x0, viewport_.top + height_ - y1, width, height};
  SDL_Rect inside;
  SDL_RenderGetViewport(renderer_, &inside);
  SDL_RenderSetViewport(renderer_, nullptr);
  const bool ok = SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGB24, rgb.data(), width * 3) == 0;
  if (!ok) Log::Error(std::string("[render] reading the screen's pixels failed: ") + SDL_GetError());
  SDL_RenderSetViewport(renderer_, &inside);
  return ok;
}

bool SdlRenderBackend::SavePng(const std::string& file) {
  if (!surface_) {
    Log::Error("[render] " + file + ": only an off-screen frame can be saved");
    return false;
  }
  SDL_RenderFlush(renderer_);
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGB24, 0);
  if (!rgb) {
    Log::Error("[render] " + file + ": " + SDL_GetError());
    return false;
  }
  // The file is closed here, not inside SDL_image, which ignores a failed close: a full disk
  // shows up only then, when the buffered end of the file is written.
  SDL_RWops* out = SDL_RWFromFile(file.c_str(), "wb");
  bool ok = out && IMG_SavePNG_RW(rgb, out, 0) == 0;
  if (out && SDL_RWclose(out) != 0) ok = false;
  if (!ok) Log::Error("[render] " + file + ": cannot be written (" + IMG_GetError() + ")");
  SDL_FreeSurface(rgb);
  return ok;
}

}  // namespace tickle
