// The screenshot command: the same start-up and level load as a `load` scenario line, game time
// on the fixed clock, then one off-screen frame.
#include "app/screenshot_cmd.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/level_driver.h"
#include "app/scenario.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/preferences.h"
#include "engine/render/render_system.h"
#include "engine/view/screen.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/render/sdl_screen_capture.h"
#include "game/core/game_controller.h"
#include "game/core/section_settings.h"
#include "game/level/level.h"
#include "game/ui/ui_controller.h"

namespace tickle {

namespace {
int Fail(const std::string& message) {
  Log::Error("[app] screenshot: " + message);
  return 1;
}
}  // namespace

std::string DrawFramePng(World& world, const std::string& file, int width, int height) {
  std::unique_ptr<SdlRenderBackend> target = SdlRenderBackend::CreateOffscreen(width, height);
  if (!target) return "no off-screen target";
  target->SetAspectRange(kGameAspects);
  RenderSystem* system = world.GetSystem<RenderSystem>();
  std::unique_ptr<RenderSystem> passing;
  if (!system) {
    passing = std::make_unique<RenderSystem>(world);
    system = passing.get();
  }
  system->DrawFrame(*target);
  if (!target->SavePng(file)) return "\"" + file + "\" was not written";
  return {};
}

int RunScreenshot(const AppOptions& options, int level, double seconds, const std::string& outPng,
                  int width, int height) {
  if (width < 1 || height < 1)
    return Fail("size " + std::to_string(width) + "x" + std::to_string(height) +
                " must be at least 1x1");
  if (level < 1 || level > SectionSettings::TotalLevel)
    return Fail("level " + std::to_string(level) + " is not between 1 and " +
                std::to_string(SectionSettings::TotalLevel));
  if (!(seconds >= 0 && seconds <= kMaxSeconds))
    return Fail("time " + std::to_string(seconds) + " s must be 0 or more seconds, at most " +
                std::to_string(int(kMaxSeconds)));
  if (outPng.empty()) return Fail("no output file");

  AppOptions headless = options;
  headless.headless = true;
  if (headless.dataDir.empty()) headless.temporaryDataDir = true;
  AppContext app(headless);
  if (!app.ok()) return 1;
  const Viewport game = FitAspect(width, height, kGameAspects);
  Screen::SetResolution(game.width, game.height);
  // The game's own screen captures draw for real too.
  SdlScreenCapture::Install();
  World& world = app.world();
  // Not a first launch: that would load level 1 by itself and show its tutorial hint on
  // whatever level is loaded a quarter of a second later.
  Preferences::Main().SetInt("FirstOpenKey", 0);
  if (!app.Start()) return Fail("the play scene \"Scenes/Play\" did not load");
  world.Frame();  // the scene's first frame: its start-up flow runs

  if (!GameController::instance) return Fail("the play scene has no GameController");
  if (!OpenLevel(level))
    return Fail("level " + std::to_string(level) + " did not load (\"" +
                std::string(GameController::LevelPath) + std::to_string(level) + "\")");
  world.RunFor(seconds);

  if (std::string problem = DrawFramePng(world, outPng, width, height); !problem.empty()) return Fail(problem);
  char at[32];
  std::snprintf(at, sizeof at, "%.2f", seconds);
  Log::Info("[app] screenshot: level " + std::to_string(level) + " at " + at + " s written to " +
            outPng);
  app.Quit();
  return 0;
}

}  // namespace tickle
