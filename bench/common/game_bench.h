// What the game's benchmarks share: a headless app over the shipped assets, and drawing its
// frames with the software renderer.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/app_context.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_render_backend.h"

namespace tickle {

/// The shipped assets and a temporary data folder (a first launch unless prefs say otherwise).
inline AppOptions ShippedGameOptions() {
  AppOptions o;
  o.assets = std::filesystem::path(TICKLE_SOURCE_DIR) / "assets";
  o.temporaryDataDir = true;
  return o;
}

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
