// SdlRenderBackend: the render backend on an SDL_Renderer — a window's (hardware where there is
// one, software otherwise) or an off-screen software renderer drawing into a surface, which
// screenshots and screen captures read.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/render_backend.h"
#include "engine/render/sdl_sprite_cache.h"
#include "engine/render/sdl_text_cache.h"
#include "engine/view/letterbox.h"

namespace tickle {

class SdlRenderBackend : public RenderBackend {
 public:
  /// Draws into `window` (which must outlive the backend): an accelerated renderer with vsync
  /// when `vsync` and the system has one, else the software renderer. Null after an error line.
  static std::unique_ptr<SdlRenderBackend> CreateForWindow(SDL_Window* window, bool vsync = true);
  /// An off-screen software renderer on a surface of width x height pixels (no display needed).
  /// Null after an error line when the size is below 1 or the surface cannot be made.
  static std::unique_ptr<SdlRenderBackend> CreateOffscreen(int width, int height);
  ~SdlRenderBackend() override;

  /// The size drawn into: the viewport of the renderer's output (a window's drawable size, read
  /// at each BeginFrame), which is the whole output unless it is letterboxed.
  int width() const override { return width_; }
  int height() const override { return height_; }

  /// Letterboxes frames: on an output whose shape lies outside `range`, each frame is drawn into
  /// the centred viewport of the nearest allowed shape and the bars around it are black.
  void SetAspectRange(const AspectRange& range);
  /// The viewport for the output's current size (SDL's y down).
  Viewport viewport() const;

  void BeginFrame(const Color& clear) override;
  void SetClip(const Rect* rect) override;
  void DrawSprite(std::string_view sprite, const QuadDraw& quad) override;
  void DrawTexture(const RenderTexture& texture, const QuadDraw& quad) override;
  void DrawQuad(const QuadDraw& quad) override;
  void DrawText(const TextDraw& text) override;
  bool SpriteSize(std::string_view sprite, Vector2& size) override;
  /// Presents a window's frame; an off-screen frame simply stays in its surface.
  void EndFrame() override;
  /// Reads the target: an off-screen surface always holds the last frame; a window's renderer
  /// holds it only between the last draw and EndFrame.
  bool ReadPixels(const Rect& rect, std::vector<uint8_t>& rgb, int& width, int& height) override;

  /// Writes the last off-screen frame as a 24-bit RGB PNG. False after an error line.
  bool SavePng(const std::string& file);

  SDL_Renderer* renderer() const { return renderer_; }
  /// The off-screen surface, or null for a window.
  SDL_Surface* surface() const { return surface_; }
  bool software() const { return software_; }
  const SdlSpriteCache& sprites() const { return *sprites_; }
  const SdlTextCache& texts() const { return *texts_; }
  /// Textures made so far by both caches; a steady frame adds none.
  int64_t textureCreations() const {
    return sprites_->textureCreations() + texts_->textureCreations();
  }

 private:
  SdlRenderBackend(SDL_Renderer* renderer, SDL_Surface* surface, bool software);
  bool AxisAligned(const QuadDraw& quad, SDL_Rect& dst, bool& flipX, bool& flipY) const;
  void Geometry(SDL_Texture* texture, const QuadDraw& quad, bool opaque,
                const SdlSpriteCache::Picture* picture = nullptr);
  void CopyTiles(const SdlSpriteCache::Picture& picture, const SDL_Rect& dst, bool tintOpaque);
  void Placeholder(const QuadDraw& quad);

  SDL_Renderer* renderer_;
  SDL_Surface* surface_;  // owned, off-screen only
  bool software_;
  int width_ = 0, height_ = 0;
  AspectRange range_;
  Viewport viewport_;  // this frame's, in output pixels
  std::unique_ptr<SdlSpriteCache> sprites_;
  std::unique_ptr<SdlTextCache> texts_;
  /// Streaming textures of the RenderTextures drawn, by instance id, with the version uploaded.
  struct Streamed {
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
    int width = 0, height = 0;
  };
  std::unordered_map<uint64_t, Streamed> streamed_;
};

}  // namespace tickle
