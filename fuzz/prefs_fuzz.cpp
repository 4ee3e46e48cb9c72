// Fuzzes the preferences store opener: the bytes become the store file (and, when the last byte
// is 'W', the second half of the rest a write-ahead log beside it) in a scratch directory; the
// store is opened, read and written once, then everything in the directory is removed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/io/preferences.h"

namespace {
std::filesystem::path gDir;

void WriteBytes(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tickle::Log::SetStderr(false);
  std::string pattern = (std::filesystem::temp_directory_path() / "tickle-prefs-fuzz-XXXXXX");
  if (!mkdtemp(pattern.data())) std::abort();
  gDir = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tickle;
  const std::filesystem::path file = gDir / "preferences.db";
  // A last byte 'W' splits the rest: the first half is the store, the second its log.
  const bool withLog = size > 2 && data[size - 1] == 'W';
  const size_t body = withLog ? size - 1 : size;
  const size_t mainSize = withLog ? body / 2 : body;
  WriteBytes(file, data, mainSize);
  if (withLog) WriteBytes(gDir / "preferences.db-wal", data + mainSize, body - mainSize);
  {
    Preferences store(file, Preferences::Durability::Process);
    store.Count();
    store.GetInt("LevelStatusKey0");
    store.GetFloat("MusicVolume");
    store.GetString("FirstOpenKey");
    store.SetInt("fuzz", 1);
    store.DeleteKey("fuzz");
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(gDir, ec))
    std::filesystem::remove_all(entry.path(), ec);
  return 0;
}
