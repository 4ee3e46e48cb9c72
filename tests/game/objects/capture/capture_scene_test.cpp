// The win screenshot from the play scene: the game controller's capture of the whole screen
// writes the shared file and opens the share sheet, seen in the trace.
#include <SDL2/SDL_image.h>

#include <filesystem>

#include "engine/platform/app_paths.h"
#include "game/objects/image_capturing.h"
#include "tests/game/core/game_fixture.h"

namespace tickle::test {
namespace {

namespace fs = std::filesystem;

class CaptureScene : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    cache_ = MakeTemporaryDir("tickle-capture-scene");
    AppPaths::SetTemporaryCachePath(cache_);
    Screen::SetResolution(360, 640);
  }
  void TearDown() override {
    AppPaths::SetTemporaryCachePath({});
    GameFixture::TearDown();
    std::error_code ec;
    fs::remove_all(cache_, ec);
  }
  fs::path cache_;
};

TEST_F(CaptureScene, CapturePose2WhenWinSharesAPictureOfTheWholeScreen) {
  StartGame();
  ASSERT_NE(gc().imageCapturing.get(), nullptr);
  gc().CapturePose2WhenWin();
  EXPECT_EQ(Count("share"), 0);  // not before the end of the frame
  world->Frame();
  ASSERT_EQ(Count("share"), 1);
  const fs::path file = cache_ / "shared img.png";
  EXPECT_EQ(Count("share", "file", file.string()), 1);
  EXPECT_EQ(Count("share", "title", "TickleTheOgre"), 1);

  SDL_Surface* png = IMG_Load(file.c_str());
  ASSERT_NE(png, nullptr) << IMG_GetError();
  EXPECT_EQ(png->w, 360);
  EXPECT_EQ(png->h, 640);
  EXPECT_EQ(png->format->BitsPerPixel, 24);
  SDL_FreeSurface(png);
}

}  // namespace
}  // namespace tickle::test
