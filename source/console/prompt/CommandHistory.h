// The history of executed lines kept across runs (extended mode): at most
// 1,000 entries, a line equal to the newest not stored twice, in the file
// "console_history.txt" beside "cvar.ini".
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace vorlik {

class CommandHistory {
public:
    static constexpr std::size_t kMaxEntries = 1000;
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
    bool load(const char* path);          // false (entries unchanged) when unreadable
    bool save(const char* path) const;    // atomic: a failed save leaves the old file

private:
    struct Entry {
        std::string line;
        std::uint64_t echo;
    };
    std::deque<Entry> entries_; // oldest first
};

} // namespace vorlik
