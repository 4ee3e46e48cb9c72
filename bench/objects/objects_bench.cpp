// Costs of the level-object helpers that run during play: a pool hand-out and give-back of a
// warm instance, and encoding a full-screen screenshot.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/template.h"
#include "engine/render/png_writer.h"
#include "engine/render/screen_capture.h"
#include "game/objects/pool.h"

namespace tickle {
namespace {

constexpr const char* kEffect = R"({"format_version": 1, "root": {"name": "FxHit",
  "children": [{"name": "Burst"}, {"name": "Ring", "children": [{"name": "Glow"}]}]}})";

// A warm pool: spawning never instantiates, so this is the move, re-parent and (de)activation
// of an existing object plus the list bookkeeping.
void BM_PoolSpawnDeSpawnWarm(benchmark::State& state) {
  World world;
  world.CreateGameObject("Manager")->AddComponent<ObjectPoolManager>();
  GameObject* holder = world.CreateGameObject("Holder");
  GameObject* go = world.CreateGameObject("FxHitPool");
  go->SetActive(false);
  Pool* pool = go->AddComponent<Pool>();
  PoolOptions options;
  options.prefab = Asset<Template>("Bench/FxHit", Template::Compile(kEffect, "Bench/FxHit", "fx"));
  options.count = int(state.range(0));
  pool->_PoolOptions.push_back(std::move(options));
  go->SetActive(true);
  const Asset<Template> prefab = pool->_PoolOptions[0].prefab;
  float x = 0;
  for (auto _ : state) {
    GameObject* a = pool->Spawn(prefab, {x, 1, 0}, Quaternion::Identity());
    GameObject* b =
        pool->SpawnLocal(prefab, {0, x, 0}, Quaternion::Identity(), holder->transform());
    pool->DeSpawn(a);
    pool->DeSpawn(b);
    x += 0.01f;
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PoolSpawnDeSpawnWarm)->Arg(2)->Arg(32);

// One full-screen capture's encoding (1080 x 1920, the default screen), flat colour as the null
// backend produces and a noisier gradient closer to a drawn level.
void BM_EncodePngScreen(benchmark::State& state) {
  RgbImage image(1080, 1920, Color(0.2f, 0.3f, 0.5f));
  if (state.range(0)) {
    for (int row = 0; row < image.height; ++row)
      for (int col = 0; col < image.width; ++col) {
        uint8_t* p = image.At(col, row);
        p[0] = uint8_t(col * 7 + row);
        p[1] = uint8_t(row * 3);
        p[2] = uint8_t((col ^ row) & 0xff);
      }
  }
  size_t bytes = 0;
  for (auto _ : state) {
    auto png = EncodePng(image);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_kB"] = double(bytes) / 1024.0;
  state.SetBytesProcessed(state.iterations() * int64_t(image.pixels.size()));
}
BENCHMARK(BM_EncodePngScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
