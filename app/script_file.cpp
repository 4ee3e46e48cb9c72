/*
 * Loads a whole script into memory and walks it one UTF-8 sequence at a time, stopping at the
 * first byte that is not text and reporting it with its line.
 */
#include "app/script_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tickle {

namespace {

// Length of the UTF-8 sequence starting at text[i], 0 when it is not one (overlong forms,
// surrogates and code points above U+10FFFF are not UTF-8).
size_t Utf8Length(const std::string& text, size_t i) {
  // Reads past the end give 0, which fails the tail test, so a sequence cut off by the end of the
  // text yields 0.
  const auto byte = [&](size_t k) { return k < text.size() ? uint8_t(text[k]) : uint8_t(0); };
  const auto tail = [&](size_t k) { return (byte(k) & 0xC0) == 0x80; };
  uint8_t b = byte(i);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return tail(i + 1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    uint8_t b1 = byte(i + 1);
    // For example ED A0 80 would decode to the surrogate U+D800, so after ED the second byte may
    // not exceed 9F.
    if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F)) return 0;
    return tail(i + 1) && tail(i + 2) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    uint8_t b1 = byte(i + 1);
    if ((b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 > 0x8F)) return 0;
    return tail(i + 1) && tail(i + 2) && tail(i + 3) ? 4 : 0;
  }
  return 0;
}

bool IsTextControl(uint8_t b) { return b == '\t' || b == '\n' || b == '\r' || b == '\f' || b == '\v'; }

}  // namespace

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
  const std::string quoted = "\"" + path + "\"";
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "tickle: the script " + quoted + " is a directory, not a file";
    return false;
  }
  // Cleared so that the message below cannot quote a stale error from an earlier call.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "tickle: cannot read the script " + quoted + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) {
    error = "tickle: cannot read the script " + quoted;
    return false;
  }
  // Stored before the check, so `text` holds the contents even when a bad byte makes the call
  // fail.
  text = all.str();
  int line = 1;
  for (size_t i = 0; i < text.size();) {
    uint8_t b = uint8_t(text[i]);
    // Control characters need their own test because Utf8Length accepts every byte below 0x80.
    size_t n = (b < 0x20 && !IsTextControl(b)) || b == 0x7F ? 0 : Utf8Length(text, i);
    if (n == 0) {
      char what[8];
      std::snprintf(what, sizeof what, "0x%02X", b);
      error = path + ":" + std::to_string(line) + ": not a text file (byte " + what + ")";
      return false;
    }
    // Only LF counts: CRLF is one line end, a lone CR none.
    if (b == '\n') ++line;
    i += n;
  }
  return true;
}

}  // namespace tickle
