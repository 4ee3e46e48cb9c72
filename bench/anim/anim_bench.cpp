// Costs of the animation layer per frame: curve lookups, stepping many animators through the
// world's system, and simulating a full particle system.
#include <benchmark/benchmark.h>

#include "engine/anim/animation_assets.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"

namespace tickle {
namespace {

// Curve paths name the objects AnimatorFrame creates beneath the one holding the Animator, so
// "Body" and "Body/Arm" must change together with the names there. The keys mix vectors, single
// numbers and sprite names.
constexpr const char* kController = R"({
  "clips": [ { "name": "Walk", "loop": true, "length": 1,
    "curves": [
      { "path": "Body", "property": "localPosition", "keys": [[0, [0,0,0]], [0.5, [1,0.2,0]], [1, [0,0,0]]] },
      { "path": "Body/Arm", "property": "localEulerAngles.z", "keys": [[0, 0], [0.25, 30], [0.5, 0], [0.75, -30], [1, 0]] },
      { "path": "Body", "property": "sprite", "keys": [[0, "Sprites/a"], [0.5, "Sprites/b"]] } ],
    "events": [ { "time": 0.5, "function": "OnStep" } ] } ],
  "parameters": [ { "name": "Go", "type": "Trigger" } ],
  "states": [ { "name": "Walk", "clip": "Walk" } ],
  "transitions": [ { "from": "Any State", "to": "Walk", "conditions": [ { "parameter": "Go" } ] } ] })";

// Keys sit one second apart, and the 0.37 step makes successive lookups land at different offsets
// between them. With 4 keys (times 0 to 3) a pass samples 0, 0.37, ... 3.70, then 4.07 exceeds 4
// and wraps to 0, so 3.33 and 3.70 fall past the last key.
void CurveEvaluate(benchmark::State& state) {
  ClipCurve curve;
  for (int i = 0; i < state.range(0); ++i) curve.keys.push_back({float(i), float(i % 7)});
  float t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(curve.Evaluate(t));
    t += 0.37f;
    if (t > float(state.range(0))) t = 0;
  }
}
BENCHMARK(CurveEvaluate)->Arg(4)->Arg(64);

// One frame of the animator system with N animated characters (two bones each).
void AnimatorFrame(benchmark::State& state) {
  auto controller = AnimationAssets::ParseController(kController, "bench.json");
  World world;
  world.SetFixedClock(true);
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* go = world.CreateGameObject("Ogre");
    GameObject* body = world.CreateGameObject("Body", go->transform());
    world.CreateGameObject("Arm", body->transform());
    go->AddComponent<Animator>()->SetRuntimeAnimatorController(controller);
  }
  AnimatorSystem* system = world.System<AnimatorSystem>();
  // Stepping the system directly keeps the rest of World::Frame out of the figure.
  for (auto _ : state) system->Animate(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AnimatorFrame)->Arg(1)->Arg(100);

// One frame of a looping system holding about `range` live particles.
void ParticleFrame(benchmark::State& state) {
  World world;
  world.SetFixedClock(true);
  auto* p = world.CreateGameObject("FX")->AddComponent<ParticleSystem>();
  p->maxParticles = int(state.range(0));
  p->startLifetime = 2;
  // For 1000, emission times lifetime would be 1000 x 2 = 2000 particles, so maxParticles is what
  // bounds the population.
  p->rateOverTime = float(state.range(0));
  p->gravityModifier = 1;
  p->colorOverLifetime = true;
  p->colorOverLifetimeEnd = Color::Clear();
  // These 180 steps cover 3 s, longer than the 2 s lifetime, so particles are already expiring and
  // being replaced when timing starts.
  for (int i = 0; i < 180; ++i) p->Simulate(1.0f / 60);
  for (auto _ : state) p->Simulate(1.0f / 60);
  // The final count stands for every iteration, which holds only while the population stays
  // steady.
  state.SetItemsProcessed(state.iterations() * p->particleCount());
}
BENCHMARK(ParticleFrame)->Arg(1000);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
