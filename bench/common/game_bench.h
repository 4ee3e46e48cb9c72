// What the game's benchmarks share: a headless app over the shipped assets, started as on a
// later launch, and drawing its frames with the software renderer.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "app/app_context.h"
#include "engine/core/world.h"
#include "engine/io/preferences.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/view/screen.h"

namespace tickle {

/// The shipped assets and a temporary data folder (a first launch unless prefs say otherwise).
inline AppOptions ShippedGameOptions() {
  AppOptions o;
  o.assets = std::filesystem::path(TICKLE_SOURCE_DIR) / "assets";
  o.temporaryDataDir = true;
  return o;
}

/// The game on a later launch, headless (fixed clock) on a 1080x1920 screen: its data folder holds
/// "FirstOpenKey" 0 (the first launch is over, so no tutorial level is forced) and then `prefs`,
/// and it has started and run its first frame, on the main menu.
struct LaterLaunch {
  explicit LaterLaunch(std::initializer_list<std::pair<std::string_view, int32_t>> prefs = {})
      : app(ShippedGameOptions()) {
    Screen::SetResolution(1080, 1920);
    Preferences::Main().SetInt("FirstOpenKey", 0);
    for (const auto& [key, value] : prefs) Preferences::Main().SetInt(key, value);
    app.Start();
    app.world().Frame();
  }
  World& world() { return app.world(); }
  AppContext app;
};

/// Draws `world`'s frames into a 1080x1920 off-screen software target; false (and the benchmark
/// skipped) when there is none.
inline bool DrawInSoftware(World& world, benchmark::State& state) {
  auto target = SdlRenderBackend::CreateOffscreen(1080, 1920);
  if (!target) {
    state.SkipWithError("no off-screen target");
    return false;
  }
  world.System<RenderSystem>()->SetBackend(std::move(target));
  return true;
}

}  // namespace tickle
