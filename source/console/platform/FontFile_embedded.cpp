// The one face a page carries: a file the build embeds in the program's
// virtual file system (there is no fontconfig in a browser). It is the file
// fontconfig gives the desktop for the console's face, so text has the same
// pixels there and here; every face name maps to it. Faces for characters it
// lacks are files in a folder beside it.
#include "platform/FontFile.h"

#include <dirent.h>

#include <algorithm>
#include <vector>

#ifndef VORLIK_EMBEDDED_FONT_FILE
#define VORLIK_EMBEDDED_FONT_FILE "/vorlik/console.ttf"
#endif
#ifndef VORLIK_EMBEDDED_FALLBACK_FOLDER
#define VORLIK_EMBEDDED_FALLBACK_FOLDER "/vorlik/fallback"
#endif

namespace vorlik {
namespace platform {

bool findFontFile(const std::string&, int, std::string* file, int* index) {
    *file = VORLIK_EMBEDDED_FONT_FILE;
    *index = 0;
    return true;
}

// A page has no faces but those it carries: the files a build embeds in the
// fallback folder, in the order of their names, after those the host adds to
// the console itself (Console::addFallbackFont).
bool eachFallbackFontFile(char32_t, int, bool (*found)(const char*, int, void*), void* user) {
    DIR* folder = opendir(VORLIK_EMBEDDED_FALLBACK_FOLDER);
    if (!folder)
        return false;
    std::vector<std::string> files;
    while (dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.')
            files.push_back(std::string(VORLIK_EMBEDDED_FALLBACK_FOLDER "/") + entry->d_name);
    closedir(folder);
    std::sort(files.begin(), files.end());
    for (const std::string& file : files)
        if (found(file.c_str(), 0, user))
            return true;
    return false;
}

} // namespace platform
} // namespace vorlik
