// A shipped level drawn off-screen shows its cells where the camera projects them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/render_system.h"
#include "engine/render/sdl_render_backend.h"
#include "tests/game/level/play/level_fixture.h"

namespace tickle::test {
namespace {

class LevelRender : public LevelFixture {
 protected:
  static constexpr int kW = 270, kH = 540;
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Screen::SetResolution(kW, kH);
    LevelFixture::SetUp();
  }
  void TearDown() override {
    LevelFixture::TearDown();
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
  }
  struct Rgb {
    int r, g, b;
  };
  Rgb PixelAt(const std::vector<uint8_t>& rgb, Vector2 screen) {
    // Engine screen space has y up; the image rows run top down.
    int x = int(screen.x), y = kH - 1 - int(screen.y);
    size_t i = (size_t(y) * kW + size_t(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

TEST_F(LevelRender, CellsShowWhereTheCameraProjectsTheirCentres) {
  Load(2);
  Wait(0.5);
  auto backend = SdlRenderBackend::CreateOffscreen(kW, kH);
  ASSERT_NE(backend, nullptr);
  RenderSystem* render = world->System<RenderSystem>();
  render->DrawFrame(*backend);
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(backend->ReadPixels(Rect(0, 0, kW, kH), rgb, w, h));
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);

  Camera* cam = Camera::main();
  const Rgb outside = PixelAt(rgb, {5, 5});  // the backdrop below the board
  for (int i = 0; i < 6; ++i) {
    // Just above the cell's floor, away from its contents: the sky of the cell's background.
    Vector3 c = CellAt(i).transform()->position();
    Vector3 s = cam->WorldToScreenPoint({c.x - 1.2f, c.y + 1.2f, c.z});
    ASSERT_TRUE(s.x >= 0 && s.x < kW && s.y >= 0 && s.y < kH) << "cell " << i << " is off screen";
    Rgb p = PixelAt(rgb, {s.x, s.y});
    EXPECT_GT(p.b, 180) << "cell " << i << " at " << s.x << "," << s.y;  // light sky
    EXPECT_GT(p.b, p.r) << "cell " << i;
    EXPECT_GT(std::abs(p.b - outside.b) + std::abs(p.g - outside.g), 60) << "cell " << i;
  }
}

}  // namespace
}  // namespace tickle::test
