// The console's files on Windows. A file is opened as a handle, and only a
// disk file is kept (a console, a pipe or a device is refused); a script is
// confined to the working folder by the final path of the handle opened.
// Files are read and written in text mode, so the file on disk has CR LF line
// ends and the bytes in memory LF.
#include "platform/FileAccess.h"

#include "platform/Windows.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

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

// A disk file that is no directory: what the console reads and writes.
OpenFailure kindOf(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return OpenFailure::NotPlainFile;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return OpenFailure::CannotOpen;
    return OpenFailure::None;
}

// The final path of an open handle, every link and junction followed, in one
// case so that two spellings of a folder compare equal; empty on failure.
std::wstring finalPath(HANDLE handle) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        DWORD n = GetFinalPathNameByHandleW(
            handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
        if (n == 0)
            return std::wstring();
        if (n < buffer.size()) {
            std::wstring path(buffer.data(), n);
            for (wchar_t& c : path)
                c = static_cast<wchar_t>(std::towlower(c));
            return path;
        }
        buffer.resize(n + 1);
    }
}

std::wstring workingFolder() {
    HANDLE folder = CreateFileA(".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return std::wstring();
    std::wstring path = finalPath(folder);
    CloseHandle(folder);
    return path;
}

bool isBeneath(const std::wstring& file, const std::wstring& folder) {
    if (folder.empty() || file.size() <= folder.size() + 1 ||
        file.compare(0, folder.size(), folder) != 0)
        return false;
    return folder.back() == L'\\' || file[folder.size()] == L'\\';
}

// A stream on the handle, which it then owns; the handle is closed when no
// stream can be made.
std::FILE* streamOn(HANDLE handle, int flags, const char* mode, OpenFailure* why) {
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        CloseHandle(handle);
        *why = OpenFailure::CannotOpen;
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, mode);
    if (!file) {
        _close(fd);
        *why = OpenFailure::CannotOpen;
    }
    return file;
}

HANDLE openHandle(const char* path, DWORD access, DWORD disposition, OpenFailure* why) {
    HANDLE handle =
        CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *why = OpenFailure::CannotOpen;
        return handle;
    }
    if ((*why = kindOf(handle)) != OpenFailure::None) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

} // namespace

std::FILE* openForReading(const char* path, bool beneath, OpenFailure* why) {
    *why = OpenFailure::None;
    HANDLE handle = openHandle(path, GENERIC_READ, OPEN_EXISTING, why);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    if (beneath && !isBeneath(finalPath(handle), workingFolder())) {
        CloseHandle(handle);
        *why = OpenFailure::Outside;
        return nullptr;
    }
    return streamOn(handle, _O_RDONLY | _O_TEXT, "rt", why);
}

std::FILE* openForAppending(const char* path, OpenFailure* why) {
    *why = OpenFailure::None;
    HANDLE handle =
        CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *why = OpenFailure::CannotOpen;
        return nullptr;
    }
    if (GetFileType(handle) == FILE_TYPE_PIPE) {
        CloseHandle(handle);
        *why = OpenFailure::NotPlainFile;
        return nullptr;
    }
    return streamOn(handle, _O_APPEND | _O_BINARY, "ab", why);
}

bool replaceable(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    OpenFailure why;
    HANDLE handle = openHandle(path, 0, OPEN_EXISTING, &why);
    if (handle == INVALID_HANDLE_VALUE)
        return why != OpenFailure::NotPlainFile;
    CloseHandle(handle);
    return true;
}

FileStamp fileStamp(const char* path) {
    FileStamp stamp;
    OpenFailure why;
    HANDLE handle = openHandle(path, 0, OPEN_EXISTING, &why);
    if (handle == INVALID_HANDLE_VALUE)
        return stamp;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
        stamp.size = (static_cast<long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        stamp.id =
            (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        stamp.changed =
            (static_cast<unsigned long long>(info.ftLastWriteTime.dwHighDateTime) << 32) |
            info.ftLastWriteTime.dwLowDateTime;
    }
    CloseHandle(handle);
    return stamp;
}

bool appendFile(const char* path, const std::string& bytes, const FileStamp& expected) {
    if (!(fileStamp(path) == expected))
        return false;
    std::FILE* file = std::fopen(path, "at");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    ok = ok && _commit(_fileno(file)) == 0;
    if (!ok && _chsize_s(_fileno(file), expected.size) == 0) // no half line stays
        _commit(_fileno(file));
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

bool replaceFile(const char* path, const std::string& bytes) {
    // A name of this save's own, so two programs saving at once never write or
    // rename each other's half-written file. The single name of earlier
    // versions ("path.tmp") is a stray of a killed save, removed.
    if (!replaceable(path))
        return false;
    DeleteFileA((std::string(path) + ".tmp").c_str());
    const std::string temp = std::string(path) + ".tmp." + std::to_string(GetCurrentProcessId()) +
                             "." + std::to_string(GetTickCount64());
    bool ok =
        writeText(temp.c_str(), bytes) &&
        MoveFileExA(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok)
        DeleteFileA(temp.c_str());
    return ok;
}

namespace {

bool fileSize(HANDLE handle, long long* size) {
    LARGE_INTEGER n;
    if (!GetFileSizeEx(handle, &n))
        return false;
    *size = n.QuadPart;
    return true;
}

std::size_t readAt(HANDLE handle, long long at, char* into, DWORD n) {
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(at & 0xffffffff);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    return ReadFile(handle, into, n, &got, &where) ? got : 0;
}

bool writeAt(HANDLE handle, long long at, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED where = {};
        const long long to = at + static_cast<long long>(done);
        where.Offset = static_cast<DWORD>(to & 0xffffffff);
        where.OffsetHigh = static_cast<DWORD>(to >> 32);
        DWORD put = 0;
        const DWORD n = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        if (!WriteFile(handle, bytes.data() + done, n, &put, &where) || put == 0)
            return false;
        done += put;
    }
    return true;
}

bool cutTo(HANDLE handle, long long size) {
    LARGE_INTEGER to;
    to.QuadPart = size;
    return SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

long long endOfLastLine(HANDLE handle, long long size) {
    char chunk[65536];
    long long end = size;
    while (end > 0) {
        const DWORD n = static_cast<DWORD>(std::min<long long>(end, sizeof chunk));
        if (readAt(handle, end - n, chunk, n) != n)
            return -1;
        for (DWORD i = n; i > 0; --i)
            if (chunk[i - 1] == '\n')
                return end - static_cast<long long>(n - i);
        end -= n;
    }
    return 0;
}

} // namespace

LockedFile::~LockedFile() {
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_)); // drops the lock; the last one deletes the file
}

bool LockedFile::locked() const {
    return handle_ != nullptr;
}

bool LockedFile::lock(const char* path) {
    if (handle_)
        return true;
    OpenFailure why;
    HANDLE file = openHandle(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, &why);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    const std::string lockPath = std::string(path) + ".lock";
    for (int tries = 0; tries < 200; ++tries) {
        // A lock file whose last holder is closing it refuses new handles: soon gone.
        HANDLE handle =
            CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            Sleep(1);
            continue;
        }
        OVERLAPPED where = {};
        if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where)) {
            CloseHandle(handle);
            return false;
        }
        handle_ = handle;
        path_ = path;
        return true;
    }
    return false;
}

namespace {

// The locked file itself, opened for one step.
class Opened {
public:
    explicit Opened(const std::string& path) {
        OpenFailure why;
        handle = openHandle(path.c_str(), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, &why);
    }
    ~Opened() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    HANDLE handle;
};

} // namespace

long long LockedFile::size() const {
    if (!handle_)
        return -1;
    Opened file(path_);
    long long n = -1;
    return file.handle != INVALID_HANDLE_VALUE && fileSize(file.handle, &n) ? n : -1;
}

FileStamp LockedFile::stamp() const {
    return handle_ ? fileStamp(path_.c_str()) : FileStamp();
}

long long LockedFile::lineFeedsFrom(long long from) const {
    if (!handle_)
        return 0;
    Opened file(path_);
    long long end = -1, count = 0;
    if (file.handle == INVALID_HANDLE_VALUE || !fileSize(file.handle, &end))
        return 0;
    char chunk[65536];
    for (long long at = from; at < end;) {
        const std::size_t n = readAt(file.handle, at, chunk, sizeof chunk);
        if (n == 0)
            break;
        for (std::size_t i = 0; i < n; ++i)
            count += chunk[i] == '\n';
        at += static_cast<long long>(n);
    }
    return count;
}

bool LockedFile::appendLines(const std::string& bytes) {
    if (!handle_)
        return false;
    Opened file(path_);
    HANDLE handle = file.handle;
    long long size = -1;
    if (handle == INVALID_HANDLE_VALUE || !fileSize(handle, &size))
        return false;
    char last = '\n';
    if (size > 0 && readAt(handle, size - 1, &last, 1) != 1)
        return false;
    std::string text;
    if (last == '\0') {
        size = endOfLastLine(handle, size); // an append cut short
        if (size < 0 || !cutTo(handle, size))
            return false;
    } else if (last != '\n') {
        text = "\r\n";
    }
    for (char c : bytes) { // text mode: CR LF on disk
        if (c == '\n')
            text += '\r';
        text += c;
    }
    const long long grown = size + static_cast<long long>(text.size());
    bool ok = cutTo(handle, grown) && writeAt(handle, size, text) && FlushFileBuffers(handle);
    if (!ok && cutTo(handle, size))
        FlushFileBuffers(handle);
    return ok;
}

} // namespace platform
} // namespace vorlik
