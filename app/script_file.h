// Reading a scenario script from disk, before any of it runs.
#pragma once

#include <string>

namespace tickle {

/// Reads the script at `path` into `text`. False, with `error` set to one line naming the file
/// (and the line, for bytes that are not text), when it cannot be read, is a directory, or is not
/// text: a NUL or another control character than tab, CR, LF, FF and VT, or bytes that are not
/// UTF-8.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error);

}  // namespace tickle
