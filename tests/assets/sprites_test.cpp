// The sprite sheet contract: every SVG in assets/Sprites decodes with SDL2_image at its declared
// size, shows something, keeps to what the rasteriser draws, and the named sprites are all there.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tickle {
namespace {

namespace fs = std::filesystem;

const fs::path kSpriteDir = fs::path(TICKLE_SOURCE_DIR) / "assets" / "Sprites";

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decodes `path` and converts it to RGBA bytes so pixels can be read without caring which format
// the loader picked.
Surface LoadRgba(const fs::path& path) {
  Surface raw(IMG_Load(path.string().c_str()));
  if (!raw) return nullptr;
  return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

struct Rgba {
  Uint8 r, g, b, a;
};

Rgba PixelAt(const SDL_Surface* s, int x, int y) {
  const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::vector<fs::path> SvgFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kSpriteDir)) {
    if (entry.path().extension() == ".svg") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct SpriteSize {
  const char* name;
  int width;
  int height;
};

// The sprites level templates and screens refer to, with their viewBox sizes.
const SpriteSize kSprites[] = {
    {"hero_idle", 256, 256},
    {"hero_walk_1", 256, 256},
    {"hero_walk_2", 256, 256},
    {"hero_attack", 256, 256},
    {"hero_win", 256, 256},
    {"hero_lose", 256, 256},
    {"ogre_idle", 256, 256},
    {"ogre_laugh", 256, 256},
    {"ogre_angry", 256, 256},
    {"cell_back", 512, 512},
    {"cell_frame", 512, 512},
    {"cell_locked", 512, 512},
    {"cell_highlight", 512, 512},
    {"floor", 512, 64},
    {"wall", 64, 512},
    {"platform", 512, 48},
    {"feather", 128, 128},
    {"key", 128, 128},
    {"key_gated", 128, 128},
    {"sword", 128, 128},
    {"axe", 128, 128},
    {"mushroom", 128, 128},
    {"shield", 128, 128},
    {"star", 128, 128},
    {"feather_shade", 128, 128},
    {"key_shade", 128, 128},
    {"sword_shade", 128, 128},
    {"axe_shade", 128, 128},
    {"mushroom_shade", 128, 128},
    {"shield_shade", 128, 128},
    {"star_shade", 128, 128},
    {"spikes", 256, 128},
    {"pendulum", 128, 512},
    {"bear", 256, 256},
    {"lion", 256, 256},
    {"lion_sleep", 256, 256},
    {"troll", 256, 256},
    {"saw", 256, 256},
    {"fire", 256, 256},
    {"walker", 256, 256},
    {"balloon", 128, 256},
    {"lever_off", 128, 128},
    {"lever_on", 128, 128},
    {"gas_engine", 256, 256},
    {"car", 384, 192},
    {"meat", 128, 128},
    {"home", 256, 256},
    {"hand", 128, 128},
    {"speech_bubble", 256, 192},
    {"fx_hit", 256, 256},
    {"fx_spark", 64, 64},
    {"emoji_happy", 128, 128},
    {"emoji_sad", 128, 128},
    {"background", 1080, 1920},
    {"slot", 128, 128},
    {"button_hint", 128, 128},
    {"button_skip", 128, 128},
    {"button_replay", 128, 128},
    {"button_list", 128, 128},
    {"menu_background", 1440, 2560},
    {"logo_banner", 960, 380},
    {"button_play", 560, 200},
    {"button_levels", 560, 200},
    {"button_settings", 128, 128},
    {"button_music_on", 128, 128},
    {"button_music_off", 128, 128},
    {"button_sound_on", 128, 128},
    {"button_sound_off", 128, 128},
    {"button_privacy", 128, 128},
    {"button_back", 128, 128},
    {"level_pass", 256, 256},
    {"level_progress", 256, 256},
    {"level_locked", 256, 256},
    {"padlock", 128, 128},
    {"list_header", 1080, 300},
};

TEST(Sprites, EveryFileDecodesToAVisibleImage) {
  const std::vector<fs::path> files = SvgFiles();
  ASSERT_FALSE(files.empty()) << kSpriteDir;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    Surface image = LoadRgba(file);
    ASSERT_TRUE(image) << IMG_GetError();
    ASSERT_GT(image->w, 0);
    ASSERT_GT(image->h, 0);
    int covered = 0;
    for (int y = 0; y < image->h; ++y) {
      for (int x = 0; x < image->w; ++x) covered += PixelAt(image.get(), x, y).a > 0;
    }
    // A sprite that lost its shapes (bad path data, a gradient it cannot resolve) comes out
    // blank or as a few stray pixels.
    EXPECT_GT(covered, image->w * image->h / 20);
  }
}

TEST(Sprites, NamedSpritesExistAtTheirSize) {
  for (const SpriteSize& sprite : kSprites) {
    SCOPED_TRACE(sprite.name);
    Surface image = LoadRgba(kSpriteDir / (std::string(sprite.name) + ".svg"));
    ASSERT_TRUE(image) << IMG_GetError();
    EXPECT_EQ(image->w, sprite.width);
    EXPECT_EQ(image->h, sprite.height);
  }
}

// The rasteriser ignores these, so a sprite using them would look different in the game than in
// an editor; embedded bitmaps, fonts and outside links are not allowed in the sheet at all.
TEST(Sprites, UseOnlyWhatTheRasteriserDraws) {
  const char* const kForbidden[] = {"<image",  "<text",  "<use",       "<clipPath",   "<mask",
                                    "<filter", "<style", "@font-face", "href=\"http", "data:"};
  for (const fs::path& file : SvgFiles()) {
    const std::string text = ReadText(file);
    EXPECT_NE(text.find("viewBox=\""), std::string::npos) << file.filename();
    for (const char* token : kForbidden) {
      EXPECT_EQ(text.find(token), std::string::npos) << file.filename() << " uses " << token;
    }
  }
}

TEST(Sprites, BackdropsAreOpaqueAndOverlaysStayOpenInside) {
  struct Case {
    const char* name;
    bool opaqueEverywhere;  // else: the centre pixel must be fully transparent
  };
  const Case kCases[] = {
      {"cell_back", true},  {"background", true},      {"menu_background", true},
      {"cell_frame", false}, {"cell_highlight", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Surface image = LoadRgba(kSpriteDir / (std::string(c.name) + ".svg"));
    ASSERT_TRUE(image);
    if (c.opaqueEverywhere) {
      int holes = 0;
      for (int y = 0; y < image->h; ++y) {
        for (int x = 0; x < image->w; ++x) holes += PixelAt(image.get(), x, y).a != 255;
      }
      EXPECT_EQ(holes, 0);
    } else {
      EXPECT_EQ(PixelAt(image.get(), image->w / 2, image->h / 2).a, 0);
    }
  }
}

// A silhouette is one flat tone at 60% alpha. The rasteriser blends overlapping shapes one over the
// other, so a silhouette built from several pieces shows darker seams where they meet.
TEST(Sprites, ShadesAreOneFlatTranslucentGrey) {
  const char* const kShades[] = {"feather_shade",  "key_shade",    "sword_shade", "axe_shade",
                                 "mushroom_shade", "shield_shade", "star_shade"};
  for (const char* name : kShades) {
    SCOPED_TRACE(name);
    Surface image = LoadRgba(kSpriteDir / (std::string(name) + ".svg"));
    ASSERT_TRUE(image);
    int inside = 0;
    for (int y = 0; y < image->h; ++y) {
      for (int x = 0; x < image->w; ++x) {
        const Rgba p = PixelAt(image.get(), x, y);
        ASSERT_LE(int{p.a}, 155) << "at " << x << "," << y;
        if (p.a < 150) continue;  // anti-aliased rim
        ++inside;
        EXPECT_NEAR(p.r, 0x55, 2) << "at " << x << "," << y;
        EXPECT_NEAR(p.g, 0x5a, 2);
        EXPECT_NEAR(p.b, 0x66, 2);
      }
    }
    EXPECT_GT(inside, image->w * image->h / 10);
  }
}

}  // namespace
}  // namespace tickle
