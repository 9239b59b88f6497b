// Atomic replacement of a file on POSIX systems: a new file beside it,
// flushed to disk, renamed over it.
#include "platform/FileAccess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlik {
namespace platform {

namespace {

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The mode a plain fopen would have given a new file, or the existing file's.
mode_t modeFor(const char* path) {
    struct stat st;
    if (::stat(path, &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
#if defined(__EMSCRIPTEN__)
    // Emscripten's C library starts with a umask of 0777 that its own file
    // systems never apply: honoured here, it would make a file nobody can read.
    return 0666;
#else
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
#endif
}

} // namespace

bool replaceFile(const char* path, const std::string& bytes) {
    // One temporary name, so a save killed part-way leaves at most one stray
    // file, which the next save replaces. It is unlinked first and created
    // exclusively: a link planted under that name is removed, never followed.
    const std::string temp = std::string(path) + ".tmp";
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, modeFor(path)) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace platform
} // namespace vorlik
