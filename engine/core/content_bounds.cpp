#include "engine/core/content_bounds.h"

#include <fstream>

namespace tickle::content {

bool ReadFile(const std::filesystem::path& file, std::string& text, std::string& problem) {
  auto tooLarge = [&](const std::string& size) {
    problem = "is " + size + "more than the " + std::to_string(kMaxFileBytes) +
              " bytes a content file may hold";
    text.clear();
    return false;
  };
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > kMaxFileBytes) return tooLarge(std::to_string(size) + " bytes, ");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    problem = "cannot open file";
    return false;
  }
  // The size is only a hint (a pipe has none, a file may grow): reading stops one chunk past
  // the bound whatever the file system said.
  text.clear();
  if (!ec) text.reserve(size_t(size));
  char chunk[1 << 16];
  while (in) {
    in.read(chunk, sizeof chunk);
    text.append(chunk, size_t(in.gcount()));
    if (text.size() > kMaxFileBytes) return tooLarge("");
  }
  if (in.bad()) {
    problem = "cannot be read";
    return false;
  }
  return true;
}

std::string CheckJson(std::string_view text) {
  if (text.size() > kMaxFileBytes)
    return "is " + std::to_string(text.size()) + " bytes, more than the " +
           std::to_string(kMaxFileBytes) + " bytes a content file may hold";
  int depth = 0;
  size_t values = 1, line = 1, lineStart = 0;
  bool inString = false;
  auto where = [&](size_t i) {
    return " at line " + std::to_string(line) + ", column " + std::to_string(i - lineStart + 1);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      lineStart = i + 1;
    }
    if (inString) {
      if (c == '\\')
        ++i;  // the escaped character cannot end the string
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > kMaxNesting)
          return "lists and objects nest deeper than " + std::to_string(kMaxNesting) + where(i);
        // Each list or object counts its first element and each comma one more (an empty one
        // counts one too many, which keeps this an upper bound).
        ++values;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      case ',':
        ++values;
        break;
      default:
        continue;
    }
    if (values > kMaxValues)
      return "more than " + std::to_string(kMaxValues) + " values" + where(i);
  }
  return {};
}

void ProblemLines::Add(std::string_view line) {
  if (count_++ < kMaxProblemLines) Log::Error(line);
}

void ProblemLines::CountMore(size_t n) {
  count_ += n;
}

void ProblemLines::Finish() {
  if (finished_) return;
  finished_ = true;
  if (count_ > kMaxProblemLines)
    Log::Error(prefix_ + "\u2026 and " + std::to_string(count_ - kMaxProblemLines) +
               " more problems");
}

}  // namespace tickle::content
