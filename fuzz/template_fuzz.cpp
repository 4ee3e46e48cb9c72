// Fuzzes the template loader: any bytes are compiled as a template (nested templates resolve to
// the shipped assets), and what compiles is instantiated into a world that runs a few frames.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/resources.h"
#include "engine/io/template.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tickle::Log::SetStderr(false);
  tickle::Resources::SetRoot(TICKLE_SOURCE_DIR "/assets");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tickle;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto t = Template::Compile(text, "", "fuzz.json")) {
    World world;
    world.SetFixedClock(true);
    t->Instantiate(world);
    for (int i = 0; i < 3; ++i) world.Frame();
  }
  Resources::UnloadUnused();
  return 0;
}
