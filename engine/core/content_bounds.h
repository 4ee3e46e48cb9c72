// Bounds on what one content file (a template, a clip, a controller) may hold, checked before it
// is parsed so that a hostile or broken file costs a bounded amount of time, memory, stack and
// log output. The figures are listed in engine/io/TEMPLATES.md; shipped files stay far below.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace tickle::content {

/// Largest file read (shipped levels are under 16 KB).
inline constexpr size_t kMaxFileBytes = size_t(4) << 20;
/// Lists and objects inside each other (shipped files nest at most 14 deep).
inline constexpr int kMaxNesting = 64;
/// Values in one file: every list element, object member and the top value (shipped: under 600).
inline constexpr size_t kMaxValues = 200000;
/// Problem lines reported per file; the rest are counted in one closing line.
inline constexpr size_t kMaxProblemLines = 10;

/// Reads all of `file` into `text`. False with `problem` set ("cannot open file", "is 104857600
/// bytes, more than the 4194304 a content file may hold") when it cannot or may not be read.
bool ReadFile(const std::filesystem::path& file, std::string& text, std::string& problem);

/// Scans JSON text for size and nesting without parsing it: empty when within kMaxFileBytes,
/// kMaxNesting and kMaxValues, else the problem with the line and column where the bound was
/// crossed. Malformed text passes through to the parser, which reports it.
std::string CheckJson(std::string_view text);

/// The error lines of one file: the first kMaxProblemLines are written at once, the rest only
/// counted; Finish (or the destructor) writes "<prefix>… and N more problems" for those.
class ProblemLines {
 public:
  explicit ProblemLines(std::string prefix) : prefix_(std::move(prefix)) {}
  ~ProblemLines() { Finish(); }
  ProblemLines(const ProblemLines&) = delete;
  ProblemLines& operator=(const ProblemLines&) = delete;

  void Add(std::string_view line);
  /// Counts `n` problems whose lines were never made (the caller kept only the first ones).
  void CountMore(size_t n);
  /// Writes the closing count line once, if lines were held back.
  void Finish();
  size_t count() const { return count_; }

 private:
  std::string prefix_;
  size_t count_ = 0;
  bool finished_ = false;
};

}  // namespace tickle::content
