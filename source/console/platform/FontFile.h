// Where the glyph source finds a face's file, one implementation per platform.
#pragma once

#include <string>

namespace vorlik {
namespace platform {

// The font file and face index for a bold monospace face of this name and
// pixel size. False when no file can be named.
bool findFontFile(const std::string& face, int size, std::string* file, int* index);

} // namespace platform
} // namespace vorlik
