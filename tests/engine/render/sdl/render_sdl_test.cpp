// Off-screen drawing of small scenes: what lands on which pixel, in which order, how see-through,
// and what a missing sprite or a text looks like.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/io/resources.h"
#include "engine/view/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/view/screen.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tickle {
namespace {

// Builds small worlds, draws them and compares pixels read back with the colours expected there.
// The scene fixture fixes the screen size, then makes a camera, an off-screen target and the
// render system; tests place sprites, draw, and find pixels through the camera's own projection or
// by screen position. A derived fixture adds a canvas for images and text. The tests at the end do
// without the fixture and cover counting and culling, PNG output, a window target and SVG size
// steps.
constexpr int kWidth = 270;
constexpr int kHeight = 480;

// Signed channels leave room for -1, which stands for a read that returned no pixel.
struct Rgb {
  int r, g, b;
};

// Within a few steps per channel: rasterising and blending round differently per platform.
::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 4) {
  // The tolerance is inclusive: with the default of 4, a channel of 251 still passes for 255 and
  // 250 does not.
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << got.r << "," << got.g << "," << got.b << ") wanted (" << want.r << ","
         << want.g << "," << want.b << ")";
}

// Shared scene: a camera at z = -10 looking towards +z, so a sprite at z = 0 is 10 units away and
// a smaller z is nearer. The world is declared first and so destroyed last, after the target.
class RenderScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::SetRoot(std::filesystem::path(TICKLE_SOURCE_DIR) /
                       "tests/engine/render/sdl/fixtures");
    // Screen and target share one size, so a point the camera projects can be read from the target
    // without scaling.
    Screen::SetResolution(kWidth, kHeight);
    GameObject* go = world.CreateGameObject("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition({0, 0, -10});
    camera = go->AddComponent<Camera>();
    camera->SetBackgroundColor({0, 0, 0, 1});
    target = SdlRenderBackend::CreateOffscreen(kWidth, kHeight);
    // A fatal failure in SetUp makes gtest skip the test body, so Draw can dereference the target
    // without checking it.
    ASSERT_TRUE(target);
    system = world.System<RenderSystem>();
  }

  // Adds a sprite object at the root of the world. Calls made later put their object later in the
  // tree, which settles the order between sprites of equal depth and sorting order.
  SpriteRenderer* Sprite(const char* sprite, Vector3 position, Vector2 size = {1, 1},
                         int order = 0) {
    GameObject* go = world.CreateGameObject(sprite);
    go->transform()->SetPosition(position);
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = sprite;
    sr->size = size;
    sr->sortingOrder = order;
    return sr;
  }

  // Draws straight into the target without world.Frame(), so only what a test changes itself
  // differs between two calls.
  void Draw() { system->DrawFrame(*target); }

  // Takes screen pixels with y counted up from the bottom. gtest's fatal assertions need a void
  // function, so a failed read is recorded and the size check keeps the indexing inside the
  // buffer.
  Rgb PixelAtScreen(float x, float y) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    EXPECT_TRUE(target->ReadPixels({x, y, 1, 1}, rgb, w, h));
    if (rgb.size() < 3) return {-1, -1, -1};
    return {rgb[0], rgb[1], rgb[2]};
  }
  // Depth matters here: away from the centre, the same x and y at another z project to another
  // pixel, so tests pass the sprite's own z.
  Rgb PixelAt(Vector3 worldPoint) {
    Vector3 s = camera->WorldToScreenPoint(worldPoint);
    return PixelAtScreen(s.x, s.y);
  }

  World world;
  Camera* camera = nullptr;
  std::unique_ptr<SdlRenderBackend> target;
  RenderSystem* system = nullptr;
};

TEST_F(RenderScene, SpritesShowTheirColoursWhereTheCameraProjectsThem) {
  Sprite("Sprites/red", {-1.5f, 2, 0});
  Sprite("Sprites/green", {1.5f, 2, 0});
  Sprite("Sprites/blue", {0, -3, 0});
  camera->SetBackgroundColor({0.2f, 0.2f, 0.2f, 1});
  Draw();
  EXPECT_TRUE(Near(PixelAt({-1.5f, 2, 0}), {255, 0, 0}));
  EXPECT_TRUE(Near(PixelAt({1.5f, 2, 0}), {0, 255, 0}));
  EXPECT_TRUE(Near(PixelAt({0, -3, 0}), {0, 0, 255}));
  // The blue sprite sits low on the screen: engine y up means it is drawn in the lower half.
  EXPECT_LT(camera->WorldToScreenPoint({0, -3, 0}).y, kHeight / 2.0f);
  // No sprite covers the origin, so the background shows: 0.2 * 255 = 51.
  EXPECT_TRUE(Near(PixelAt({0, 0, 0}), {51, 51, 51}));
}

TEST_F(RenderScene, NearerSpriteIsLargerOnScreen) {
  // One unit wide at 10 units from the camera, then at 5: the corner region just outside the
  // far sprite is covered once the sprite comes nearer.
  SpriteRenderer* sr = Sprite("Sprites/white", {0, 0, 0});
  // The sprite reaches 0.5 from its centre, so 0.7 lies outside. Moved to 5 units from the camera
  // it covers what a half width of 1.0 would at z = 0, and 0.7 falls inside.
  const Vector3 justOutside{0.7f, 0.7f, 0};
  Draw();
  EXPECT_TRUE(Near(PixelAt({0, 0, 0}), {255, 255, 255}));
  EXPECT_TRUE(Near(PixelAt(justOutside), {0, 0, 0}));
  sr->transform()->SetPosition({0, 0, -5});
  Draw();
  EXPECT_TRUE(Near(PixelAt(justOutside), {255, 255, 255}));
}

TEST_F(RenderScene, DrawOrderIsFarToNearThenSortingOrder) {
  struct Case {
    const char* what;
    float redZ, blueZ;
    int redOrder, blueOrder;
    bool redCreatedFirst;
    Rgb expected;
  };
  // In the first four cases the winner is created first, so tree order alone would give the other
  // colour. Only the last case, with depth and order equal, lets the later sprite win.
  const Case cases[] = {
      {"nearer wins over a higher order", -2, 0, 0, 5, true, {255, 0, 0}},
      {"nearer wins when created first", 0, -2, 0, 0, false, {0, 0, 255}},
      {"same depth: higher order on top", 0, 0, 3, 1, true, {255, 0, 0}},
      {"same depth: higher order on top (other way)", 0, 0, 1, 3, false, {0, 0, 255}},
      {"same depth and order: later in the tree on top", 0, 0, 0, 0, true, {0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteRenderer* red = nullptr;
    SpriteRenderer* blue = nullptr;
    if (c.redCreatedFirst) {
      red = Sprite("Sprites/red", {0, 0, c.redZ}, {2, 2}, c.redOrder);
      blue = Sprite("Sprites/blue", {0, 0, c.blueZ}, {2, 2}, c.blueOrder);
    } else {
      blue = Sprite("Sprites/blue", {0, 0, c.blueZ}, {2, 2}, c.blueOrder);
      red = Sprite("Sprites/red", {0, 0, c.redZ}, {2, 2}, c.redOrder);
    }
    Draw();
    EXPECT_TRUE(Near(PixelAt({0, 0, 0}), c.expected));
    // Both sprites must be gone before the next case draws, or they would take part in its
    // ordering.
    world.DestroyImmediate(red->gameObject());
    world.DestroyImmediate(blue->gameObject());
  }
}

TEST_F(RenderScene, MaterialAlphaBlendsAndHiddenSpritesDrawNothing) {
  Sprite("Sprites/blue", {0, 0, 0}, {3, 3});
  SpriteRenderer* red = Sprite("Sprites/red", {0, 0, -1}, {1, 1});
  red->material()->SetAlpha(0.5f);
  Draw();
  // Half of red over blue: 255 * 0.5 is about 128 in red, and the same share of blue remains. The
  // wider tolerance allows for rounding of the alpha.
  EXPECT_TRUE(Near(PixelAt({0, 0, -1}), {128, 0, 127}, 6));

  red->material()->SetAlpha(0);
  Draw();
  EXPECT_TRUE(Near(PixelAt({0, 0, -1}), {0, 0, 255}));

  // Alpha goes back to 1 so that only the tint can change the result.
  red->material()->SetAlpha(1);
  red->SetColor({0, 1, 0, 1});  // the tint multiplies the picture: red x green is black
  Draw();
  EXPECT_TRUE(Near(PixelAt({0, 0, -1}), {0, 0, 0}));

  // With the tint reset as well, deactivation is the only thing left that can hide the sprite.
  red->SetColor(Color::White());
  red->gameObject()->SetActive(false);
  Draw();
  EXPECT_TRUE(Near(PixelAt({0, 0, -1}), {0, 0, 255}));

  // One picture twice in a frame: each draw keeps its own alpha.
  SpriteRenderer* faint = Sprite("Sprites/red", {-1, 0, -1}, {0.5f, 0.5f});
  // Drawn from the same picture as the faint one; an alpha left over from that draw would turn
  // this one purple.
  SpriteRenderer* solid = Sprite("Sprites/red", {1, 0, -1}, {0.5f, 0.5f});
  faint->material()->SetAlpha(0.5f);
  Draw();
  EXPECT_TRUE(Near(PixelAt({-1, 0, -1}), {128, 0, 127}, 6));
  EXPECT_TRUE(Near(PixelAt({1, 0, -1}), {255, 0, 0}));
  (void)solid;
}

TEST_F(RenderScene, FlipMirrorsThePicture) {
  // Left half red, right half green; flipped, the left half shows green.
  SpriteRenderer* sr = Sprite("Sprites/red_green", {0, 0, 0}, {4, 2});
  Draw();
  // The sprite is 4 wide, so x = -1 and x = 1 are the middles of its halves, well away from the
  // seam.
  EXPECT_TRUE(Near(PixelAt({-1, 0, 0}), {255, 0, 0}));
  EXPECT_TRUE(Near(PixelAt({1, 0, 0}), {0, 255, 0}));
  sr->flipX = true;
  Draw();
  EXPECT_TRUE(Near(PixelAt({-1, 0, 0}), {0, 255, 0}));
  EXPECT_TRUE(Near(PixelAt({1, 0, 0}), {255, 0, 0}));
}

TEST_F(RenderScene, TransparentPartsShowWhatIsBehind) {
  // White bars at the top and bottom, a half-transparent one on the left, nothing in between.
  Sprite("Sprites/blue", {0, 0, 0}, {4, 4});
  // At 3 units high the bars end at 1.5, so the samples at 1.4 fall just inside the edge.
  Sprite("Sprites/bars", {0, 0, -1}, {3, 3});
  Draw();
  EXPECT_TRUE(Near(PixelAt({0, 0, -1}), {0, 0, 255}));             // the empty middle
  EXPECT_TRUE(Near(PixelAt({0, 1.4f, -1}), {255, 255, 255}));      // the top bar
  EXPECT_TRUE(Near(PixelAt({0, -1.4f, -1}), {255, 255, 255}));     // the bottom bar
  // Half white over blue lifts red and green to about 128 and leaves blue at 255.
  EXPECT_TRUE(Near(PixelAt({-1.4f, 0, -1}), {128, 128, 255}, 6));  // the see-through bar
}

TEST_F(RenderScene, MissingSpriteDrawsPlaceholderAndWarnsOnce) {
  LogCapture log;
  Sprite("Sprites/no_such_picture", {0, 0, 0}, {2, 2});
  Draw();
  // The second frame looks up the same missing sprite again and must not add a warning.
  Draw();
  Rgb p = PixelAt({0, 0, 0});
  EXPECT_GT(p.r, 180);
  EXPECT_LT(p.g, 40);
  EXPECT_GT(p.b, 180);
  size_t warnings = 0;
  // Counts only warnings that name this sprite, so an unrelated one cannot upset the result.
  for (auto& line : log.Lines())
    if (line.level == LogLevel::Warning &&
        line.msg.find("Sprites/no_such_picture") != std::string::npos)
      ++warnings;
  EXPECT_EQ(warnings, 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[render]"));
}

TEST_F(RenderScene, SteadyFrameCreatesNoTextures) {
  Sprite("Sprites/red", {-1, 0, 0});
  Sprite("Sprites/green", {1, 0, 0});
  Draw();
  const int64_t after = target->textureCreations();
  // Each test gets a new target, so the count after the first frame is one texture per distinct
  // picture.
  EXPECT_EQ(after, 2);
  Draw();
  Draw();
  EXPECT_EQ(target->textureCreations(), after);
}

TEST_F(RenderScene, ParticlesDrawInTheirColour) {
  GameObject* go = world.CreateGameObject("Sparks");
  go->transform()->SetPosition({1, 1, 0});
  auto* ps = go->AddComponent<ParticleSystem>();
  // With automatic play off, no speed and a point shape, the single emitted particle sits exactly
  // on the object's position.
  ps->playOnAwake = false;
  ps->shape = ParticleShape::Point;
  ps->startSpeed = 0;
  ps->startSize = 0.5f;
  ps->startColor = {1, 1, 0, 1};
  ps->Emit(1);
  ASSERT_EQ(ps->particleCount(), 1);
  Draw();
  EXPECT_TRUE(Near(PixelAt({1, 1, 0}), {255, 255, 0}));
}

class RenderCanvas : public RenderScene {
 protected:
  void SetUp() override {
    // The base runs first to set the screen size and the world's camera before the canvas is
    // added.
    RenderScene::SetUp();
    canvas = world.CreateGameObject("Canvas")->AddComponent<Canvas>();
  }
  // Positions and sizes are in screen pixels. Anchors keep their defaults, and the tests count
  // positions from the screen centre with y up.
  RectTransform* Element(const char* name, Vector2 position, Vector2 size) {
    GameObject* go = world.CreateGameObject(name, canvas->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
  }
  Canvas* canvas = nullptr;
};

TEST_F(RenderCanvas, ImagesDrawOverTheWorldAndFadeWithTheirGroup) {
  Sprite("Sprites/red", {0, 0, 0}, {4, 4});
  RectTransform* panel = Element("Panel", {0, 0}, {100, 100});
  auto* image = panel->gameObject()->AddComponent<Image>();
  image->SetColor({0, 1, 0, 1});
  Draw();
  // The red sprite also covers this pixel, so green proves that the canvas is drawn after the
  // world, and red must return once the group's alpha is 0.
  EXPECT_TRUE(Near(PixelAtScreen(kWidth / 2.0f, kHeight / 2.0f), {0, 255, 0}));

  auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
  group->SetAlpha(0);
  Draw();
  EXPECT_TRUE(Near(PixelAtScreen(kWidth / 2.0f, kHeight / 2.0f), {255, 0, 0}));
}

TEST_F(RenderCanvas, TextRendersVisiblePixelsInItsBox) {
  // Centred at 135 across and 240 + 100 = 340 up, the box spans 10 to 260 and 300 to 380, which is
  // the rectangle read below.
  RectTransform* label = Element("Title", {0, 100}, {250, 80});
  auto* text = label->gameObject()->AddComponent<Text>();
  text->SetText("Level 12");
  text->SetFontSize(40);
  text->SetAlignment(TextAnchor::MiddleCenter);
  Draw();
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  // The box: centred horizontally, 100 px above the centre.
  ASSERT_TRUE(target->ReadPixels({10, kHeight / 2.0f + 60, 250, 80}, rgb, w, h));
  int lit = 0;
  // Three bytes per pixel; the box holds 20000 pixels, so 200 lit ones ask for just over one
  // percent.
  for (size_t i = 0; i < rgb.size(); i += 3) lit += rgb[i] > 128 && rgb[i + 1] > 128;
  EXPECT_GT(lit, 200);
  // Nothing outside the box: the row band below it stays background.
  ASSERT_TRUE(target->ReadPixels({0, 0, float(kWidth), kHeight / 2.0f}, rgb, w, h));
  // ASSERT stops at the first stray byte rather than reporting up to 194400 of them.
  for (size_t i = 0; i < rgb.size(); ++i) ASSERT_EQ(rgb[i], 0) << "at byte " << i;
}

TEST(RenderBackendNull, CountsWhatWouldBeDrawnAndCullsWhatTheCameraCannotSee) {
  Screen::SetResolution(kWidth, kHeight);
  World world;
  GameObject* camGo = world.CreateGameObject("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition({0, 0, -10});
  camGo->AddComponent<Camera>();
  auto add = [&](Vector3 p) {
    GameObject* go = world.CreateGameObject("S");
    go->transform()->SetPosition(p);
    go->AddComponent<SpriteRenderer>()->sprite = "Sprites/any";
  };
  add({0, 0, 0});
  add({0, 0, -20});  // behind the camera
  add({100, 0, 0});  // far off to the side
  RenderSystem* system = world.System<RenderSystem>();
  // The frame runs through the world and the system's own backend, so counts are checked here
  // instead of pixels.
  world.Frame();
  EXPECT_EQ(system->backend().stats().sprites, 1);
  EXPECT_EQ(system->lastFrame().culled, 2);
}

TEST(RenderBackendSdl, SavesTheFrameAsPngOfItsSize) {
  auto target = SdlRenderBackend::CreateOffscreen(64, 32);
  ASSERT_TRUE(target);
  target->BeginFrame({1, 0, 0, 1});
  target->EndFrame();
  // The process id keeps test processes running at the same time from overwriting each other's
  // file.
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("render_sdl_test_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(target->SavePng(file.string()));
  SDL_Surface* png = IMG_Load(file.string().c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, 64);
  EXPECT_EQ(png->h, 32);
  SDL_FreeSurface(png);
  std::filesystem::remove(file);

  LogCapture log;
  // A zero width must give null and log an error carrying the requested size.
  EXPECT_EQ(SdlRenderBackend::CreateOffscreen(0, 10), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[render] off-screen target 0x10"));
}

TEST(RenderBackendSdl, WindowBackendDrawsOnTheDummyVideoDriver) {
  // SDL picks its video driver when the video subsystem starts, so this has to come first; the 1
  // replaces a value already set.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("test", 0, 0, 90, 60, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    // The inner scope destroys the backend, and the renderer tied to the window, before
    // SDL_DestroyWindow runs.
    auto view = SdlRenderBackend::CreateForWindow(window, false);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->width(), 90);
    EXPECT_EQ(view->height(), 60);
    view->BeginFrame({0, 0, 0, 1});
    QuadDraw bottomLeft;
    bottomLeft.corners[0] = {0, 0};
    bottomLeft.corners[1] = {0, 10};
    bottomLeft.corners[2] = {10, 10};
    bottomLeft.corners[3] = {10, 0};
    bottomLeft.color = {1, 1, 0, 1};
    view->DrawQuad(bottomLeft);
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    // Read before EndFrame, since SDL leaves the back buffer undefined after presenting. Flat
    // opaque colours allow an exact comparison.
    ASSERT_TRUE(view->ReadPixels({2, 2, 1, 1}, rgb, w, h));
    EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 255, 0}));
    ASSERT_TRUE(view->ReadPixels({2, 50, 1, 1}, rgb, w, h));  // top-left stays clear
    EXPECT_EQ(rgb, (std::vector<uint8_t>{0, 0, 0}));
    view->EndFrame();
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(RenderBackendSdl, SvgRasterSizesStepByHalfOctaves) {
  struct Case {
    float needed;
    int bucket;
  };
  // Widths grow by a factor of sqrt(2) from 16 up to a cap of 4096. 17 needs 16 * 1.414 = 22.63,
  // rounded to 23, while 23 is already above 22.63 and moves on to 32. 1080 goes to 1024 * 1.414 =
  // 1448.
  const Case cases[] = {{1, 16},    {16, 16},   {17, 23},     {22, 23},    {23, 32},
                        {100, 128}, {129, 181}, {1080, 1448}, {5000, 4096}};
  for (const Case& c : cases)
    EXPECT_EQ(SdlSpriteCache::BucketWidth(c.needed), c.bucket) << c.needed;
}

}  // namespace
}  // namespace tickle
