// Whole-file reading, the same on every platform but for the text mode's letter.
#include "platform/FileAccess.h"

#include <cstdio>

namespace vorlik {
namespace platform {

bool readFile(const char* path, std::string* bytes) {
#if defined(_WIN32)
    std::FILE* file = std::fopen(path, "rt"); // line ends CR LF become LF
#else
    std::FILE* file = std::fopen(path, "r");
#endif
    if (!file)
        return false;
    bytes->clear();
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes->append(buffer, n);
    bool ok = !std::ferror(file); // a directory opens but fails to read
    std::fclose(file);
    return ok;
}

} // namespace platform
} // namespace vorlik
