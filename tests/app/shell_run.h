// Runs a command line through the shell and keeps what it printed and its exit status.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tickle {

struct ShellRun {
  int status;       // the exit status; -1 when killed by a signal
  std::string out;  // standard output
  std::string err;  // standard error, when it went to the file given to RunShell
};

/// Runs `cmd`; `err` is read back from `errFile` when one is given (the command sends its
/// standard error there itself).
inline ShellRun RunShell(const std::string& cmd, const std::filesystem::path& errFile = {}) {
  ShellRun r{};
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  if (!errFile.empty()) {
    std::stringstream e;
    e << std::ifstream(errFile).rdbuf();
    r.err = e.str();
  }
  return r;
}

}  // namespace tickle
