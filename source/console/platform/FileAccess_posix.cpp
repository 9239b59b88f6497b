// The console's files on POSIX systems. Every open is non-blocking and
// followed by fstat, so a pipe or a device is refused before it is read; a
// script is opened one part of its path at a time beneath the working folder's
// descriptor, never through a link that leads out; a save writes a new file
// beside the old, flushes it and renames it over.
#include "platform/FileAccess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/file.h>
#include <vector>
#include <algorithm>
#include <climits>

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
        return S_ISFIFO(st.st_mode) ||
               S_ISSOCK(st.st_mode); // a folder fails to open, with its error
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
    *why = ::fstat(fd, &st) != 0  ? OpenFailure::CannotOpen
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

// The parts of a path between its slashes, "." and empty ones left out, from
// the last to the first: the next one to open is at the back.
void pushComponents(const std::string& path, std::vector<std::string>* todo) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        std::string part = path.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = slash + 1;
    }
    todo->insert(todo->end(), parts.rbegin(), parts.rend());
}

// The folders opened on the way from the working folder down, each held by
// its descriptor: every next step opens beneath the last one, so a folder
// swapped for a link meanwhile is never passed through.
class FolderWalk {
public:
    ~FolderWalk() {
        while (!held_.empty())
            up();
    }
    bool start() {
        int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            held_.push_back(fd);
        return fd >= 0;
    }
    int here() const { return held_.back(); }
    bool atTop() const { return held_.size() == 1; }
    void up() {
        ::close(held_.back());
        held_.pop_back();
    }
    void downTo(int fd) { held_.push_back(fd); }
    void backToTop() {
        while (!atTop())
            up();
    }

private:
    std::vector<int> held_;
};

// The target of a link met on the way, read from its folder's descriptor.
bool readLink(int folder, const std::string& name, std::string* target) {
    char bytes[PATH_MAX];
    const ssize_t n = ::readlinkat(folder, name.c_str(), bytes, sizeof bytes);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof bytes)
        return false;
    target->assign(bytes, static_cast<std::size_t>(n));
    return true;
}

// The working folder's absolute path, part by part, from the root down.
std::vector<std::string> topParts() {
    std::vector<std::string> reversed;
    pushComponents(canonical("."), &reversed);
    return std::vector<std::string>(reversed.rbegin(), reversed.rend());
}

// The last part of a path walked beneath the working folder: opened with
// O_NOFOLLOW from its folder's descriptor, created when missing and `flags`
// say so. A pipe or a socket is never opened; a device only when `devices`.
int openLast(int folder, const std::string& name, int flags, bool devices, OpenFailure* why) {
    struct stat st;
    const bool exists = ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && !(errno == ENOENT && (flags & O_CREAT)))
        return -1;
    if (exists && refused(st, devices)) {
        *why = kindOf(st);
        return -1;
    }
    int fd = ::openat(folder, name.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1; // swapped for a link since the look: not followed
    if (::fstat(fd, &st) != 0 || refused(st, devices)) {
        *why = ::fstat(fd, &st) == 0 ? kindOf(st) : OpenFailure::CannotOpen;
        ::close(fd);
        return -1;
    }
    *why = OpenFailure::None;
    return fd;
}

// Opens `path` beneath the working folder one part at a time, each with
// O_NOFOLLOW from the descriptor of the folder before it; a link is read and
// its target walked the same way. ".." above the working folder, or an
// absolute link elsewhere, is Outside. No step looks a path up by its text.
int openBeneath(const char* path, int flags, bool devices, OpenFailure* why) {
    *why = OpenFailure::CannotOpen;
    if (path[0] == '/' || path[0] == '\0')
        return -1; // named from the working folder only
    FolderWalk walk;
    if (!walk.start())
        return -1;
    std::vector<std::string> todo;
    pushComponents(path, &todo);
    // Above the working folder the way is followed by name only, never
    // opened, until it comes back to the working folder: "../here/x" is "x".
    const std::vector<std::string> top = topParts();
    std::vector<std::string> above;
    bool out = false;
    int links = 0;
    while (!todo.empty()) {
        const std::string part = std::move(todo.back());
        todo.pop_back();
        if (out) {
            if (part != "..")
                above.push_back(part);
            else if (!above.empty())
                above.pop_back();
            out = above != top;
            continue;
        }
        if (part == "..") {
            if (walk.atTop()) {
                above.assign(top.begin(), top.end() - (top.empty() ? 0 : 1));
                out = above != top;
            } else {
                walk.up();
            }
            continue;
        }
        struct stat st;
        const bool exists = ::fstatat(walk.here(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists && S_ISLNK(st.st_mode)) {
            std::string target;
            if (++links > 40 || !readLink(walk.here(), part, &target))
                return -1;
            if (target[0] == '/') { // from the root, by name, until it comes back
                walk.backToTop();
                above.clear();
                out = above != top;
            }
            pushComponents(target, &todo);
            continue;
        }
        if (todo.empty() && !(exists && S_ISDIR(st.st_mode)))
            return openLast(walk.here(), part, flags, devices, why);
        int fd =
            ::openat(walk.here(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return -1; // missing, or swapped for a link since the look: not followed
        walk.downTo(fd);
        if (todo.empty())
            return -1; // a folder is no file
    }
    if (out)
        *why = OpenFailure::Outside;
    return -1; // the path named the working folder itself
}

} // namespace

std::FILE* openForReading(const char* path, bool beneath, OpenFailure* why) {
    *why = OpenFailure::None;
    int fd = beneath ? openBeneath(path, O_RDONLY, false, why) : openPlain(path, O_RDONLY, 0, why);
    struct stat st;
    if (fd < 0 && *why == OpenFailure::Outside && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode))
        *why = kindOf(st); // a pipe or a device is refused as such, wherever it is
    return fd < 0 ? nullptr : streamOn(fd, "r", why);
}

std::FILE* openForAppending(const char* path, OpenFailure* why) {
    *why = OpenFailure::None;
    int fd = openBeneath(path, O_WRONLY | O_APPEND | O_CREAT, true, why);
    if (fd < 0 && *why == OpenFailure::Outside) {
        // A link out of the folder may name a device (a terminal, /dev/null),
        // never a file: what it leads to must be a device once opened too.
        struct stat st;
        if (::stat(path, &st) == 0 && S_ISCHR(st.st_mode)) {
            fd = openPlain(path, O_WRONLY | O_APPEND, 0, why, true);
            if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))) {
                ::close(fd);
                fd = -1;
                *why = OpenFailure::Outside;
            }
        }
    }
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
    // A name of this save's own, so two programs saving at once never write or
    // rename each other's half-written file. The single name of earlier
    // versions ("path.tmp") is a stray of a killed save: removed, never followed.
    if (!replaceable(path))
        return false;
    ::unlink((std::string(path) + ".tmp").c_str());
    std::string temp = std::string(path) + ".tmp.XXXXXX";
    int fd = ::mkstemp(&temp[0]);
    if (fd < 0)
        return false;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    bool ok = ::fchmod(fd, modeFor(path)) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

LockedFile::~LockedFile() {
    if (fd_ >= 0)
        ::close(fd_); // closing drops the lock
}

bool LockedFile::locked() const {
    return fd_ >= 0;
}

bool LockedFile::lock(const char* path) {
    if (fd_ >= 0)
        return true;
    for (int tries = 0; tries < 100; ++tries) {
        OpenFailure why;
        int fd = openPlain(path, O_RDWR | O_CREAT, modeFor(path), &why);
        if (fd < 0)
            return false;
        int got;
        while ((got = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        struct stat opened, named;
        // A save that renamed its file over `path` while this one waited has
        // left this descriptor on the old file: the lock must be on the new one.
        if (got == 0 && ::fstat(fd, &opened) == 0 && ::stat(path, &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            fd_ = fd;
            return true;
        }
        ::close(fd);
        if (got != 0)
            return false; // no locks on this file system
    }
    return false;
}

long long LockedFile::size() const {
    struct stat st;
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

FileStamp LockedFile::stamp() const {
    struct stat st;
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? stampOf(st) : FileStamp();
}

namespace {

// Reads up to `n` bytes at `at`; the count read, 0 at the end or on an error.
std::size_t readAt(int fd, long long at, char* into, std::size_t n) {
    ssize_t got;
    while ((got = ::pread(fd, into, n, static_cast<off_t>(at))) < 0 && errno == EINTR) {
    }
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool writeAt(int fd, long long at, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(at + static_cast<long long>(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Where the file's last whole line ends: after its last '\n', or 0.
long long endOfLastLine(int fd, long long size) {
    char chunk[65536];
    long long end = size;
    while (end > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<long long>(end, sizeof chunk));
        if (readAt(fd, end - static_cast<long long>(n), chunk, n) != n)
            return -1;
        for (std::size_t i = n; i > 0; --i)
            if (chunk[i - 1] == '\n')
                return end - static_cast<long long>(n - i);
        end -= static_cast<long long>(n);
    }
    return 0;
}

} // namespace

long long LockedFile::lineFeedsFrom(long long from) const {
    const long long end = size();
    long long count = 0;
    char chunk[65536];
    for (long long at = from; at < end;) {
        const std::size_t n = readAt(fd_, at, chunk, sizeof chunk);
        if (n == 0)
            break;
        for (std::size_t i = 0; i < n; ++i)
            count += chunk[i] == '\n';
        at += static_cast<long long>(n);
    }
    return count;
}

bool LockedFile::appendLines(const std::string& bytes) {
    long long size = this->size();
    if (size < 0)
        return false;
    std::string text;
    char last = '\n';
    if (size > 0 && readAt(fd_, size - 1, &last, 1) != 1)
        return false;
    if (last == '\0') {
        // An append cut short: its reserved room, written in part or not at all.
        size = endOfLastLine(fd_, size);
        if (size < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0)
            return false;
    } else if (last != '\n') {
        text = "\n"; // a last line edited by hand: kept as it is, and ended
    }
    text += bytes;
    const long long grown = size + static_cast<long long>(text.size());
    bool ok = ::ftruncate(fd_, static_cast<off_t>(grown)) == 0 && writeAt(fd_, size, text) &&
              ::fsync(fd_) == 0;
    if (!ok && ::ftruncate(fd_, static_cast<off_t>(size)) == 0)
        ::fsync(fd_);
    return ok;
}

} // namespace platform
} // namespace vorlik
