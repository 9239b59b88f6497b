// Whole-file reading and atomic replacement, one implementation per platform.
#pragma once

#include <string>

namespace vorlik {
namespace platform {

// Reads the file in text mode. False when it cannot be opened or read.
bool readFile(const char* path, std::string* bytes);

// Writes bytes in text mode to a new file beside `path` (`path`.tmp), flushes it to disk and
// renames it over `path`. On any failure the new file is removed and `path` is
// left exactly as it was. Returns whether `path` now holds the bytes.
bool replaceFile(const char* path, const std::string& bytes);

} // namespace platform
} // namespace vorlik
