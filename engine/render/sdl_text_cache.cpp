// Opening fonts per size, rendering strings once and keeping them while they are drawn.
#include "engine/render/sdl_text_cache.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "engine/core/log.h"
#include "engine/io/resources.h"

namespace tickle {

namespace {
// Turns strings into white textures and keeps them by everything that affects their look. Get
// answers from the entry map; on a miss it takes a font from Font, renders the string, uploads it
// and stores the result under an owning copy of the key. Fonts are opened once per file and size
// and stay open until the destructor, while EndFrame releases textures by their last use. Get and
// EndFrame share the frame counter, so EndFrame has to run once per frame for the ages to mean
// anything.
constexpr int64_t kTextIdleFrames = 300;
constexpr int64_t kTextSweepEvery = 60;

size_t Mix(size_t h, size_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}
}  // namespace

// Stored keys are hashed through this same function, so a lookup by views finds an entry without
// building strings.
size_t SdlTextCache::Hash::operator()(const Key& k) const {
  size_t h = std::hash<std::string_view>{}(k.text);
  h = Mix(h, std::hash<std::string_view>{}(k.font));
  h = Mix(h, size_t(k.pixelSize));
  h = Mix(h, size_t(k.wrapWidth));
  h = Mix(h, size_t(k.align) * 2 + (k.bold ? 1 : 0));
  return h;
}

SdlTextCache::SdlTextCache(SDL_Renderer* renderer) : renderer_(renderer) {
  ttf_ = TTF_Init() == 0;
  if (!ttf_) Log::Error(std::string("[render] SDL2_ttf does not start: ") + TTF_GetError());
}

SdlTextCache::~SdlTextCache() {
  Clear();
  // Fonts must be closed before TTF_Quit, which is called only if TTF_Init succeeded.
  for (FontEntry& f : fonts_) TTF_CloseFont(f.font);
  fonts_.clear();
  if (ttf_) TTF_Quit();
}

// `bold` only chooses between the default faces; a font file that is found is used as it is. A
// file that fails to open is tried again on later calls but warned about once.
TTF_Font* SdlTextCache::Font(std::string_view font, bool bold, int pixelSize) {
  std::string file;
  if (font.empty()) {
    file = bold ? kDefaultBoldFont : kDefaultFont;
  } else {
    std::filesystem::path f = Resources::FilePath(font, ".ttf");
    std::error_code ec;
    if (std::filesystem::is_regular_file(f, ec)) {
      file = f.string();
    } else {
      std::string name(font);
      if (std::find(warnedFonts_.begin(), warnedFonts_.end(), name) == warnedFonts_.end()) {
        warnedFonts_.push_back(name);
        Log::Warning("[render] font \"" + name + "\": no file " + Resources::DisplayPath(f) +
                     "; using the default font");
      }
      file = bold ? kDefaultBoldFont : kDefaultFont;
    }
  }
  for (FontEntry& f : fonts_)
    if (f.pixelSize == pixelSize && f.file == file) return f.font;
  TTF_Font* opened = TTF_OpenFont(file.c_str(), pixelSize);
  if (!opened) {
    if (std::find(warnedFonts_.begin(), warnedFonts_.end(), file) == warnedFonts_.end()) {
      warnedFonts_.push_back(file);
      Log::Warning("[render] font " + file + " does not open: " + TTF_GetError() +
                   "; texts in it are not drawn");
    }
    return nullptr;
  }
  fonts_.push_back({file, pixelSize, opened});
  return opened;
}

const SdlTextCache::Entry* SdlTextCache::Get(const Key& key) {
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUse = frame_;
    return &it->second;
  }
  if (!ttf_ || key.text.empty()) return nullptr;
  TTF_Font* font = Font(key.font, key.bold, std::clamp(key.pixelSize, 1, 1024));
  if (!font) return nullptr;
  // The alignment is a setting of the shared font, so it is set before each render or the previous
  // text's would apply.
  TTF_SetFontWrappedAlign(font, key.align);
  const std::string text(key.text);
  // A negative wrap width is raised to 0, since as an unsigned number it would become huge.
  SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
      font, text.c_str(), SDL_Color{255, 255, 255, 255}, uint32_t(std::max(0, key.wrapWidth)));
  if (!surface) return nullptr;  // a string of only line breaks renders nothing
  Entry entry;
  entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  entry.width = surface->w;
  entry.height = surface->h;
  entry.lastUse = frame_;
  SDL_FreeSurface(surface);
  if (!entry.texture) return nullptr;
  ++creations_;
  SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  StoredKey stored{text, std::string(key.font), key.pixelSize, key.wrapWidth, key.align, key.bold};
  auto [it, inserted] = entries_.emplace(std::move(stored), entry);
  // Map elements do not move on insertion, so the pointer holds until EndFrame or Clear removes
  // the entry.
  return &it->second;
}

void SdlTextCache::EndFrame() {
  ++frame_;
  if (frame_ % kTextSweepEvery != 0) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // A string last drawn in frame 10 is 290 old at frame 300 and goes at 360.
    if (frame_ - it->second.lastUse > kTextIdleFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

// Open fonts are kept, so redrawing needs no font file again.
void SdlTextCache::Clear() {
  for (auto& [key, entry] : entries_) SDL_DestroyTexture(entry.texture);
  entries_.clear();
}

}  // namespace tickle
