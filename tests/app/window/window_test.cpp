// The window front door without a display (a letterboxed window on the dummy video driver), and
// the screenshot command end to end: the shipped play scene and its levels, drawn and saved.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/app_context.h"
#include "app/level_driver.h"
#include "app/screenshot_cmd.h"
#include "app/window_app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/view/camera.h"
#include "engine/view/screen.h"
#include "game/core/game_controller.h"
#include "game/level/board.h"
#include "game/level/cell.h"
#include "game/level/level.h"
#include "tests/app/window/dummy_video.h"

namespace tickle {
namespace {

namespace fs = std::filesystem;

// Runs the screenshot command and reads back the PNG it leaves, then drives the window loop with
// injected mouse events and checks what the game saw. The screenshot tests share a fixture that
// points the options at the source tree's assets and gives each test a scratch directory for its
// pictures. The window test hooks a callback that runs before a frame's events are handled, so
// input pushed in one frame is read back in the next. Its findings go into local variables that
// are checked once the loop has returned.
class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    options.assets = fs::path(TICKLE_SOURCE_DIR) / "assets";
    options.temporaryDataDir = true;
    dir = MakeTemporaryDir("screenshot-test");
    ASSERT_FALSE(dir.empty());
  }
  // googletest calls this even when the assertion in SetUp failed; remove_all on an empty path
  // then deletes nothing.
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
  // Every fourth pixel both ways is enough: 270x480 gives 68 x 120 = 8160 samples for a threshold
  // of 20 colours.
  for (int y = 0; y < rgb->h; y += 4)
    for (int x = 0; x < rgb->w; x += 4) {
      // Rows are stepped by pitch, not by width * 3, because SDL may pad the end of a row.
      const uint8_t* p = bytes + y * rgb->pitch + x * 3;
      colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  EXPECT_GT(colours.size(), 20u);
  SDL_FreeSurface(rgb);
  SDL_FreeSurface(png);
}

// The colour of pixel (x, y) of a PNG, as 0xRRGGBB.
uint32_t Pixel(SDL_Surface* rgb, int x, int y) {
  // The surface must already be RGB24: the offset counts three bytes per pixel, and (x, y) is not
  // checked against the size. Row 0 is the top of the picture.
  const uint8_t* p = static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

TEST_F(Screenshot, PicturesOfOtherShapesShowTheGameLetterboxed) {
  struct Case {
    int width, height;
    int x, top, gameWidth, gameHeight;  // where the game is; the bars around it are black
  };
  // 400x1090 is too tall, so the game is limited to 9 : 21: 400 * 21 / 9 = 933 rows, with (1090 -
  // 933) / 2 = 78 above. 1200x900 is too wide, so it is limited to 3 : 4: 900 * 3 / 4 = 675
  // columns, with 262 to the left. 270x480 fits without bars.
  const Case cases[] = {{400, 1090, 0, 78, 400, 933}, {1200, 900, 262, 0, 675, 900}, {270, 480, 0, 0, 270, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const fs::path out = dir / "boxed.png";
    LogCapture log;
    ASSERT_EQ(RunScreenshot(options, 12, 0.5, out.string(), c.width, c.height), 0);
    SDL_Surface* png = IMG_Load(out.string().c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGB24, 0);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->w, c.width);
    EXPECT_EQ(rgb->h, c.height);
    // The game's background reaches the viewport's corners; the bars' far corners are black.
    EXPECT_NE(Pixel(rgb, c.x, c.top), 0u);
    EXPECT_NE(Pixel(rgb, c.x + c.gameWidth - 1, c.top + c.gameHeight - 1), 0u);
    // The 270x480 case has no bars, so its corners belong to the game and must not be tested for
    // black.
    if (c.x > 0 || c.top > 0) {
      EXPECT_EQ(Pixel(rgb, 0, 0), 0u);
      EXPECT_EQ(Pixel(rgb, c.width - 1, c.height - 1), 0u);
      // The last bar pixel before the game, halfway along its edge: (200, 77) for the tall picture
      // and (261, 450) for the wide one. Together with the next check it pins the viewport to the
      // exact pixel.
      EXPECT_EQ(Pixel(rgb, c.x > 0 ? c.x - 1 : c.width / 2, c.top > 0 ? c.top - 1 : c.height / 2), 0u);
      // The first bar pixel after the game: (200, 1011) for the tall picture and (937, 450) for
      // the wide one.
      EXPECT_EQ(Pixel(rgb, c.x > 0 ? c.x + c.gameWidth : c.width / 2, c.top > 0 ? c.top + c.gameHeight : c.height / 2), 0u);
    }
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(png);
  }
}

TEST_F(Screenshot, BadArgumentsAndMissingContentFailWithAnErrorLine) {
  // One bad call per row; `fragment` is the part of the error line that must name the problem, so
  // a failure for another reason does not pass.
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
    // The scratch directory holds no scenes, so the arguments are valid and only loading the play
    // scene can fail.
    if (c.emptyAssets) o.assets = dir;
    const fs::path out = dir / "never.png";
    EXPECT_EQ(RunScreenshot(o, c.level, c.seconds, out.string(), c.width, c.height), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.fragment));
    // A refused call must not leave a picture behind, not even an empty one.
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST(Window, DoesNotOpenOnTheDummyVideoDriver) {
  DummyVideo video;
  EXPECT_FALSE(CanOpenWindow());
}

// The rectangle the main camera shows `collider` in, in screen pixels.
Rect ScreenRect(const Collider& collider) {
  const Bounds b = collider.bounds();
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  // Bits 0, 1 and 2 of i pick max or min for x, y and z, so i = 5 is (max x, min y, max z). All
  // eight corners are projected because, depending on the camera, any of them can be outermost on
  // screen.
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner{i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y, i & 4 ? b.max().z : b.min().z};
    const Vector3 p = Camera::main()->WorldToScreenPoint(corner);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// A window taller than 9 : 21 shows the game in a 9 : 21 viewport between bars: the whole
// three-column board of level 12 lies inside it, and presses on the bars reach nothing.
TEST(Window, ATallWindowIsLetterboxedAndShowsTheWholeBoard) {
  DummyVideo video;
  const fs::path dir = MakeTemporaryDir("tickle-letterbox-test");
  {
    AppOptions o;
    o.assets = fs::path(TICKLE_SOURCE_DIR) / "assets";
    o.dataDir = dir / "data";
    o.headless = false;
    AppContext app(o);
    ASSERT_TRUE(app.ok());
    WindowOptions w;
    w.width = 400;
    w.height = 1090;
    int cells = 0;
    // Both flags start at the opposite of what is expected, so a callback that never reaches its
    // frames fails the test.
    bool barHeld = true, gameHeld = false;
    Vector2 gameAt;
    w.beforeEvents = [&](int64_t frame) {
      PointerInput& input = app.world().input();
      if (frame == 10) {
        // ASSERT leaves only this callback, not the test, so the loop still reaches frame 96 and
        // quits.
        ASSERT_NE(OpenLevel(12), nullptr);
      } else if (frame == 90) {
        EXPECT_EQ(Screen::width(), 400);
        EXPECT_EQ(Screen::height(), 933);
        Level* level = GameController::CurrentLevel();
        ASSERT_TRUE(level && level->board);
        for (const auto& cell : level->board->cells) {
          ASSERT_TRUE(cell && cell->_collider);
          const Rect r = ScreenRect(*cell->_collider);
          EXPECT_GE(r.x, 0) << cell->gameObject()->name();
          EXPECT_GE(r.y, 0) << cell->gameObject()->name();
          EXPECT_LE(r.x + r.width, 400) << cell->gameObject()->name();
          EXPECT_LE(r.y + r.height, 933) << cell->gameObject()->name();
          ++cells;
        }
        DummyVideo::PushMouse(SDL_MOUSEBUTTONDOWN, {200, 30});  // the top bar
      } else if (frame == 91) {
        // The press pushed before frame 90's events has been handled by now; row 30 is inside the
        // 78-row bar, so the button must read as up.
        barHeld = input.GetMouseButton();
        DummyVideo::PushMouse(SDL_MOUSEBUTTONUP, {200, 30});
      } else if (frame == 93) {
        DummyVideo::PushMouse(SDL_MOUSEBUTTONDOWN, {100, 78 + 10});  // ten rows into the game
      } else if (frame == 94) {
        gameHeld = input.GetMouseButton();
        // Read before the release is pushed, while the press from frame 93 still holds.
        gameAt = {input.mousePosition().x, input.mousePosition().y};
        DummyVideo::PushMouse(SDL_MOUSEBUTTONUP, {100, 88});
      } else if (frame == 96) {
        DummyVideo::PushQuit();
      }
    };
    EXPECT_EQ(RunWindow(app, w), 0);
    // Three columns of three cells; the count also proves that the loop over the cells ran, and
    // ran once.
    EXPECT_EQ(cells, 9);
    EXPECT_FALSE(barHeld);
    EXPECT_TRUE(gameHeld);
    EXPECT_FLOAT_EQ(gameAt.x, 100);
    // Window rows count down from the top and mousePosition counts up from the bottom of the game:
    // row 88 is game row 10, which is 922 from below.
    EXPECT_FLOAT_EQ(gameAt.y, 933 - 1 - 10);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tickle
