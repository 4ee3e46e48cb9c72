// Screen captures drawn by the SDL backend: a camera rendered into a texture, read back as RGB.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/io/resources.h"
#include "engine/view/camera.h"
#include "engine/view/render_texture.h"
#include "engine/view/screen.h"
#include "engine/render/screen_capture.h"
#include "engine/render/sdl_screen_capture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace tickle {
namespace {

class Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::SetRoot(std::filesystem::path(TICKLE_SOURCE_DIR) /
                       "tests/engine/render/sdl/fixtures");
    Screen::SetResolution(270, 480);
    SdlScreenCapture::Install();
    GameObject* go = world.CreateGameObject("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition({0, 0, -10});
    camera = go->AddComponent<Camera>();
    camera->SetBackgroundColor({0, 0, 1, 1});
    GameObject* s = world.CreateGameObject("Red");
    auto* sr = s->AddComponent<SpriteRenderer>();
    sr->sprite = "Sprites/red";
    sr->size = {2, 2};
    // A full-screen green overlay image: on the screen, never in a camera's texture.
    canvas = world.CreateGameObject("Canvas")->AddComponent<Canvas>();
    GameObject* panel = world.CreateGameObject("Panel", canvas->transform());
    auto* rt = panel->AddComponent<RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    panel->AddComponent<Image>()->SetColor({0, 1, 0, 1});
  }
  void TearDown() override { ScreenCapture::SetBackend(nullptr); }

  static void ExpectPixel(const RgbImage& image, int x, int row, int r, int g, int b) {
    const uint8_t* p = image.At(x, row);
    EXPECT_NEAR(p[0], r, 4) << "at " << x << "," << row;
    EXPECT_NEAR(p[1], g, 4) << "at " << x << "," << row;
    EXPECT_NEAR(p[2], b, 4) << "at " << x << "," << row;
  }

  World world;
  Camera* camera = nullptr;
  Canvas* canvas = nullptr;
};

TEST_F(Capture, CameraIntoTextureShowsTheWorldWithoutTheOverlay) {
  // Half the screen's size: the picture is the same, scaled.
  RenderTexture texture(135, 240);
  camera->SetTargetTexture(&texture);
  ScreenCapture::SetActiveTarget(&texture);
  ScreenCapture::Render(*camera, texture);
  RgbImage image = ScreenCapture::ReadPixels(0, 0, 135, 240);
  ASSERT_EQ(image.width, 135);
  ASSERT_EQ(image.height, 240);
  ExpectPixel(image, 67, 120, 255, 0, 0);  // centre: the sprite
  ExpectPixel(image, 2, 2, 0, 0, 255);     // corner: the camera's background
  ScreenCapture::SetActiveTarget(nullptr);
  camera->SetTargetTexture(nullptr);
}

TEST_F(Capture, ReadsOutsideTheSourceAreBlackAndTheSizeIsExact) {
  RenderTexture texture(100, 100);
  camera->SetTargetTexture(&texture);
  ScreenCapture::SetActiveTarget(&texture);
  ScreenCapture::Render(*camera, texture);
  // 20 px hang over the left and the top edges.
  RgbImage image = ScreenCapture::ReadPixels(-20, 40, 60, 80);
  ASSERT_EQ(image.width, 60);
  ASSERT_EQ(image.height, 80);
  ExpectPixel(image, 5, 40, 0, 0, 0);     // left of the texture
  ExpectPixel(image, 40, 5, 0, 0, 0);     // above it (top rows first)
  ExpectPixel(image, 30, 60, 0, 0, 255);  // inside: background
  ScreenCapture::SetActiveTarget(nullptr);
  camera->SetTargetTexture(nullptr);
}

TEST_F(Capture, ScreenReadShowsTheOverlay) {
  RgbImage image = ScreenCapture::ReadPixels(0, 0, 270, 480);
  ASSERT_EQ(image.width, 270);
  ExpectPixel(image, 135, 240, 0, 255, 0);
  // The same through the direct call, for a corner rectangle hanging off the screen.
  RgbImage corner = CaptureScreen({260, 470, 20, 20});
  ASSERT_EQ(corner.width, 20);
  ASSERT_EQ(corner.height, 20);
  ExpectPixel(corner, 5, 15, 0, 255, 0);  // on screen
  ExpectPixel(corner, 15, 5, 0, 0, 0);    // off its top-right
}

}  // namespace
}  // namespace tickle
