// The level screenshot: the 64-pixel rule, the PNG it writes (read back with SDL2_image), the
// share sheet it opens and the render state it leaves behind.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/share_sheet.h"
#include "engine/view/camera.h"
#include "engine/render/png_writer.h"
#include "engine/view/screen.h"
#include "engine/render/screen_capture.h"
#include "game/objects/image_capturing.h"

namespace tickle {
namespace {

namespace fs = std::filesystem;

// Drives ImageCapturing in a small world and checks what comes out: the PNG on disk, the "share"
// records in the trace and the camera's state afterwards. A screenshot is just a request until
// world.Frame() ends, so the tests ask, step one frame and then read the file and the collected
// records. The fixture redirects the cache to a new temporary directory and puts the global
// settings it touched back when a test ends. The remaining tests cover the PNG writer's error
// lines and how the cache folder is chosen and protected, which involves changing the process
// environment and restoring it.
struct Png {
  int width = 0, height = 0, bitsPerPixel = 0;
  std::vector<std::array<uint8_t, 3>> pixels;  // row-major, top row first
  // Does no bounds check, and an image that failed to load has no pixels, so callers ASSERT the
  // width first. In a 100 by 100 image At(99, 99) reads index 99 * 100 + 99 = 9999, the last one.
  std::array<uint8_t, 3> At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Reads a PNG with SDL2_image; an empty result (width 0) when it does not open.
Png ReadPng(const fs::path& file) {
  Png png;
  SDL_Surface* s = IMG_Load(file.c_str());
  if (!s) return png;
  png.width = s->w;
  png.height = s->h;
  png.bitsPerPixel = s->format->BitsPerPixel;
  // SDL allows direct access to the pixels of some surfaces only between lock and unlock.
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      // Rows are stepped by pitch, not by width times pixel size, because SDL may pad them: a row
      // of 90 pixels at 3 bytes needs 270 bytes but can take up 272.
      const uint8_t* p =
          static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
      // A 24-bit pixel fills three of these four bytes, so the fourth has to start at zero.
      // Copying with memcpy also avoids a misaligned 32-bit read, as 3-byte pixels do not fall on
      // 4-byte boundaries.
      uint32_t value = 0;
      std::memcpy(&value, p, s->format->BytesPerPixel);
      std::array<uint8_t, 3> rgb;
      SDL_GetRGB(value, s->format, &rgb[0], &rgb[1], &rgb[2]);
      png.pixels.push_back(rgb);
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return png;
}

// Gives each test its own cache directory, a camera with a known background and an active capturer
// that uses it. The cache path, screen size, trace sinks and share history are process-wide, so
// SetUp sets them and TearDown undoes what would leak into the next test.
class Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X characters in place with the name it
    // made.
    char pattern[] = "/tmp/tickle-capture-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    cache_ = fs::path(pattern) / "cache";  // missing until the first capture makes it
    AppPaths::SetTemporaryCachePath(cache_);
    // The history outlives a test, and ShownCount() is compared with exact numbers below.
    ShareSheet::ResetHistory();
    // Must come before MakeCapturing(): the capturer's render target takes the screen size at its
    // creation and keeps it.
    Screen::SetResolution(320, 480);
    // The sink holds a pointer to this fixture, so it has to be removed before the fixture goes
    // away.
    sink_ = Trace::AddSink([this](std::string_view kind, const std::vector<TraceField>& fields) {
      if (kind == "share") shares.push_back(fields);
    });
    world.SetFixedClock(true);
    GameObject* cam = world.CreateGameObject("Capture Camera");
    camera = cam->AddComponent<Camera>();
    // Gives the expected pixel 255, 128, 0, since half of 255 is 127.5 and is rounded up.
    camera->SetBackgroundColor(Color(1, 0.5f, 0));
    capturing = MakeCapturing();
  }
  void TearDown() override {
    Trace::RemoveSink(sink_);
    // An empty path removes the override, and the lookup goes back to the environment.
    AppPaths::SetTemporaryCachePath({});
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
    // With an error code remove_all reports a failure instead of throwing out of TearDown. The
    // parent is removed because it is the directory mkdtemp made.
    std::error_code ec;
    fs::remove_all(cache_.parent_path(), ec);
  }

  // The object stays inactive while the component is added, so the camera is already assigned when
  // the capturer becomes active.
  ImageCapturing* MakeCapturing() {
    GameObject* go = world.CreateGameObject("ImageCapturing");
    go->SetActive(false);
    auto* c = go->AddComponent<ImageCapturing>();
    c->captureCamera = camera;
    go->SetActive(true);
    return c;
  }
  fs::path SharedFile() const { return cache_ / "shared img.png"; }
  // The fallback text differs from every value the tests expect, so a missing field shows up as a
  // readable mismatch.
  static std::string Text(const std::vector<TraceField>& fields, const char* key) {
    for (auto& f : fields)
      if (f.key == key) return std::get<std::string>(f.value);
    return "<missing>";
  }

  World world;
  Camera* camera = nullptr;
  ImageCapturing* capturing = nullptr;
  // One entry for each "share" record, in the order they were traced.
  std::vector<std::vector<TraceField>> shares;

 private:
  fs::path cache_;
  int sink_ = 0;
};

// The limit is inclusive and holds for each side separately: 64 by 64 passes, while 63 by 200 and
// 200 by 63.9 are refused. Fractions are cut off, so 100.7 by 80.2 becomes 100 by 80.
TEST_F(Capture, SizesAtTheLimitAreCapturedAndRoundedDown) {
  struct Case {
    Rect rect;
    bool captured;
    int width, height;
  } cases[] = {
      {{0, 0, 64, 64}, true, 64, 64},     {{0, 0, 63, 200}, false, 0, 0},
      {{0, 0, 200, 63.9f}, false, 0, 0},  {{10, 20, 100.7f, 80.2f}, true, 100, 80},
      {{0, 0, 320, 480}, true, 320, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.width << " x " << c.rect.height);
    std::error_code ec;
    // Otherwise the picture of an earlier case could pass for this one. The error code covers the
    // first round, when there is no file yet.
    fs::remove(SharedFile(), ec);
    shares.clear();
    capturing->TakeLevelScreenshot(c.rect);
    world.Frame();
    Png png = ReadPng(SharedFile());
    if (!c.captured) {
      EXPECT_FALSE(fs::exists(SharedFile()));
      EXPECT_TRUE(shares.empty());
      continue;
    }
    // A file that could not be read has width 0 and stops the test here with SDL_image's reason.
    ASSERT_EQ(png.width, c.width) << IMG_GetError();
    EXPECT_EQ(png.height, c.height);
    EXPECT_EQ(png.bitsPerPixel, 24);  // RGB, no alpha
    EXPECT_EQ(shares.size(), 1u);
  }
}

// The file must be absent right after the request and present after one frame. Two opposite
// corners are sampled, so a picture filled just in part would not pass.
TEST_F(Capture, TheCaptureRunsAtTheEndOfTheFrameAndShowsTheCameraView) {
  capturing->TakeLevelScreenshot(Rect(0, 0, 100, 100));
  EXPECT_FALSE(fs::exists(SharedFile()));
  world.Frame();
  Png png = ReadPng(SharedFile());
  ASSERT_EQ(png.width, 100);
  // The null backend draws the camera's background: orange.
  EXPECT_EQ(png.At(0, 0), (std::array<uint8_t, 3>{255, 128, 0}));
  EXPECT_EQ(png.At(99, 99), (std::array<uint8_t, 3>{255, 128, 0}));
}

// Checks the request twice, through the trace fields and through ShareSheet's own record of the
// last sheet, so the two cannot drift apart unnoticed.
TEST_F(Capture, TheShareSheetGetsTheFileSubjectTextAndTitle) {
  capturing->TakeLevelScreenshot(Rect(0, 0, 64, 64));
  world.Frame();
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(Text(shares[0], "file"), SharedFile().string());
  EXPECT_EQ(Text(shares[0], "subject"), "Get for free now!");
  EXPECT_EQ(Text(shares[0], "text"), "Velandro would be proud of you!");
  EXPECT_EQ(Text(shares[0], "title"), "TickleTheOgre");
  auto last = ShareSheet::LastShown();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->files, std::vector<std::string>{SharedFile().string()});
  EXPECT_EQ(last->title, "TickleTheOgre");
}

// During the capture the camera points at the render texture. Afterwards the camera, the active
// target and the cached texture must be null again, while the render texture itself is kept.
TEST_F(Capture, AfterACaptureTheCameraRendersToTheScreenAgain) {
  capturing->TakeLevelScreenshot(Rect(0, 0, 64, 64));
  world.Frame();
  EXPECT_EQ(camera->targetTexture(), nullptr);
  EXPECT_EQ(ScreenCapture::activeTarget(), nullptr);
  EXPECT_EQ(capturing->cachedTexture, nullptr);
  ASSERT_NE(capturing->renderTexture, nullptr);
}

// Two requests before one frame are both carried out, in the order they were made. They share one
// file name, so two sheets open but just the 90 by 70 picture remains.
TEST_F(Capture, CapturesOfOneFrameRunInTurnEachWithItsOwnSheet) {
  capturing->TakeLevelScreenshot(Rect(0, 0, 64, 64));
  capturing->TakeLevelScreenshot(Rect(0, 0, 90, 70));
  world.Frame();
  EXPECT_EQ(shares.size(), 2u);
  EXPECT_EQ(ShareSheet::ShownCount(), 2);
  Png png = ReadPng(SharedFile());
  EXPECT_EQ(png.width, 90);  // the second capture overwrote the first
  EXPECT_EQ(png.height, 70);
}

// The target is made at 320 by 480 in SetUp, and the later change to 640 by 960 does not resize
// it. The picture still gets the new screen's size, so part of it lies outside the target.
TEST_F(Capture, TheTargetKeepsTheScreenSizeOfItsCreation) {
  ASSERT_NE(capturing->renderTexture, nullptr);
  EXPECT_EQ(capturing->renderTexture->width(), 320);
  EXPECT_EQ(capturing->renderTexture->height(), 480);
  Screen::SetResolution(640, 960);
  capturing->CaptureWholeScreen();  // the whole new screen, read from the smaller target
  world.Frame();
  EXPECT_EQ(capturing->renderTexture->width(), 320);
  Png png = ReadPng(SharedFile());
  ASSERT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 960);
  // Pixels beyond the target read as black; the top-left corner of the image is beyond it.
  EXPECT_EQ(png.At(0, 0), (std::array<uint8_t, 3>{0, 0, 0}));
  // The last image row is y 0 in engine space, which lies inside the 480 rows of the target and so
  // shows the background.
  EXPECT_EQ(png.At(0, 959), (std::array<uint8_t, 3>{255, 128, 0}));
}

// The request is made while the object is active and dropped by the deactivation before the frame
// ends, so neither a file nor a sheet appears.
TEST_F(Capture, ADeactivatedCapturerDropsItsPendingCapture) {
  capturing->TakeLevelScreenshot(Rect(0, 0, 64, 64));
  capturing->gameObject()->SetActive(false);
  world.Frame();
  EXPECT_FALSE(fs::exists(SharedFile()));
  EXPECT_TRUE(shares.empty());
}

// A backend that paints each pixel with its own source coordinates, to check where the
// rectangle is cut and which way up it is written.
class CoordinateBackend : public ScreenCaptureBackend {
 public:
  // Paints nothing and just records its arguments. The camera's target is noted here because it is
  // null again once the capture is over.
  void Render(Camera& camera, RenderTexture& target) override {
    renderedCamera = &camera;
    renderedTarget = &target;
    cameraTargetDuringRender = camera.targetTexture();
  }
  // Row 0 is the top of the picture, so the green value counts down from y + height - 1. The
  // values are cut to 8 bits, so a rectangle reaching past coordinate 255 would wrap round and
  // become ambiguous.
  RgbImage ReadPixels(const RenderTexture* source, int x, int y, int width, int height) override {
    readSource = source;
    RgbImage image(width, height);
    for (int row = 0; row < height; ++row) {
      for (int col = 0; col < width; ++col) {
        uint8_t* p = image.At(col, row);
        p[0] = uint8_t(x + col);
        p[1] = uint8_t(y + height - 1 - row);
        p[2] = 7;
      }
    }
    return image;
  }
  Camera* renderedCamera = nullptr;
  const RenderTexture* renderedTarget = nullptr;
  const RenderTexture* cameraTargetDuringRender = nullptr;
  const RenderTexture* readSource = nullptr;
};

TEST_F(Capture, ABackendRendersTheCaptureCameraIntoTheTargetAndIsReadFromIt) {
  CoordinateBackend backend;
  ScreenCapture::SetBackend(&backend);
  // The offset differs between x and y, so swapped axes would show. The width 64.5 is cut to 64.
  capturing->TakeLevelScreenshot(Rect(10, 20, 64.5f, 70));
  world.Frame();
  // Unset before the checks, because a failing ASSERT leaves the test at once and the capture code
  // would keep a pointer to a destroyed local.
  ScreenCapture::SetBackend(nullptr);

  EXPECT_EQ(backend.renderedCamera, camera);
  EXPECT_EQ(backend.renderedTarget, capturing->renderTexture.get());
  EXPECT_EQ(backend.cameraTargetDuringRender, capturing->renderTexture.get());
  EXPECT_EQ(backend.readSource, capturing->renderTexture.get());
  Png png = ReadPng(SharedFile());
  ASSERT_EQ(png.width, 64);
  ASSERT_EQ(png.height, 70);
  // Top-left of the image is the rectangle's upper-left pixel: x 10, y 20 + 70 - 1.
  EXPECT_EQ(png.At(0, 0), (std::array<uint8_t, 3>{10, 89, 7}));
  // The lower-right pixel has x 10 + 63 = 73 and y 20 + 70 - 1 - 69 = 20.
  EXPECT_EQ(png.At(63, 69), (std::array<uint8_t, 3>{73, 20, 7}));
}

TEST(PngWriter, FailuresNameTheFileInOneErrorLine) {
  LogCapture log;
  // The path could be written, so it is the zero width that makes this fail.
  EXPECT_FALSE(WritePng(RgbImage(0, 5), "/tmp/never-written.png"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "[render] cannot write PNG \"/tmp/never-written.png\""));
  // Here the image is valid and the folder is missing.
  EXPECT_FALSE(WritePng(RgbImage(2, 3), "/nonexistent-dir/x.png"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent-dir/x.png"));
  // A full disk refuses the bytes only when the file is closed.
  EXPECT_FALSE(WritePng(RgbImage(2, 3), "/dev/full"));
  // On Linux /dev/full can be opened, but writes to it fail with this system error, which the log
  // line must carry.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"/dev/full\": No space left on device"));
  EXPECT_EQ(log.Count(LogLevel::Error), 3u);
}

// Sets or clears one environment variable for the life of the guard.
class EnvGuard {
 public:
  // A null value clears the variable. The old value is copied because the pointer from getenv may
  // not survive the next setenv or unsetenv.
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    // Kept apart from the text, so that a variable that was set but empty is restored as such and
    // not removed.
    had_ = std::getenv(name) != nullptr;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvGuard() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

 private:
  // Not copied, so the name must outlive the guard; the tests pass string literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Masks out the file type and keeps the nine permission bits. A path that cannot be read gives 0,
// which never equals the expected 0700.
mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST_F(Capture, APictureThatWasNotWrittenIsNotShared) {
  // A first picture is shared; the next ones cannot be written, and their sheet stays closed
  // instead of showing the old picture or a missing file.
  capturing->TakeLevelScreenshot(Rect(0, 0, 64, 64));
  world.Frame();
  ASSERT_EQ(shares.size(), 1u);
  // The lambdas capture nothing, which lets them convert to plain function pointers.
  struct Case {
    const char* what;
    void (*breakIt)(const fs::path& cache);
    const char* line;
  };
  const Case cases[] = {
      {"the disk is full",
       [](const fs::path& cache) {
         fs::remove(cache / "shared img.png");
         // Writing through the link reaches /dev/full, so the name exists but takes no data.
         fs::create_symlink("/dev/full", cache / "shared img.png");
       },
       "No space left on device"},
      {"the cache folder cannot be made",
       [](const fs::path& cache) {
         fs::remove_all(cache);
         // A regular file now holds the folder's name, so the directory cannot be created there.
         std::ofstream(cache) << "a file where the folder goes";
       },
       "[platform] cannot create cache directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.breakIt(AppPaths::TemporaryCachePath());
    // Created after the damage is done and anew for each case, so exactly one error line can be
    // expected.
    LogCapture log;
    capturing->TakeLevelScreenshot(Rect(0, 0, 90, 70));
    world.Frame();
    // Still the one sheet from the first picture.
    EXPECT_EQ(shares.size(), 1u);
    EXPECT_EQ(ShareSheet::ShownCount(), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.line));
    EXPECT_EQ(camera->targetTexture(), nullptr);  // the capture still cleaned up
    EXPECT_EQ(ScreenCapture::activeTarget(), nullptr);
  }
}

TEST_F(Capture, TheCacheFolderIsPrivateToTheUser) {
  // Made private, with the missing folders above it; an existing one is made private too.
  const fs::path cache = AppPaths::TemporaryCachePath() / "deeper" / "tickle-the-ogre";
  // From here on SharedFile() names the old place, so the checks use this path. It lies below the
  // fixture's directory and is removed with it.
  AppPaths::SetTemporaryCachePath(cache);
  capturing->TakeLevelScreenshot(Rect(0, 0, 64, 64));
  world.Frame();
  ASSERT_TRUE(fs::exists(cache / "shared img.png"));
  EXPECT_EQ(ModeOf(cache), 0700u);
  EXPECT_EQ(ModeOf(cache.parent_path()), 0700u);
  // Opens the folder to others, and the next capture must narrow it to 0700 again.
  fs::permissions(cache, fs::perms(0755));
  capturing->TakeLevelScreenshot(Rect(0, 0, 64, 64));
  world.Frame();
  EXPECT_EQ(ModeOf(cache), 0700u);
  EXPECT_EQ(shares.size(), 2u);
}

TEST_F(Capture, WithoutAHomeNothingIsWrittenOrShared) {
  // Neither the working directory nor the system's shared temporary folder takes the picture.
  char pattern[] = "/tmp/tickle-nohome-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path scratch = pattern;
  fs::create_directories(scratch / "cwd");
  fs::create_directories(scratch / "tmp");
  const fs::path before = fs::current_path();
  // A picture written to a relative path would now land in this empty folder, where the check at
  // the end finds it.
  fs::current_path(scratch / "cwd");
  {
    // The guards live in this inner block, so the environment is restored before the final checks.
    EnvGuard home("HOME", nullptr), xdg("XDG_CACHE_HOME", nullptr);
    EnvGuard tmp("TMPDIR", (scratch / "tmp").c_str());
    // The fixture's override would win over the environment, so it is removed first.
    AppPaths::SetTemporaryCachePath({});
    EXPECT_TRUE(AppPaths::TemporaryCachePath().empty());
    EXPECT_TRUE(ImageCapturing::SharedFilePath().empty());
    LogCapture log;
    capturing->TakeLevelScreenshot(Rect(0, 0, 64, 64));
    world.Frame();
    EXPECT_TRUE(shares.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "[platform] no cache directory: neither XDG_CACHE_HOME nor HOME is set"));
  }
  // Leaves the scratch directory before it is deleted; later tests need a working directory that
  // exists.
  fs::current_path(before);
  EXPECT_TRUE(fs::is_empty(scratch / "cwd"));
  EXPECT_TRUE(fs::is_empty(scratch / "tmp"));
  fs::remove_all(scratch);
}

// An override comes first, then an absolute XDG_CACHE_HOME, then .cache under HOME. The relative
// XDG value is passed over, as the XDG specification asks.
TEST(AppPathsTest, TheCacheFollowsXdgThenHome) {
  AppPaths::SetTemporaryCachePath({});
  const char* oldXdg = getenv("XDG_CACHE_HOME");
  // Copied before the first setenv, which may invalidate the pointer; oldXdg itself is used later
  // just to tell set from unset.
  std::string saved = oldXdg ? oldXdg : "";
  setenv("XDG_CACHE_HOME", "/var/cache-test", 1);
  EXPECT_EQ(AppPaths::TemporaryCachePath(), fs::path("/var/cache-test/tickle-the-ogre"));
  setenv("XDG_CACHE_HOME", "relative/ignored", 1);
  // The fallback can be checked only where HOME holds an absolute path.
  if (const char* home = getenv("HOME"); home && *home == '/') {
    EXPECT_EQ(AppPaths::TemporaryCachePath(), fs::path(home) / ".cache/tickle-the-ogre");
  }
  // XDG_CACHE_HOME is still set at this point, and the override takes its place.
  AppPaths::SetTemporaryCachePath("/elsewhere");
  EXPECT_EQ(AppPaths::TemporaryCachePath(), fs::path("/elsewhere"));
  AppPaths::SetTemporaryCachePath({});
  if (oldXdg)
    setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace tickle
