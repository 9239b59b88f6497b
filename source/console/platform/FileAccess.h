// The console's files: plain files only, opened without blocking and read in
// bounded pieces, and atomic replacement. The opening is one implementation per
// platform (FileAccess_posix.cpp, FileAccess_win32.cpp); the reading is shared.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace vorlik {
namespace platform {

// Why a file was not opened.
enum class OpenFailure {
    None,         // opened
    CannotOpen,   // missing, unreadable, or a directory
    NotPlainFile, // a pipe, a device or a socket (or a link to one): never waited on
    Outside,      // what the path leads to lies outside the working folder
};

// A plain file opened for reading in text mode (CR LF becomes LF on Windows),
// read a byte or a line at a time through a buffer of its own.
class InputFile {
public:
    InputFile() = default;
    ~InputFile(); // closes the file
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens `path` when it is a plain file. Opening never blocks: a pipe or a
    // device is refused after the open, before any read.
    OpenFailure open(const char* path);
    // The same, and only when the file opened lies in the working folder or a
    // folder below it, after every link on the way has been followed. Each
    // part of the path is opened beneath the folder before it, so a folder
    // swapped for a link meanwhile cannot lead out.
    OpenFailure openBeneath(const char* path);

    int get() { return pos_ < end_ ? static_cast<unsigned char>(buffer_[pos_++]) : refill(); }

    enum class Line { Kept, TooLong, End };
    // The next line without its '\n' (the last one may lack it). A line longer
    // than `max` bytes is read past and not kept: Line::TooLong, `line` empty.
    Line readLine(std::string* line, std::size_t max);
    // Whether the line readLine returned last ended in '\n' (the last one of a
    // file may not).
    bool lineEnded() const { return lineEnded_; }

    bool failed() const { return failed_; } // a read error ended the file early

private:
    int refill(); // the next byte, EOF at the end

    static const std::size_t kBufferBytes = 65536;
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_; // on the heap: a web build's stack is small
    std::size_t pos_ = 0, end_ = 0;
    bool failed_ = false;
    bool lineEnded_ = false;
};

// Reads a whole plain file in text mode. False when it cannot be opened or
// read, or is no plain file.
bool readFile(const char* path, std::string* bytes);

// The platform's half of InputFile::open: the file opened for reading in text
// mode, or null with the reason.
std::FILE* openForReading(const char* path, bool beneath, OpenFailure* why);

// True when `path` names nothing, or a plain file, or a link to one: what a
// save may replace. A pipe or a device there is the user's and stays.
bool replaceable(const char* path);

// Writes bytes in text mode to a new file beside `path`, under a name no other
// process uses at the same time (`path`.tmp. and a unique ending), flushes it to
// disk and renames it over `path`. On any failure the new file is removed and
// `path` is left exactly as it was; `path` is also left alone when it is not
// replaceable. Returns whether `path` now holds the bytes.
bool replaceFile(const char* path, const std::string& bytes);

// What tells whether a file is still as a save left it: its size, which file
// it is, and when it last changed. size is -1 when `path` is no plain file.
struct FileStamp {
    long long size = -1;
    unsigned long long id = 0, changed = 0;
    bool operator==(const FileStamp& o) const {
        return size == o.size && id == o.id && changed == o.changed;
    }
};
FileStamp fileStamp(const char* path);

// Appends bytes in text mode to the plain file `path` and flushes them to disk,
// when it is still as `expected` says (nobody else wrote or replaced it since).
// On a failed write the file is cut back to its old size. Returns whether the
// bytes are there.
bool appendFile(const char* path, const std::string& bytes, const FileStamp& expected);

// Opens `path` for appending in binary mode, creating it; never blocks. A
// pipe or a socket is refused (NotPlainFile): writing to it would wait for a
// reader. A device such as a terminal or /dev/null is opened. A file is
// written only in the working folder or below it, like a script: a link to a
// file outside is refused (Outside), never written through.
std::FILE* openForAppending(const char* path, OpenFailure* why);

// A plain file held under an exclusive advisory lock (flock, LockFileEx) while
// this object lives: the programs sharing a folder take it before they append
// to or replace the file, so each sees the others' writes whole. Every writer
// of these files takes it; a reader needs none, since a replacement is atomic.
class LockedFile {
public:
    LockedFile() = default;
    ~LockedFile(); // unlocks and closes
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Opens `path`, creating it empty when missing, and waits for the lock. A
    // file renamed over `path` meanwhile is opened again, so the lock is on
    // what the name holds. False for anything but a plain file.
    bool lock(const char* path);
    bool locked() const;

    long long size() const; // -1 when not locked
    FileStamp stamp() const;
    // The line feeds from byte `from` to the end: how many lines were added.
    long long lineFeedsFrom(long long from) const;

    // Appends whole lines. The room is reserved first and then written, so an
    // append cut short (a kill, a full disk) leaves NUL bytes where its end
    // would be: a last line that ends in NUL without its '\n' is such a cut.
    // Before writing, a cut left at the end is removed and a last line without
    // its '\n' gets one. On failure the file is cut back to what it held.
    bool appendLines(const std::string& bytes);

private:
#if defined(_WIN32)
    // Windows cannot rename over a file held open: the lock is on a file of
    // its own beside it (`path`.lock, gone with its last handle), and the
    // file itself is opened for each step.
    void* handle_ = nullptr;
    std::string path_;
#else
    int fd_ = -1;
#endif
};

} // namespace platform
} // namespace vorlik
