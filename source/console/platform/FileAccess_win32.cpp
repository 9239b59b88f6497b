// Atomic replacement of a file on Windows. It is written in text
// mode, so the file on disk has CR LF line ends and the bytes in memory LF.
#include "platform/FileAccess.h"

#include "platform/Windows.h"

#include <cstdio>
#include <io.h>

namespace vorlik {
namespace platform {

namespace {

// Writes the bytes to the file, in text mode, and asks for them on disk.
bool writeText(const char* path, const std::string& bytes) {
    std::FILE* file = std::fopen(path, "wt");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    ok = ok && _commit(_fileno(file)) == 0;
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

} // namespace

bool replaceFile(const char* path, const std::string& bytes) {
    // One temporary name, so a save killed part-way leaves at most one stray
    // file, which the next save replaces.
    const std::string temp = std::string(path) + ".tmp";
    DeleteFileA(temp.c_str());
    bool ok =
        writeText(temp.c_str(), bytes) &&
        MoveFileExA(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok)
        DeleteFileA(temp.c_str());
    return ok;
}

} // namespace platform
} // namespace vorlik
