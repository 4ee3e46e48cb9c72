// Fuzzes the scenario script reader: any bytes run as a script against the headless game with a
// fresh data directory. Scripts asking for more than a few seconds of play are skipped: their
// length is the script's own choice, not a fault, and would only slow the search (and trip the
// fuzzer's time limit).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/app_context.h"
#include "app/scenario.h"
#include "engine/core/log.h"

namespace {
// More than five seconds of play in all, or more than 200 lines (each may run a frame or load a
// level).
bool AsksForLongPlay(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  double seconds = 0;
  for (int lines = 0; std::getline(in, line); ++lines) {
    if (lines >= 200) return true;
    std::istringstream words(line);
    std::string word, previous;
    while (words >> word) {
      if (previous == "wait" || previous == "win" || previous == "lose" || previous == "popup")
        seconds += std::fabs(std::strtod(word.c_str(), nullptr));
      previous = word;
    }
    if (!(seconds <= 5)) return true;  // NaN too
  }
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tickle::Log::SetStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tickle;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (AsksForLongPlay(text)) return 0;
  AppOptions options;
  options.assets = TICKLE_SOURCE_DIR "/assets";
  options.temporaryDataDir = true;
  AppContext app(options);
  ScenarioRunner runner(app, "fuzz.txt");
  runner.Run(text);
  return 0;
}
