// RenderBackend: what the render system draws through — textured quads, plain quads and text in
// screen pixels — and the null backend that draws nothing (headless runs, tests).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/view/screen.h"

namespace tickle {

class RenderTexture;

/// A picture stretched over a quad. Positions are screen pixels with the origin at the bottom-left
/// (the engine's screen space); the backend flips them for its own target.
struct QuadDraw {
  /// Corners of the picture: bottom-left, top-left, top-right, bottom-right of the image.
  Vector2 corners[4];
  /// The part of the picture drawn, in 0..1 texture space with v = 0 at the image's bottom.
  /// uvMin.x > uvMax.x mirrors the picture horizontally (likewise for y).
  Vector2 uvMin{0, 0};
  Vector2 uvMax{1, 1};
  /// Tint multiplied into every pixel, alpha 0..1.
  Color color = Color::White();
};

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

/// A string laid out inside an axis-aligned box of the screen.
struct TextDraw {
  /// UTF-8, '\n' breaks lines; lines wider than the box wrap at word boundaries.
  std::string_view text;
  /// Font asset path without extension ("Fonts/Title", a .ttf under the assets root); empty for
  /// the engine's default font. `bold` picks the default font's bold face.
  std::string_view font;
  bool bold = false;
  /// Em size in screen pixels.
  int pixelSize = 14;
  /// Box in screen pixels, origin bottom-left.
  Rect box;
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  Color color = Color::White();
};

/// What one frame drew (or would have drawn), for tests and tools.
struct RenderStats {
  int sprites = 0;
  int quads = 0;  // plain colour quads
  int texts = 0;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  /// Size of the target in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;

  /// Starts a frame: clears the whole target to `clear` (alpha ignored).
  virtual void BeginFrame(const Color& clear) = 0;
  /// Restricts drawing to `rect` (screen pixels, origin bottom-left); null lifts the restriction.
  virtual void SetClip(const Rect* rect) = 0;
  /// Draws the sprite asset at `sprite` (a resource path without extension, "Sprites/key").
  /// A sprite that cannot be found or read draws a placeholder box.
  virtual void DrawSprite(std::string_view sprite, const QuadDraw& quad) = 0;
  /// Draws the pixels of `texture` (RGBA, top row first); an empty texture draws nothing. A
  /// backend keeps its own copy and uploads again only when the texture's version moves on.
  virtual void DrawTexture(const RenderTexture& texture, const QuadDraw& quad) {
    (void)texture;
    (void)quad;
    ++stats_.sprites;
  }
  /// Fills the quad with its colour.
  virtual void DrawQuad(const QuadDraw& quad) = 0;
  virtual void DrawText(const TextDraw& text) = 0;
  /// Width and height of the sprite's picture in its own units (only the ratio matters); false
  /// when it is unknown or missing.
  virtual bool SpriteSize(std::string_view sprite, Vector2& size) {
    (void)sprite;
    size = {};
    return false;
  }
  /// Ends the frame (a window shows it).
  virtual void EndFrame() = 0;

  /// Copies the pixels of `rect` (screen pixels, origin bottom-left, clipped to the target) of
  /// the last frame as rows of RGB bytes, top row first. False when the backend has no pixels.
  virtual bool ReadPixels(const Rect& rect, std::vector<uint8_t>& rgb, int& width, int& height) {
    (void)rect;
    rgb.clear();
    width = height = 0;
    return false;
  }

  const RenderStats& stats() const { return stats_; }

 protected:
  RenderStats stats_;
};

/// Draws nothing; counts what it was asked to draw. Its size follows Screen unless fixed.
class NullRenderBackend : public RenderBackend {
 public:
  NullRenderBackend() = default;
  NullRenderBackend(int width, int height) : width_(width), height_(height) {}
  int width() const override { return width_ > 0 ? width_ : Screen::width(); }
  int height() const override { return height_ > 0 ? height_ : Screen::height(); }
  void BeginFrame(const Color&) override { stats_ = {}; }
  void SetClip(const Rect*) override {}
  void DrawSprite(std::string_view, const QuadDraw&) override { ++stats_.sprites; }
  void DrawQuad(const QuadDraw&) override { ++stats_.quads; }
  void DrawText(const TextDraw&) override { ++stats_.texts; }
  void EndFrame() override {}

 private:
  int width_ = 0;  // 0: follow Screen
  int height_ = 0;
};

}  // namespace tickle
