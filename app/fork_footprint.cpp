#include "app/fork_footprint.h"

#include <link.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tickle {

namespace {

struct Mapping {
  uintptr_t start = 0, end = 0;
  bool exec = false;
  unsigned long long offset = 0;
  long rssKb = 0;
};

/// The file-backed mappings of this process by file, from /proc/self/smaps.
std::map<std::string, std::vector<Mapping>> FileMappings(int& total) {
  std::map<std::string, std::vector<Mapping>> files;
  total = 0;
  FILE* f = std::fopen("/proc/self/smaps", "r");
  if (!f) return files;
  char line[4096];
  Mapping* current = nullptr;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long start = 0, end = 0;
    char perms[8] = {};
    unsigned long long offset = 0;
    int pathAt = 0;
    if (std::sscanf(line, "%lx-%lx %7s %llx %*s %*s %n", &start, &end, perms, &offset, &pathAt) >= 4 && pathAt > 0) {
      ++total;
      current = nullptr;
      std::string path = line + pathAt;
      while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
      if (path.empty() || path[0] != '/') continue;
      auto& list = files[path];
      list.push_back({start, end, perms[2] == 'x', offset, 0});
      current = &list.back();
    } else if (current && std::strncmp(line, "Rss:", 4) == 0) {
      current->rssKb = std::strtol(line + 4, nullptr, 10);
    }
  }
  std::fclose(f);
  return files;
}

/// Where the loaded libraries' dynamic sections are.
std::vector<uintptr_t> DynamicSections() {
  std::vector<uintptr_t> out;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
            static_cast<std::vector<uintptr_t>*>(data)->push_back(uintptr_t(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr));
        return 0;
      },
      &out);
  return out;
}

bool TrialForkSucceeds() {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  if (pid < 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

ForkFootprint ReleaseUnusedLibrariesForForks() {
  ForkFootprint result;
  // Only files the dynamic linker loaded count (a library holds one of the dynamic sections);
  // a mapping of any other file is left alone, and so are the executable and the linker itself.
  const std::vector<uintptr_t> dynamic = DynamicSections();
  char exe[4096] = {};
  const ssize_t exeLength = readlink("/proc/self/exe", exe, sizeof exe - 1);
  const std::string self = exeLength > 0 ? std::string(exe, size_t(exeLength)) : std::string();
  // Symbols bound at load leave the linker no lookups to make later.
  const char* bindNow = std::getenv("LD_BIND_NOW");
  const bool lazy = !bindNow || !bindNow[0];
  std::vector<std::pair<uintptr_t, uintptr_t>> released;
  for (const auto& [path, maps] : FileMappings(result.mappings)) {
    if (path == self || path.find("/ld-linux") != std::string::npos) continue;
    // The game's own libraries stay whole: the type information of every component is in them,
    // and looking a component up reads it even where that component's code never runs.
    if (path.find("/libtickle_") != std::string::npos) continue;
    uintptr_t dyn = 0;
    for (uintptr_t at : dynamic)
      for (const Mapping& m : maps)
        if (at >= m.start && at < m.end) dyn = at;
    if (!dyn) continue;
    bool ran = false, hasCode = false;
    for (const Mapping& m : maps)
      if (m.exec) {
        hasCode = true;
        ran = ran || m.rssKb > 0;
      }
    if (!hasCode || ran) continue;
    for (const Mapping& m : maps) {
      if (m.offset == 0 || (lazy && dyn >= m.start && dyn < m.end)) continue;
      if (madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTFORK) == 0)
        released.push_back({m.start, m.end});
    }
  }
  if (!released.empty() && !TrialForkSucceeds()) {
    for (const auto& [start, end] : released) madvise(reinterpret_cast<void*>(start), end - start, MADV_DOFORK);
    released.clear();
  }
  result.released = int(released.size());
  return result;
}

void RestartWithSymbolsBound(char** argv) {
  const char* bound = std::getenv("LD_BIND_NOW");
  const char* heap = std::getenv("TICKLE_COPYABLE_HEAP");
  if (bound && bound[0] && heap && heap[0]) return;  // TICKLE_COPYABLE_HEAP=0: forks only
  setenv("LD_BIND_NOW", "1", 1);
  setenv("TICKLE_COPYABLE_HEAP", "1", 1);
  std::fflush(nullptr);
  execv("/proc/self/exe", argv);
  unsetenv("LD_BIND_NOW");  // not started again: carry on as we are
  unsetenv("TICKLE_COPYABLE_HEAP");
}

}  // namespace tickle
