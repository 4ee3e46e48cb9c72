// Cost of drawing one frame of a level-sized scene (about 30 sprites and a titled canvas) at
// 1080x1920 with the software renderer, and proof that a steady frame allocates nothing.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/io/resources.h"
#include "engine/view/camera.h"
#include "engine/render/render_system.h"
#include "engine/view/screen.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include "bench/common/alloc_count.h"  // last: it replaces malloc

namespace tickle {
namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

// A level-like scene: a backdrop, a 3x4 board of cells with frames, a hero, the ogre and three
// items; an overlay canvas scaled for 1080x1920 with the level title.
struct Scene {
  Scene() {
    Log::SetStderr(false);
    Resources::SetRoot(std::filesystem::path(TICKLE_SOURCE_DIR) / "bench/render/fixtures");
    Screen::SetResolution(kWidth, kHeight);
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();

    Sprite("Sprites/background", {0, 0, 1}, {7.2f, 12.8f}, -10);
    for (int row = 0; row < 4; ++row) {
      for (int col = 0; col < 3; ++col) {
        Vector3 p{(col - 1) * 2.05f, (row - 1.5f) * 2.05f, 0};
        Sprite("Sprites/cell", p, {2, 2}, 0);
        Sprite("Sprites/frame", p, {2, 2}, 1);
      }
    }
    Sprite("Sprites/hero", {-2, -3, 0}, {1, 1}, 5);
    Sprite("Sprites/ogre", {2, 3, 0}, {1.5f, 1.5f}, 5);
    for (int i = 0; i < 3; ++i) Sprite("Sprites/star", {-1.0f + i, 1, 0}, {0.6f, 0.6f}, 4);

    GameObject* canvasGo = world.CreateGameObject("Canvas");
    canvasGo->AddComponent<Canvas>();
    canvasGo->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(0.5f);
    GameObject* title = world.CreateGameObject("Title", canvasGo->transform());
    auto* rt = title->AddComponent<RectTransform>();
    rt->SetAnchorMin({0.5f, 1});
    rt->SetAnchorMax({0.5f, 1});
    rt->SetSizeDelta({900, 140});
    rt->SetAnchoredPosition({0, -120});
    auto* text = title->AddComponent<Text>();
    text->SetText("Level 12");
    text->SetFontSize(96);
    text->SetFontStyle(FontStyle::Bold);
    text->SetAlignment(TextAnchor::MiddleCenter);

    target = SdlRenderBackend::CreateOffscreen(kWidth, kHeight);
    system = world.System<RenderSystem>();
  }
  void Sprite(const char* path, Vector3 p, Vector2 size, int order) {
    GameObject* go = world.CreateGameObject(path);
    go->transform()->SetPosition(p);
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = path;
    sr->size = size;
    sr->sortingOrder = order;
  }

  World world;
  std::unique_ptr<SdlRenderBackend> target;
  RenderSystem* system = nullptr;
};

void BM_SteadyFrameSoftware1080x1920(benchmark::State& state) {
  Scene scene;
  if (!scene.target) {
    state.SkipWithError("no off-screen target");
    return;
  }
  // The first frame rasterises every picture (and shows the allocation count is live); later
  // frames find them all in the cache.
  allocations = 0;
  counting = true;
  scene.system->DrawFrame(*scene.target);
  counting = false;
  state.counters["allocs/first"] = double(allocations.load());
  scene.system->DrawFrame(*scene.target);
  const int64_t texturesBefore = scene.target->textureCreations();
  int64_t frames = 0;
  allocations = 0;
  counting = true;
  for (auto _ : state) {
    scene.system->DrawFrame(*scene.target);
    ++frames;
  }
  counting = false;
  state.counters["sprites"] = double(scene.target->stats().sprites);
  state.counters["texts"] = double(scene.target->stats().texts);
  state.counters["allocs/frame"] =
      double(allocations.load()) / double(std::max<int64_t>(1, frames));
  state.counters["textures/frame"] = double(scene.target->textureCreations() - texturesBefore) /
                                     double(std::max<int64_t>(1, frames));
}
BENCHMARK(BM_SteadyFrameSoftware1080x1920)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Everything but the pixels: walking the tree, projecting, sorting, laying out the UI.
void BM_SteadyFrameNullBackend(benchmark::State& state) {
  Scene scene;
  NullRenderBackend null(kWidth, kHeight);
  scene.system->DrawFrame(null);
  for (auto _ : state) scene.system->DrawFrame(null);
  state.counters["sprites"] = double(null.stats().sprites);
}
BENCHMARK(BM_SteadyFrameNullBackend)->Unit(benchmark::kMicrosecond);

// The first frame: every SVG rasterised and the title rendered.
void BM_FirstFrameSoftware1080x1920(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();
    state.ResumeTiming();
    scene->system->DrawFrame(*scene->target);
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstFrameSoftware1080x1920)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
