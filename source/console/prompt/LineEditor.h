// One command line's cursor moves and edits, with GNU readline's meanings, and
// the table that turns a key and its modifiers into what it does. Pure string
// work: the line and its cursor belong to the caller. The cursor is counted
// from the end of the line, so a line assigned from outside finds it at its end.
#pragma once

#include <vorlik/ConsoleTypes.h>

#include "text/TextRules.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vorlik {

enum class LineEdit {
    Left,         // one character back
    Right,        // one character on
    WordLeft,     // to the start of the previous word (letters and digits)
    WordRight,    // to the end of the next word
    Home,         // to the start of the line
    End,          // to the end of the line
    DeleteChar,   // the character under the cursor
    Backspace,    // the character before the cursor
    KillWordBack, // back to the previous white space, into the kill buffer
    KillToEnd,    // to the end of the line, into the kill buffer
    KillToStart,  // to the start of the line, into the kill buffer
    Yank,         // the kill buffer, inserted at the cursor
};

// Whether an edit can change the line (the rest only move the cursor).
bool changesLine(LineEdit edit);

// The index in `line` the cursor stands at: a cursor past the start is at the start.
std::size_t cursorIndex(const std::string& line, std::size_t cursorFromEnd);
// The same on UTF-8 text: a cursor inside a character stands at its start.
std::size_t characterCursorIndex(const std::string& line, std::size_t cursorFromEnd);

// What kills in a row gather. Text cut backward goes before what is there,
// so those pieces are kept in the order cut and joined only when read:
// putting each in front would copy the whole buffer at every kill.
class KillBuffer {
public:
    void clear();
    void addBefore(const std::string& text, std::size_t from, std::size_t count);
    void addAfter(const std::string& text, std::size_t from, std::size_t count);
    const std::string& text() const; // the pieces joined, as the line had them

private:
    std::string backward_;            // the pieces cut backward, in the order cut
    std::vector<std::size_t> starts_; // where each begins in backward_
    std::string forward_;             // the pieces cut forward, in order
    mutable std::string joined_;
    mutable bool joinedCurrent_ = true;
};

class LineEditor {
public:
    // How the line's text is read (TextRules): what a character, a step of
    // the cursor and a word are. Bytes until set.
    void setTextRules(const TextRules& rules) { rules_ = &rules; }
    std::size_t index(const std::string& line, std::size_t cursorFromEnd) const {
        return rules_->cursorIndex(line, cursorFromEnd);
    }
    void apply(LineEdit edit, std::string& line, std::size_t& cursorFromEnd);
    void insert(const std::string& text, std::string& line, std::size_t& cursorFromEnd);
    const std::string& killBuffer() const { return kill_.text(); }
    void endKills() { killing_ = false; } // the next kill starts a new kill buffer

private:
    void kill(std::string& line, std::size_t from, std::size_t to, bool backward);
    std::size_t left(const std::string& line, std::size_t at) const;
    std::size_t right(const std::string& line, std::size_t at) const;
    std::size_t wordLeft(const std::string& line, std::size_t at) const;
    std::size_t wordRight(const std::string& line, std::size_t at) const;

    KillBuffer kill_;
    bool killing_ = false; // the last edit was a kill: the next one adds to the buffer
    const TextRules* rules_ = &byteText(); // never null
};

// What a key of processKey(ConsoleKey, int) does.
enum class KeyCommand {
    None,           // a key with no meaning here
    Edit,           // `edit` on the command line
    Character,      // processKey(`character`): Backspace, Tab and Enter as typed
    HistoryBack,    // Up
    HistoryForward, // Down
    PageUp,         // a page of older text
    PageDown,       // a page of newer text
    Oldest,         // scrolled back to the oldest line
    Newest,         // scrolled to the newest line (offset 0)
    WheelUp,        // three rows of older text
    WheelDown,      // three rows of newer text
    Search,         // reverse incremental search, or its next older match
    Cancel,         // Ctrl-G: the search given up, the line as it was
};

struct KeyMeaning {
    KeyCommand command = KeyCommand::None;
    LineEdit edit = LineEdit::Left; // for KeyCommand::Edit
    char character = 0;             // for KeyCommand::Character
};

// The key table. Shift changes nothing; Ctrl and Alt choose among the meanings.
KeyMeaning keyMeaning(ConsoleKey key, int modifiers);

} // namespace vorlik
