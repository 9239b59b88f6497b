// The console's files on Windows. A file is opened as a handle, and only a
// disk file is kept (a console, a pipe or a device is refused); a script is
// confined to the working folder by the final path of the handle opened.
// Files are read and written in text mode, so the file on disk has CR LF line
// ends and the bytes in memory LF.
#include "platform/FileAccess.h"

#include "platform/Windows.h"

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
        DWORD n = GetFinalPathNameByHandleW(handle, buffer.data(),
                                            static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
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
    HANDLE handle = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    HANDLE handle = CreateFileA(path, FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
        stamp.id = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        stamp.changed = (static_cast<unsigned long long>(info.ftLastWriteTime.dwHighDateTime) << 32) |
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
    // One temporary name, so a save killed part-way leaves at most one stray
    // file, which the next save replaces.
    if (!replaceable(path))
        return false;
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
