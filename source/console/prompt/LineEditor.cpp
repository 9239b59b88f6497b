// The line editor: readline's cursor moves, deletions and kills on one line.
#include "prompt/LineEditor.h"

namespace vorlik {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Ctrl-W: white space alone separates what it kills.
std::size_t blankWordLeft(const std::string& line, std::size_t at) {
    // Blanks before the cursor go first, then the word itself, so the cut takes the space after a
    // word along. In "set a" followed by two spaces, at 7 drops to 5 over the blanks and to 4 over
    // the a, which leaves "set " on the line.
    while (at > 0 && isBlank(line[at - 1]))
        --at;
    while (at > 0 && !isBlank(line[at - 1]))
        --at;
    return at;
}

} // namespace

// The cursor moves are listed and the rest falls to the default, so a new move must be added here
// or it counts as a change. The answer goes by the kind of edit: a Backspace at the line's start
// still gives true.
bool changesLine(LineEdit edit) {
    switch (edit) {
    case LineEdit::Left:
    case LineEdit::Right:
    case LineEdit::WordLeft:
    case LineEdit::WordRight:
    case LineEdit::Home:
    case LineEdit::End:
        return false;
    default:
        return true;
    }
}

// The cursor is held as a number of bytes from the line's end; this one resolves it by the byte
// rules, characterCursorIndex by the UTF-8 rules.
std::size_t cursorIndex(const std::string& line, std::size_t cursorFromEnd) {
    return byteText().cursorIndex(line, cursorFromEnd);
}

std::size_t characterCursorIndex(const std::string& line, std::size_t cursorFromEnd) {
    return utf8Text().cursorIndex(line, cursorFromEnd);
}

std::size_t LineEditor::left(const std::string& line, std::size_t at) const {
    return rules_->previousStep(line, at);
}

std::size_t LineEditor::right(const std::string& line, std::size_t at) const {
    return rules_->nextStep(line, at);
}

// Words step by characters, not by the cursor's steps: a mark after a letter
// is part of the word, one after a space is not.
std::size_t LineEditor::wordLeft(const std::string& line, std::size_t at) const {
    // Whatever is not a word is skipped first, so from inside a gap the cursor lands on the start
    // of the word before it. Both loops end only because previousCharacter moves to a smaller
    // index.
    while (at > 0 && !rules_->wordBefore(line, at))
        at = rules_->previousCharacter(line, at);
    while (at > 0 && rules_->wordBefore(line, at))
        at = rules_->previousCharacter(line, at);
    return at;
}

std::size_t LineEditor::wordRight(const std::string& line, std::size_t at) const {
    // The mirror of wordLeft, though it stops just past a word's last character, not at the start
    // of the word after it.
    while (at < line.size() && !rules_->wordAfter(line, at))
        at = rules_->nextCharacter(line, at);
    while (at < line.size() && rules_->wordAfter(line, at))
        at = rules_->nextCharacter(line, at);
    return at;
}

void KillBuffer::clear() {
    backward_.clear();
    starts_.clear();
    forward_.clear();
    joined_.clear();
    joinedCurrent_ = true;
}

// Backward kills arrive last piece first. Each is appended and its start noted, so the earlier
// text need not shift; text() puts them in line order.
void KillBuffer::addBefore(const std::string& text, std::size_t from, std::size_t count) {
    starts_.push_back(backward_.size());
    backward_.append(text, from, count);
    joinedCurrent_ = false;
}

void KillBuffer::addAfter(const std::string& text, std::size_t from, std::size_t count) {
    forward_.append(text, from, count);
    joinedCurrent_ = false;
}

// Joined only when asked for and kept until the next kill or clear, either of which changes the
// string behind the returned reference.
const std::string& KillBuffer::text() const {
    if (joinedCurrent_)
        return joined_;
    joined_.clear();
    joined_.reserve(backward_.size() + forward_.size());
    std::size_t end = backward_.size();
    // The pieces are read from the last to the first, each ending where the one after it starts.
    // Ctrl-W twice on "a b c" stores "c" then "b " with starts 0 and 1, and joins them as "b c".
    for (auto start = starts_.rbegin(); start != starts_.rend(); ++start) {
        joined_.append(backward_, *start, end - *start);
        end = *start;
    }
    joined_ += forward_;
    joinedCurrent_ = true;
    return joined_;
}

// Needs from no greater than to, and killing_ must still tell whether the edit before this one was
// a kill.
void LineEditor::kill(std::string& line, std::size_t from, std::size_t to, bool backward) {
    if (from == to)
        return; // nothing killed: the buffer stays, as in readline
    // Kills in a row gather into one buffer, each on the side it was cut from.
    if (!killing_)
        kill_.clear();
    if (backward)
        kill_.addBefore(line, from, to - from);
    else
        kill_.addAfter(line, from, to - from);
    line.erase(from, to - from);
}

void LineEditor::apply(LineEdit edit, std::string& line, std::size_t& cursorFromEnd) {
    std::size_t at = index(line, cursorFromEnd);
    const bool wasKilling = killing_;
    // Cleared for every edit, so a move, a deletion or a yank ends a run of kills; the kill cases
    // below put it back.
    killing_ = false;
    switch (edit) {
    case LineEdit::Left:
        at = left(line, at);
        break;
    case LineEdit::Right:
        at = right(line, at);
        break;
    case LineEdit::WordLeft:
        at = wordLeft(line, at);
        break;
    case LineEdit::WordRight:
        at = wordRight(line, at);
        break;
    case LineEdit::Home:
        at = 0;
        break;
    case LineEdit::End:
        at = line.size();
        break;
    case LineEdit::DeleteChar:
        // Takes one character, which may be less than the step Right makes. The index stays, as
        // the text after it closes up.
        if (at < line.size())
            line.erase(at, rules_->nextCharacter(line, at) - at);
        break;
    case LineEdit::Backspace:
        if (at > 0) {
            const std::size_t from = rules_->previousCharacter(line, at);
            line.erase(from, at - from);
            at = from;
        }
        break;
    case LineEdit::KillWordBack:
    case LineEdit::KillToStart: {
        // Ctrl-W goes by blanks alone, unlike wordLeft, so it takes a whole path or option in one
        // go.
        const std::size_t from = edit == LineEdit::KillToStart ? 0 : blankWordLeft(line, at);
        killing_ = wasKilling;
        kill(line, from, at, true);
        // Set even when nothing was cut, so the next kill adds to the buffer instead of clearing
        // it.
        killing_ = true;
        at = from;
        break;
    }
    case LineEdit::KillToEnd:
        killing_ = wasKilling;
        kill(line, at, line.size(), false);
        killing_ = true;
        break;
    case LineEdit::Yank: {
        const std::string& killed = kill_.text();
        line.insert(at, killed);
        at += killed.size();
        break;
    }
    }
    // Back to a distance from the end, measured on the changed line. With "abcd" and 2, Backspace
    // erases the b, at becomes 1 and the distance is 3 - 1 = 2 again.
    cursorFromEnd = line.size() - at;
}

// Typed or pasted text ends a run of kills, and the cursor ends up just after it.
void LineEditor::insert(const std::string& text, std::string& line, std::size_t& cursorFromEnd) {
    killing_ = false;
    const std::size_t at = index(line, cursorFromEnd);
    line.insert(at, text);
    cursorFromEnd = line.size() - at - text.size();
}

namespace {

KeyMeaning edit(LineEdit e) {
    KeyMeaning m;
    m.command = KeyCommand::Edit;
    m.edit = e;
    return m;
}

KeyMeaning command(KeyCommand c) {
    KeyMeaning m;
    m.command = c;
    return m;
}

KeyMeaning character(char c) {
    KeyMeaning m;
    m.command = KeyCommand::Character;
    m.character = c;
    return m;
}

// Ctrl with a letter.
KeyMeaning controlLetter(char letter) {
    switch (letter) {
    case 'a':
        return edit(LineEdit::Home);
    case 'e':
        return edit(LineEdit::End);
    case 'b':
        return edit(LineEdit::Left);
    // With find available, decideKey takes Ctrl-F to open the find row before this meaning is
    // asked for.
    case 'f':
        return edit(LineEdit::Right);
    case 'd':
        // Reached only when decideKey has not already taken Ctrl-D as the end of input.
        return edit(LineEdit::DeleteChar);
    case 'w':
        return edit(LineEdit::KillWordBack);
    case 'k':
        return edit(LineEdit::KillToEnd);
    case 'u':
        return edit(LineEdit::KillToStart);
    case 'y':
        return edit(LineEdit::Yank);
    case 'p':
        return command(KeyCommand::HistoryBack);
    case 'n':
        return command(KeyCommand::HistoryForward);
    case 'r':
        return command(KeyCommand::Search);
    case 'g':
        return command(KeyCommand::Cancel);
    case 'j': // readline's accept-line, as Enter
        return character(13);
    default:
        return {};
    }
}

} // namespace

KeyMeaning keyMeaning(ConsoleKey key, int modifiers) {
    const bool ctrl = modifiers & KEYMOD_CTRL, alt = modifiers & KEYMOD_ALT;
    const int code = static_cast<int>(key);
    if (code >= 'a' && code <= 'z') {
        // Ctrl and Alt together, which is how Windows reports AltGr, match none of these tests, so
        // such a letter edits nothing.
        if (ctrl && !alt)
            return controlLetter(static_cast<char>(code));
        if (alt && !ctrl && code == 'b')
            return edit(LineEdit::WordLeft);
        if (alt && !ctrl && code == 'f')
            return edit(LineEdit::WordRight);
        return {};
    }
    switch (key) {
    case ConsoleKey::Backspace:
        // With Ctrl or Alt the word goes into the kill buffer, so Ctrl-Y brings it back; a plain
        // Backspace saves nothing.
        return ctrl || alt ? edit(LineEdit::KillWordBack) : character(8);
    case ConsoleKey::Tab:
        return ctrl || alt ? KeyMeaning{} : character(9);
    case ConsoleKey::Enter:
        return ctrl || alt ? KeyMeaning{} : character(13);
    case ConsoleKey::Left:
        return edit(ctrl || alt ? LineEdit::WordLeft : LineEdit::Left);
    case ConsoleKey::Right:
        return edit(ctrl || alt ? LineEdit::WordRight : LineEdit::Right);
    case ConsoleKey::Home:
        // Only Ctrl is tested here and for End: with Alt or Shift they still move within the line.
        return ctrl ? command(KeyCommand::Oldest) : edit(LineEdit::Home);
    case ConsoleKey::End:
        return ctrl ? command(KeyCommand::Newest) : edit(LineEdit::End);
    case ConsoleKey::Delete:
        return edit(LineEdit::DeleteChar);
    case ConsoleKey::Up:
        return command(KeyCommand::HistoryBack);
    case ConsoleKey::Down:
        return command(KeyCommand::HistoryForward);
    case ConsoleKey::PageUp:
        return command(KeyCommand::PageUp);
    case ConsoleKey::PageDown:
        return command(KeyCommand::PageDown);
    case ConsoleKey::WheelUp:
        return command(KeyCommand::WheelUp);
    case ConsoleKey::WheelDown:
        return command(KeyCommand::WheelDown);
    default: // Insert: Shift-Insert is the host's paste
        return {};
    }
}

} // namespace vorlik
