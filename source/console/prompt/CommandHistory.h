// The history of executed lines kept across runs (extended mode): at most
// 1,000 entries of at most 1 MiB each and 8 MiB in all, a line equal to the
// newest not stored twice, in the file "console_history.txt" beside "cvar.ini".
// The file is a log that every program in the folder appends to under a lock;
// it may hold up to twice what a history keeps before one of them compacts it
// to its newest entries, so an Enter writes one entry, not the whole file.
#pragma once

#include "platform/FileAccess.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace vorlik {

class CommandHistory {
public:
    static constexpr std::size_t kMaxEntries = 1000;
    static constexpr std::size_t kMaxEntryBytes = std::size_t(1) << 20; // longer lines are not kept
    static constexpr std::size_t kMaxBytes = std::size_t(8) << 20;      // the oldest go past this
    static const char* const kFileName;                                 // "console_history.txt"

    // Adds a line as the newest entry, with the serial number of the command
    // echo that went into the scrollback for it (0 for entries of earlier runs).
    // A repeat of the newest entry only takes the new serial.
    void add(const std::string& line, std::uint64_t echo);
    std::size_t size() const { return entries_.size(); }
    const std::string& newest(std::size_t i) const; // i = 0 the newest entry
    // How many entries, from the oldest on, came from echoes up to and
    // including `echo`: the ones no newer than that echo.
    std::size_t countUpTo(std::uint64_t echo) const;
    const std::string& oldestFirst(std::size_t i) const { return entries_[i].line; }

    // The file: one entry a line; a backslash, a line feed and a carriage
    // return written as \\ \n \r, the other bytes below 32 but tab as \xHH.
    std::string text() const;
    void parse(const std::string& bytes); // replaces the entries; never fails

    // Loading reads the file a line at a time: a line whose entry would pass
    // kMaxEntryBytes is read past, and a file past the caps keeps its newest
    // entries. A last line that ends in NUL without its '\n' is an append cut
    // short (see platform::LockedFile): dropped, never written back.
    // Unreadable: false, entries unchanged; `why` says so when the file is a
    // pipe or a device. A missing file counts as loaded, and empty.
    bool load(const char* path, platform::OpenFailure* why = nullptr);
    // After a load, appends the entries added since, under the file's lock,
    // to whatever other programs appended meanwhile; once the file holds twice
    // the caps it is replaced, atomically, by its newest entries. A history
    // that never loaded the file replaces it with its own entries (atomic),
    // then appends while nobody else writes it.
    bool save(const char* path) const;

private:
    struct Entry {
        std::string line;
        std::uint64_t echo;
    };
    void addEntry(std::string line, std::uint64_t echo);
    std::string text(std::size_t from) const; // the file's lines of entries from `from` on
    bool appendShared(const char* path) const;
    void compact(const char* path, const platform::LockedFile& file) const;

    std::deque<Entry> entries_; // oldest first
    std::size_t bytes_ = 0;     // of all the entries' lines
    // What the file holds: the oldest `inFile_` entries exactly, as stamped
    // when written. kUnknown until this history writes the whole file.
    static constexpr std::size_t kUnknown = ~std::size_t(0);
    mutable std::size_t inFile_ = kUnknown;
    mutable platform::FileStamp stamp_;

    // After a load: the file is shared with other programs. The first
    // `saved_` entries are in it; it held `fileLines_` lines up to byte
    // `fileEnd_` of the file `fileId_` when last seen, and is compacted once
    // it reaches `compactAt_` bytes or twice kMaxEntries lines.
    bool shared_ = false;
    mutable std::size_t saved_ = 0;
    mutable long long fileLines_ = 0, fileEnd_ = 0, compactAt_ = 0;
    mutable unsigned long long fileId_ = 0;
};

} // namespace vorlik
