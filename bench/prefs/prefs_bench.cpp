// Cost of one durable preferences write (its own committed transaction) and of a cached read.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/io/preferences.h"

namespace {

using tickle::Preferences;

// A store in a fresh directory under the system's temp directory, removed afterwards.
class TempStore {
 public:
  explicit TempStore(Preferences::Durability durability) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tickle-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
    store_ = std::make_unique<Preferences>(dir_ / "preferences.db", durability);
  }
  ~TempStore() {
    store_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  Preferences& Store() { return *store_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Preferences> store_;
};

Preferences::Durability DurabilityArg(const benchmark::State& state) {
  return state.range(0) ? Preferences::Durability::Device : Preferences::Durability::Process;
}

// Keys cycle over a level-status-sized set and every write changes the value, so each iteration
// commits to the file.
void BM_SetInt(benchmark::State& state) {
  TempStore temp(DurabilityArg(state));
  Preferences& prefs = temp.Store();
  if (!prefs.IsPersistent()) state.SkipWithError("store did not open a file");
  int32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(prefs.SetInt("LevelStatusKey" + std::to_string(i % 50), i));
    ++i;
  }
}
BENCHMARK(BM_SetInt)->ArgName("device")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SetString(benchmark::State& state) {
  TempStore temp(DurabilityArg(state));
  Preferences& prefs = temp.Store();
  if (!prefs.IsPersistent()) state.SkipWithError("store did not open a file");
  int32_t i = 0;
  std::string value(120, 'v');
  for (auto _ : state) {
    value.replace(0, 10, std::to_string(1000000000 + i));
    benchmark::DoNotOptimize(prefs.SetString("CROSS_ADS_INFO" + std::to_string(i % 8), value));
    ++i;
  }
}
BENCHMARK(BM_SetString)->ArgName("device")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
  TempStore temp(Preferences::Durability::Process);
  Preferences& prefs = temp.Store();
  for (int i = 0; i < 50; ++i) prefs.SetInt("LevelStatusKey" + std::to_string(i), i);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(prefs.GetInt(i % 2 ? "LevelStatusKey7" : "LevelStatusKey42", 1));
    ++i;
  }
}
BENCHMARK(BM_GetInt);

}  // namespace

BENCHMARK_MAIN();
