// Instantiating a cached 200-object template (each object with a transform and two components
// with a few fields, one a reference), and compiling it from JSON text for comparison.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/io/template.h"

namespace tickle::bench {

// Compares building objects from a compiled template with compiling that template from text. Mode,
// Mover and Flag give the document its enum, vector, string and reference fields, and their
// registrations supply the type and field names that the JSON uses. Document() writes the text for
// both benchmarks: BM_Instantiate200 compiles it once before its loop, while BM_Compile200
// compiles it again in each iteration.
enum class Mode { Idle, Patrol, Chase };
TICKLE_ENUM(Mode, {{"Idle", Mode::Idle}, {"Patrol", Mode::Patrol}, {"Chase", Mode::Chase}});

class Mover : public Component {
 public:
  float speed = 0;
  Vector3 direction;
  Ref<GameObject> follow;
  std::string clip;
};
TICKLE_COMPONENT(Mover) {
  r.Field("speed", &Mover::speed);
  r.Field("direction", &Mover::direction);
  r.Field("follow", &Mover::follow);
  r.Field("clip", &Mover::clip);
}

class Flag : public Component {
 public:
  bool on = false;
  int count = 0;
  Mode mode = Mode::Idle;
};
TICKLE_COMPONENT(Flag) {
  r.Field("on", &Flag::on);
  r.Field("count", &Flag::count);
  r.Field("mode", &Flag::mode);
}

// A root, 10 groups, and 189 leaves spread over the groups: 200 objects.
std::string Document() {
  // The returned text lacks its closing brace, so the caller can append either children or just
  // "}". Each object follows the one before it: number 5 gets id "o5" and refers to "o4", while
  // the root refers to itself.
  auto object = [](const std::string& name, int i) {
    return R"({"name": ")" + name + R"(", "id": "o)" + std::to_string(i) +
           R"(", "transform": {"position": [)" + std::to_string(i) +
           R"(, 1, 0], "rotation": [0, 90, 0]}, "components": [
             {"type": "Mover", "fields": {"speed": 1.5, "direction": [1, 0, 0],
              "follow": {"ref": "o)" +
           std::to_string(i > 0 ? i - 1 : 0) + R"("}, "clip": "walk"}},
             {"type": "Flag", "fields": {"on": true, "count": 3, "mode": "Patrol"}}])";
  };
  std::string doc = R"({"format_version": 1, "root": )" + object("Root", 0) + R"(, "children": [)";
  int next = 1;
  for (int g = 0; g < 10; ++g) {
    doc += (g ? ", " : "") + object("Group_" + std::to_string(g), next++) + R"(, "children": [)";
    // The last group is one leaf short to reach the total: 1 root + 10 groups + 9 * 19 + 18 leaves
    // = 200.
    const int leaves = g < 9 ? 19 : 18;
    for (int l = 0; l < leaves; ++l)
      doc += (l ? ", " : "") + object("Leaf_" + std::to_string(l), next++) + "}";
    doc += "]}";
  }
  return doc + "]}}";
}

void BM_Instantiate200(benchmark::State& state) {
  World world;
  auto t = Template::Compile(Document(), "Bench", "bench.json");
  if (!t || t->ObjectCount() != 200) {
    state.SkipWithError("the bench template does not compile");
    return;
  }
  for (auto _ : state) {
    GameObject* root = t->Instantiate(world);
    benchmark::DoNotOptimize(root);
    // Destruction is left out of the timing, but must happen each time or the world would grow by
    // 200 objects per iteration.
    state.PauseTiming();
    world.DestroyImmediate(root);
    state.ResumeTiming();
  }
  state.counters["objects"] = double(t->ObjectCount());
}
BENCHMARK(BM_Instantiate200)->Unit(benchmark::kMicrosecond);

void BM_Compile200(benchmark::State& state) {
  const std::string doc = Document();
  for (auto _ : state) benchmark::DoNotOptimize(Template::Compile(doc, "Bench", "bench.json"));
}
BENCHMARK(BM_Compile200)->Unit(benchmark::kMicrosecond);

}  // namespace tickle::bench

BENCHMARK_MAIN();
