// tickle verify: every level must not win by itself in 20 s with no input, and must be won
// within 60 s when its hint steps are played as a player would.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tickle {

struct VerifyResult {
  int level = 0;
  bool ok = false;
  std::string line;  // "Level N: ok (...)" or "Level N: FAILED (...)"
};

/// Parses "1-10,12" into level numbers; false (with `error` set) on a bad list.
bool ParseLevelList(const std::string& text, std::vector<int>& levels, std::string& error);
/// Checks one level in a fresh data directory under `dataRoot` (a temporary one when empty).
VerifyResult VerifyLevel(int level, const std::filesystem::path& assets, const std::filesystem::path& dataRoot);
/// Plays level `n`'s hint steps as VerifyLevel does, except that the first swap step is made
/// `firstSwapAt` seconds into the level, wherever the character is then; true when that wins.
bool HintsWinWithFirstSwapAt(int n, const std::filesystem::path& assets, double firstSwapAt);
/// Checks every level, `jobs` at a time (each in its own process), prints one line per level in
/// level order and the closing line; returns the process exit status.
int RunVerify(const std::vector<int>& levels, int jobs, const std::filesystem::path& assets,
              const std::filesystem::path& dataRoot);

}  // namespace tickle
