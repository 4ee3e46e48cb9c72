// SdlTextCache: fonts (SDL2_ttf) and rendered strings as white textures of one SDL_Renderer,
// tinted when drawn, so a colour or alpha fade reuses the same texture. Keyed by (text, font,
// size, face, wrap width, alignment).
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tickle {

class SdlTextCache {
 public:
  /// What to render: `font` is an asset path ("Fonts/Title") or empty for the default font.
  struct Key {
    std::string_view text;
    std::string_view font;
    int pixelSize = 14;
    bool bold = false;
    int wrapWidth = 0;  // pixels; 0: break only at '\n'
    int align = 0;      // TTF_WRAPPED_ALIGN_*
  };
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    int64_t lastUse = 0;
  };

  /// The default faces: DejaVu Sans and DejaVu Sans Bold.
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kDefaultBoldFont =
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  /// Textures are created on `renderer`, which must outlive the cache. Starts SDL2_ttf.
  explicit SdlTextCache(SDL_Renderer* renderer);
  ~SdlTextCache();
  SdlTextCache(const SdlTextCache&) = delete;
  SdlTextCache& operator=(const SdlTextCache&) = delete;

  /// The rendered text, or null when no font opens (one "[render]" warning per font file).
  const Entry* Get(const Key& key);
  /// Marks the end of a frame; strings not drawn for a while are released now and then.
  void EndFrame();
  void Clear();

  int64_t textureCreations() const { return creations_; }
  size_t textureCount() const { return entries_.size(); }

 private:
  struct StoredKey {
    std::string text, font;
    int pixelSize, wrapWidth, align;
    bool bold;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(const Key& k) const;
    size_t operator()(const StoredKey& k) const {
      return (*this)(Key{k.text, k.font, k.pixelSize, k.bold, k.wrapWidth, k.align});
    }
  };
  struct Equal {
    using is_transparent = void;
    static Key View(const StoredKey& k) {
      return {k.text, k.font, k.pixelSize, k.bold, k.wrapWidth, k.align};
    }
    static const Key& View(const Key& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      Key x = View(a), y = View(b);
      return x.text == y.text && x.font == y.font && x.pixelSize == y.pixelSize &&
             x.bold == y.bold && x.wrapWidth == y.wrapWidth && x.align == y.align;
    }
  };
  struct FontEntry {
    std::string file;
    int pixelSize;
    TTF_Font* font;
  };

  TTF_Font* Font(std::string_view font, bool bold, int pixelSize);

  SDL_Renderer* renderer_;
  bool ttf_ = false;
  std::unordered_map<StoredKey, Entry, Hash, Equal> entries_;
  std::vector<FontEntry> fonts_;
  std::vector<std::string> warnedFonts_;
  int64_t frame_ = 0;
  int64_t creations_ = 0;
};

}  // namespace tickle
