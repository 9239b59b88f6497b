// Reverse incremental search, readline's Ctrl-R, over a list of history lines
// given newest first. The search keeps the line it started from, so that
// Ctrl-G can put it back.
#pragma once

#include "text/TextRules.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vorlik {

class ReverseSearch {
public:
    using Entries = std::vector<const std::string*>; // newest first

    bool active() const { return active_; }
    void start(const std::string& line, std::size_t cursorFromEnd);
    void narrow(char c, const Entries& entries);                   // TEXT one character longer
    void narrow(const std::string& text, const Entries& entries);  // TEXT longer by text
    void setTextRules(const TextRules& rules) { rules_ = &rules; } // what widen takes off
    void widen(const Entries& entries);                            // TEXT one character shorter
    void older(const Entries& entries);                            // the next older match of TEXT
    void stop() { active_ = false; }

    // "(reverse-i-search)`TEXT': MATCH"; "(failed reverse-i-search)..." while
    // TEXT matches nothing, with the last match kept.
    std::string prompt() const;
    std::string promptHead() const;         // the prompt up to MATCH
    const std::string& promptMatch() const; // MATCH, or the empty text
    std::size_t promptCursor() const;       // at TEXT inside MATCH
    // The line the search leaves behind when accepted: the match, or the line
    // it started from when nothing has matched.
    const std::string& acceptedLine() const { return found_ ? match_ : original_; }
    const std::string& originalLine() const { return original_; }
    std::size_t originalCursor() const { return originalCursor_; }

private:
    bool find(std::size_t from, const Entries& entries);

    bool active_ = false;
    std::string text_;
    std::string original_;
    std::size_t originalCursor_ = 0;
    std::string match_;
    bool found_ = false;                   // match_ holds a match
    bool failed_ = false;                  // TEXT matched nothing at its last change
    std::size_t index_ = 0;                // where match_ is in the entries
    const TextRules* rules_ = &byteText(); // never null
};

} // namespace vorlik
