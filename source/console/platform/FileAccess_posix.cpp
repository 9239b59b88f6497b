// The console's files on POSIX systems. Every open is non-blocking and
// followed by fstat, so a pipe or a device is refused before it is read; a
// script is confined to the working folder by what was opened, not by the text
// of its path; a save writes a new file beside the old, flushes it and renames it over.
#include "platform/FileAccess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/syscall.h>
#if defined(SYS_openat2)
#define VORLIK_HAVE_OPENAT2 1
#include <linux/openat2.h>
#endif
#endif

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

// What fstat says of an open descriptor, as the reason to refuse it.
OpenFailure kindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode))
        return OpenFailure::None;
    return S_ISDIR(st.st_mode) ? OpenFailure::CannotOpen : OpenFailure::NotPlainFile;
}

bool refused(const struct stat& st, bool devices) {
    if (devices)
        return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode); // a folder fails to open, with its error
    return kindOf(st) != OpenFailure::None;
}

// The descriptor back in blocking mode, then a stream on it; the descriptor
// is closed when no stream can be made.
std::FILE* streamOn(int fd, const char* mode, OpenFailure* why) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) {
        ::close(fd);
        *why = OpenFailure::CannotOpen;
    }
    return file;
}

// Opens non-blocking and keeps the descriptor only for a plain file (or, when
// `devices`, for anything but a pipe or a socket: a terminal, /dev/null). The
// stat before spares a device even the open.
int openPlain(const char* path, int flags, mode_t mode, OpenFailure* why, bool devices = false) {
    struct stat st;
    if (::stat(path, &st) == 0 && refused(st, devices)) {
        *why = kindOf(st);
        return -1;
    }
    int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        // A pipe put there after the stat, with nobody reading it.
        *why = errno == ENXIO ? OpenFailure::NotPlainFile : OpenFailure::CannotOpen;
        return -1;
    }
    *why = ::fstat(fd, &st) != 0   ? OpenFailure::CannotOpen
           : refused(st, devices) ? kindOf(st)
                                  : OpenFailure::None;
    if (*why != OpenFailure::None) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The canonical path of `path`, every link followed; empty when it has none.
std::string canonical(const char* path) {
    char* resolved = ::realpath(path, nullptr);
    if (!resolved)
        return std::string();
    std::string text = resolved;
    std::free(resolved);
    return text;
}

bool isBeneath(const std::string& file, const std::string& folder) {
    if (folder == "/")
        return file.size() > 1 && file[0] == '/';
    return file.size() > folder.size() + 1 && file.compare(0, folder.size(), folder) == 0 &&
           file[folder.size()] == '/';
}

#if defined(VORLIK_HAVE_OPENAT2)
// The kernel resolves the path without ever leaving the working folder. -1 with
// errno ENOSYS (an older kernel or a filter), EXDEV (the path leads outside, or
// through an absolute link, which may come back inside) or the open's error.
int openBeneathByKernel(const char* path) {
    struct open_how how = {};
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH;
    return static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how));
}
#endif

// Without the kernel's help: the canonical path must lie below the working
// folder's, and the file opened must be the one at that canonical path, so that
// a link changed between the two steps is caught.
int openBeneathByPath(const char* path, OpenFailure* why) {
    const std::string folder = canonical(".");
    const std::string file = canonical(path);
    if (folder.empty() || file.empty()) {
        *why = OpenFailure::CannotOpen;
        return -1;
    }
    struct stat st;
    if (::stat(file.c_str(), &st) == 0 && kindOf(st) != OpenFailure::None) {
        *why = kindOf(st); // a pipe or a device is refused as such, wherever it is
        return -1;
    }
    if (!isBeneath(file, folder)) {
        *why = OpenFailure::Outside;
        return -1;
    }
    int fd = openPlain(file.c_str(), O_RDONLY, 0, why);
    if (fd < 0)
        return -1;
    struct stat opened, named;
    if (::fstat(fd, &opened) != 0 || ::lstat(file.c_str(), &named) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        ::close(fd);
        *why = OpenFailure::Outside;
        return -1;
    }
    return fd;
}

int openBeneath(const char* path, OpenFailure* why) {
#if defined(VORLIK_HAVE_OPENAT2)
    int fd = openBeneathByKernel(path);
    if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && (*why = kindOf(st)) == OpenFailure::None)
            return fd;
        if (*why == OpenFailure::None)
            *why = OpenFailure::CannotOpen;
        ::close(fd);
        return -1;
    }
    if (errno != ENOSYS && errno != EXDEV && errno != EPERM && errno != EINVAL &&
        errno != E2BIG) {
        // Missing, unsearchable, a loop of links: no other way opens it either.
        *why = OpenFailure::CannotOpen;
        return -1;
    }
#endif
    return openBeneathByPath(path, why);
}

} // namespace

std::FILE* openForReading(const char* path, bool beneath, OpenFailure* why) {
    *why = OpenFailure::None;
    int fd = beneath ? openBeneath(path, why) : openPlain(path, O_RDONLY, 0, why);
    return fd < 0 ? nullptr : streamOn(fd, "r", why);
}

std::FILE* openForAppending(const char* path, OpenFailure* why) {
    *why = OpenFailure::None;
    int fd = openPlain(path, O_WRONLY | O_APPEND | O_CREAT, 0666, why, true);
    return fd < 0 ? nullptr : streamOn(fd, "ab", why);
}

bool replaceable(const char* path) {
    struct stat st;
    return ::stat(path, &st) != 0 || S_ISREG(st.st_mode);
}

static FileStamp stampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.size = static_cast<long long>(st.st_size);
    stamp.id = static_cast<unsigned long long>(st.st_ino) ^
               (static_cast<unsigned long long>(st.st_dev) << 40);
#if defined(__APPLE__)
    stamp.changed = static_cast<unsigned long long>(st.st_mtimespec.tv_sec) * 1000000000ull +
                    static_cast<unsigned long long>(st.st_mtimespec.tv_nsec);
#else
    stamp.changed = static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                    static_cast<unsigned long long>(st.st_mtim.tv_nsec);
#endif
    return stamp;
}

FileStamp fileStamp(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode) ? stampOf(st) : FileStamp();
}

bool appendFile(const char* path, const std::string& bytes, const FileStamp& expected) {
    OpenFailure why;
    int fd = openPlain(path, O_WRONLY | O_APPEND, 0, &why);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && stampOf(st) == expected;
    if (ok && !(writeAll(fd, bytes) && ::fsync(fd) == 0)) {
        ok = false;
        if (::ftruncate(fd, static_cast<off_t>(expected.size)) == 0) // no half line stays
            ::fsync(fd);
    }
    return (::close(fd) == 0) && ok;
}

bool replaceFile(const char* path, const std::string& bytes) {
    // One temporary name, so a save killed part-way leaves at most one stray
    // file, which the next save replaces. It is unlinked first and created
    // exclusively: a link planted under that name is removed, never followed.
    if (!replaceable(path))
        return false;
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
