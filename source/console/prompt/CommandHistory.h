// The history of executed lines kept across runs (extended mode): at most
// 1,000 entries of at most 1 MiB each and 8 MiB in all, a line equal to the
// newest not stored twice, in the file "console_history.txt" beside "cvar.ini".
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
    static const char* const kFileName; // "console_history.txt"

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
    // entries (the next save writes only those). Unreadable: false, entries
    // unchanged; `why` says so when the file is a pipe or a device.
    bool load(const char* path, platform::OpenFailure* why = nullptr);
    // Atomic when it rewrites the file; once the file holds the older entries
    // as this history wrote or read them, only the new entries are appended.
    bool save(const char* path) const;

private:
    struct Entry {
        std::string line;
        std::uint64_t echo;
    };
    void addEntry(std::string line, std::uint64_t echo);
    std::string text(std::size_t from) const; // the file's lines of entries from `from` on

    std::deque<Entry> entries_; // oldest first
    std::size_t bytes_ = 0;     // of all the entries' lines
    // What the file holds: the oldest `inFile_` entries exactly, as stamped
    // when written. kUnknown until this history writes the whole file.
    static constexpr std::size_t kUnknown = ~std::size_t(0);
    mutable std::size_t inFile_ = kUnknown;
    mutable platform::FileStamp stamp_;
};

} // namespace vorlik
