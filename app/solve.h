// tickle solve: an exhaustive, bounded search of a level's swaps. From the start, every sequence
// of up to `depth` swaps is played, a swap being tried at each decision moment (the character
// enters a new cell, or a second has passed since the last decision, up to 12 s), each made as a
// player makes it (drag, release, the character walks on), each sequence played on to its first
// outcome or 20 s. The world is forked at every decision moment, so shared prefixes run once.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tickle {

struct SolveOptions {
  int depth = 2;
  int jobs = 1;
  bool json = false;
  bool check = false;
  std::filesystem::path assets;
};

/// One searched level's share of winning two-swap sequences, for the difficulty rule.
struct LevelShare {
  int level = 0;
  bool breather = false;
  double share = 0;
};

/// Difficulty rises: each block of five levels (1-5, 6-10, ...), breathers left out, wins a
/// share of its two-swap sequences no higher than the block before, and a lower one unless both
/// are zero (once every level of two blocks needs three swaps or more, neither can go lower).
/// One `Levels A-B: FAILED (...)` line per block that does not.
std::vector<std::string> DifficultyFailures(const std::vector<LevelShare>& levels);

/// Searches every level (one after the other, each search `jobs` processes wide), prints one
/// report per level (text or JSON lines) and, with `check`, the failed checks and a closing line.
/// Returns the process exit status: 0, 1 when a check failed, 2 when a level could not be searched.
int RunSolve(const std::vector<int>& levels, const SolveOptions& options);

}  // namespace tickle
