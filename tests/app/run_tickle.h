// Runs the built `tickle` with arguments and collects its exit status and output.
#pragma once

#include <filesystem>
#include <string>

#include "tests/app/shell_run.h"

namespace tickle {

using TickleRun = ShellRun;

/// `tickle ARGS`, with `env` ("NAME=VALUE ...") added to its environment; standard error goes
/// through `errFile`.
inline TickleRun RunTickle(const std::string& args, const std::filesystem::path& errFile, const std::string& env = "") {
  std::string cmd = (env.empty() ? "" : "env " + env + " ") + std::string(TICKLE_BINARY_DIR) + "/app/tickle " + args +
                    " 2>" + errFile.string();
  return RunShell(cmd, errFile);
}

}  // namespace tickle
