// The letterbox fit of a window's drawable area to the game's shapes (9 : 21 to 3 : 4), and the
// way window pixels become the game's screen points.
#include <gtest/gtest.h>

#include "engine/view/letterbox.h"

namespace tickle {
namespace {

constexpr AspectRange kPortrait{9, 21, 3, 4};

TEST(Letterbox, FitsTheWindowToTheNearestAllowedShape) {
  struct Case {
    const char* what;
    int width, height;
    Viewport expected;
  };
  const Case cases[] = {
      {"9 : 16 inside", 540, 960, {0, 0, 540, 960}},
      {"9 : 20 inside", 1080, 2400, {0, 0, 1080, 2400}},
      {"exactly 9 : 21", 900, 2100, {0, 0, 900, 2100}},
      {"exactly 3 : 4", 1200, 1600, {0, 0, 1200, 1600}},
      {"too narrow: bars top and bottom", 400, 1090, {0, 78, 400, 933}},
      {"a pixel too narrow", 899, 2100, {0, 1, 899, 2098}},
      {"too wide: bars left and right", 1200, 900, {262, 0, 675, 900}},
      {"a pixel too wide", 1201, 1600, {0, 0, 1200, 1600}},
      {"landscape desktop", 1920, 1080, {555, 0, 810, 1080}},
      {"square", 1000, 1000, {125, 0, 750, 1000}},
      {"a sliver keeps a pixel", 1, 1000, {0, 499, 1, 2}},
      {"a single pixel", 1, 1, {0, 0, 1, 1}},
      {"no area", 0, 100, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Viewport v = FitAspect(c.width, c.height, kPortrait);
    EXPECT_EQ(v.x, c.expected.x);
    EXPECT_EQ(v.top, c.expected.top);
    EXPECT_EQ(v.width, c.expected.width);
    EXPECT_EQ(v.height, c.expected.height);
  }
  // Without limits every shape is shown whole.
  EXPECT_EQ(FitAspect(1920, 1080, AspectRange{}), (Viewport{0, 0, 1920, 1080}));
}

TEST(Letterbox, WindowPixelsBecomeScreenPointsOfTheViewportAndTheBarsLieOutside) {
  const Viewport v = FitAspect(400, 1090, kPortrait);  // 400 x 933 from row 78
  struct Case {
    float px, py;
    bool inside;
    Vector2 screen;
  };
  const Case cases[] = {
      {0, 78, true, {0, 932}},       // top left of the game
      {399, 1010, true, {399, 0}},   // its bottom right
      {200, 544, true, {200, 466}},  // the middle
      {200, 10, false, {200, 1000}},  // the top bar: above the screen
      {200, 1080, false, {200, -70}},  // the bottom bar: below it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
    EXPECT_EQ(v.Contains(c.px, c.py), c.inside);
    const Vector2 p = v.ToScreen(c.px, c.py);
    EXPECT_FLOAT_EQ(p.x, c.screen.x);
    EXPECT_FLOAT_EQ(p.y, c.screen.y);
  }
  const Viewport wide = FitAspect(1200, 900, kPortrait);  // 675 x 900 from column 262
  EXPECT_FALSE(wide.Contains(261.5f, 450));
  EXPECT_TRUE(wide.Contains(262, 450));
  EXPECT_FALSE(wide.Contains(937, 450));
  EXPECT_FLOAT_EQ(wide.ToScreen(262, 899).x, 0);
  EXPECT_FLOAT_EQ(wide.ToScreen(262, 899).y, 0);
}

}  // namespace
}  // namespace tickle
