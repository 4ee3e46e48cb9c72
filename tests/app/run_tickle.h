// Runs the built `tickle` with arguments and collects its exit status and output.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tickle {

struct TickleRun {
  int status;
  std::string out;
  std::string err;
};

/// `tickle ARGS`; standard error goes through `errFile`.
inline TickleRun RunTickle(const std::string& args, const std::filesystem::path& errFile) {
  std::string cmd = std::string(TICKLE_BINARY_DIR) + "/app/tickle " + args + " 2>" + errFile.string();
  TickleRun r{};
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::stringstream e;
  e << std::ifstream(errFile).rdbuf();
  r.err = e.str();
  return r;
}

}  // namespace tickle
