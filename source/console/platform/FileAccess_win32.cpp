// Whole-file reading and atomic replacement on Windows. Both sides use text
// mode, so the file on disk has CR LF line ends and the bytes in memory LF.
#include "FileAccess.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <io.h>

namespace vorlik {
namespace platform {

bool readFile(const char* path, std::string* bytes) {
    std::FILE* file = std::fopen(path, "rt");
    if (!file)
        return false;
    bytes->clear();
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes->append(buffer, n);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

namespace {

// The directory part of `path`, "." when it has none: the temporary file must
// lie on the same volume, or the move would be a copy.
std::string directoryOf(const char* path) {
    std::string p(path);
    std::string::size_type slash = p.find_last_of("/\\");
    if (slash == std::string::npos)
        return ".";
    if (slash == 0 || (slash == 2 && p[1] == ':'))
        return p.substr(0, slash + 1); // a root keeps its separator
    return p.substr(0, slash);
}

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
    char temp[MAX_PATH];
    // Makes a new, empty file of a unique name in that directory.
    if (GetTempFileNameA(directoryOf(path).c_str(), "vor", 0, temp) == 0)
        return false;
    bool ok = writeText(temp, bytes) &&
              MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok)
        DeleteFileA(temp);
    return ok;
}

} // namespace platform
} // namespace vorlik
