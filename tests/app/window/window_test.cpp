// The window front door without a display, and the screenshot command end to end: the shipped
// play scene and level 1, drawn and saved.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/app_context.h"
#include "app/screenshot_cmd.h"
#include "app/window_app.h"
#include "engine/core/log.h"

namespace tickle {
namespace {

namespace fs = std::filesystem;

class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    options.assets = fs::path(TICKLE_SOURCE_DIR) / "assets";
    options.temporaryDataDir = true;
    dir = MakeTemporaryDir("screenshot-test");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { fs::remove_all(dir); }
  AppOptions options;
  fs::path dir;
};

TEST_F(Screenshot, WritesTheLevelAsPngOfTheAskedSize) {
  LogCapture log;
  const fs::path out = dir / "level1.png";
  ASSERT_EQ(RunScreenshot(options, 1, 1.0, out.string(), 270, 480), 0);
  SDL_Surface* png = IMG_Load(out.string().c_str());
  ASSERT_NE(png, nullptr) << IMG_GetError();
  EXPECT_EQ(png->w, 270);
  EXPECT_EQ(png->h, 480);
  // A drawn level has many colours; a cleared screen has one.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGB24, 0);
  ASSERT_NE(rgb, nullptr);
  std::set<uint32_t> colours;
  const auto* bytes = static_cast<const uint8_t*>(rgb->pixels);
  for (int y = 0; y < rgb->h; y += 4)
    for (int x = 0; x < rgb->w; x += 4) {
      const uint8_t* p = bytes + y * rgb->pitch + x * 3;
      colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  EXPECT_GT(colours.size(), 20u);
  SDL_FreeSurface(rgb);
  SDL_FreeSurface(png);
}

TEST_F(Screenshot, BadArgumentsAndMissingContentFailWithAnErrorLine) {
  struct Case {
    const char* what;
    int level;
    double seconds;
    int width, height;
    bool emptyAssets;
    const char* fragment;
  };
  const Case cases[] = {
      {"level out of range", 51, 0, 270, 480, false,
       "screenshot: level 51 is not between 1 and 50"},
      {"negative time", 1, -1, 270, 480, false, "must be 0 or more seconds"},
      {"time beyond an hour", 1, 3600.5, 270, 480, false, "at most 3600"},
      {"huge time", 1, 1e300, 270, 480, false, "at most 3600"},
      {"time not a number", 1, std::nan(""), 270, 480, false, "at most 3600"},
      {"empty size", 1, 0, 0, 480, false, "size 0x480"},
      {"no play scene", 1, 0, 270, 480, true, "Scenes/Play"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    AppOptions o = options;
    if (c.emptyAssets) o.assets = dir;
    const fs::path out = dir / "never.png";
    EXPECT_EQ(RunScreenshot(o, c.level, c.seconds, out.string(), c.width, c.height), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.fragment));
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST(Window, DoesNotOpenOnTheDummyVideoDriver) {
  const char* before = std::getenv("SDL_VIDEODRIVER");
  std::string saved = before ? before : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  EXPECT_FALSE(CanOpenWindow());
  if (before)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace tickle
