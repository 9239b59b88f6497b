// Where the glyph source finds a face's file, one implementation per platform.
#pragma once

#include <string>

namespace vorlik {
namespace platform {

// The font file and face index for a bold monospace face of this name and
// pixel size. False when no file can be named.
bool findFontFile(const std::string& face, int size, std::string* file, int* index);

// The font files the system offers for a code point the console's face
// lacks, best first: a monospace face of the console's weight before others.
// Calls found(file, index) for each until it returns true; false when none did.
template <typename Found> bool findFallbackFontFiles(char32_t codePoint, int size, Found found);

// The same, through a plain function (the one each platform defines).
bool eachFallbackFontFile(char32_t codePoint, int size,
                          bool (*found)(const char* file, int index, void* user), void* user);

template <typename Found> bool findFallbackFontFiles(char32_t codePoint, int size, Found found) {
    return eachFallbackFontFile(
        codePoint, size,
        [](const char* file, int index, void* user) {
            return (*static_cast<Found*>(user))(std::string(file), index);
        },
        &found);
}

} // namespace platform
} // namespace vorlik
