// The one face a page carries: a file the build embeds in the program's
// virtual file system (there is no fontconfig in a browser). It is the file
// fontconfig gives the desktop for the console's face, so text has the same
// pixels there and here; every face name maps to it.
#include "platform/FontFile.h"

#ifndef VORLIK_EMBEDDED_FONT_FILE
#define VORLIK_EMBEDDED_FONT_FILE "/vorlik/console.ttf"
#endif

namespace vorlik {
namespace platform {

bool findFontFile(const std::string&, int, std::string* file, int* index) {
    *file = VORLIK_EMBEDDED_FONT_FILE;
    *index = 0;
    return true;
}

// A page has no faces but those it carries: the host adds its own fallback
// files to the console (Console::addFallbackFont), and nothing else is asked.
bool eachFallbackFontFile(char32_t, int, bool (*)(const char*, int, void*), void*) {
    return false;
}

} // namespace platform
} // namespace vorlik
