// The prompt: what the keys do to the command line, the history that Up,
// Down and Ctrl-R walk, and the prompt row's text. It edits the console's
// line through a PromptLine, a view of the console's own fields, so a line a
// host assigns is the line the next key edits. Internal to the library.
#pragma once

#include <vorlik/ConsoleTypes.h>

#include "prompt/CommandHistory.h"
#include "prompt/LineEditor.h"
#include "prompt/ReverseSearch.h"
#include "text/TextRules.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace vorlik {

// The console's fields the prompt edits.
struct PromptLine {
    std::string& line;          // commandLine
    std::size_t& cursorFromEnd; // cursorFromEnd
    int& historyIndex;          // historyIndex
    std::string& savedLine;     // savedLine
};

using Scrollback = std::deque<ConsoleLine>; // index 0 the newest

// Typed characters as classic mode takes them: capitals lowered.
char typedCharacter(char key);

class Prompt {
public:
    // The prompt's switch: commands kept in "console_history.txt" across runs,
    // and walked after the scrollback's own.
    void useHistoryFile(bool on);
    const char* loadHistory(); // the file's entries, when the switch is on; a refusal line or null
    void saveHistory() const;
    // The typed-case switch: capitals stay as typed instead of being lowered.
    void keepTypedCase(bool on) { typedCase = on; }
    char typed(char key) const { return typedCase ? key : typedCharacter(key); }
    // How the line's text is read (TextRules), for the editor, the search and
    // the prompt row alike: with UTF-8 typed text is repaired and the cursor
    // column counts cells. Bytes until set; a change drops a partial character.
    void setTextRules(const TextRules& rules);
    const TextRules& textRules() const { return *rules_; }
    bool utf8() const { return rules_->utf8(); }
    std::size_t cursorAt(const std::string& line, std::size_t cursorFromEnd) const {
        return editor.index(line, cursorFromEnd);
    }

    // Typed text, UTF-8 mode. Bytes that come one at a time (processKey(char))
    // gather until they make a character: assemble returns the text ready to
    // go in, empty while a character is incomplete; a byte no character can
    // begin or continue with comes back as U+FFFD, after an incomplete
    // character it cut short (each of its bytes U+FFFD too).
    std::string assemble(char byte);
    std::string abandonPartial(); // the incomplete character's bytes, each as U+FFFD
    // Typed text as it goes in: repaired in UTF-8 mode, capitals lowered
    // unless typed case is kept, control characters dropped.
    std::string typedText(const std::string& text) const;

    // Editing. An edit that can change the line, and every insert, ends
    // history browsing and returns true (the console then shows the newest
    // text again); Backspace keeps browsing, as Tab does.
    bool edit(PromptLine p, LineEdit e);
    bool insert(PromptLine p, const std::string& text); // at the cursor; false when empty
    void backspace(PromptLine p) { editor.apply(LineEdit::Backspace, p.line, p.cursorFromEnd); }
    void endKills() { editor.endKills(); }

    // Enter, before the line runs: the history entry is made and saved, so
    // that a line that ends the process ("exit") or crashes the host is kept.
    void record(const std::string& line);
    void echoAdded() { ++echoes; }        // a command echo went into the scrollback
    void beginPaste() { pasting = true; } // a paste saves the history once, at its end
    void endPaste(bool entered);

    // Up and Down: the scrollback's commands newest first, then (with the
    // history file) the history's entries older than those, newest first.
    void back(PromptLine p, const Scrollback& s);
    void forward(PromptLine p, const Scrollback& s);
    int walkLength(const Scrollback& s) const;

    // Reverse search. A key or character the search takes returns true;
    // otherwise the search has ended (with its match on the line) and the key
    // does what it always does.
    bool searching() const { return search.active(); }
    void startSearch(PromptLine p) { search.start(p.line, p.cursorFromEnd); }
    bool searchKey(PromptLine p, const KeyMeaning& meaning, const Scrollback& s);
    bool searchCharacter(PromptLine p, char key, const Scrollback& s);
    void searchText(const std::string& text, const Scrollback& s); // TEXT longer by typed text
    void acceptSearch(PromptLine p);

    // The prompt row: "] " and the line, or the search's own prompt.
    std::string text(const std::string& line) const;
    // The same row as a head and the line after it, which is not copied: a
    // frame reads only the part that shows. Valid while `line` is unchanged.
    struct Row {
        std::string head;
        std::string_view line;
    };
    Row row(const std::string& line) const;
    std::size_t cursorColumn(const std::string& line, std::size_t cursorFromEnd) const;
    // The columns a whole text takes by the rules (another row in the prompt's place).
    std::size_t columns(const std::string& text) const;
    // The cursor's byte in row()'s head and line together: with UTF-8 text, on
    // the start of the character it stands before.
    std::size_t cursorByte(const std::string& line, std::size_t cursorFromEnd) const;

private:
    std::string walkLine(PromptLine p, const Scrollback& s, int n) const; // n from 1
    ReverseSearch::Entries walkEntries(const Scrollback& s) const;
    void cancelSearch(PromptLine p);

    bool historyFile = false;
    bool typedCase = false;
    LineEditor editor;
    CommandHistory history; // filled with the history file only
    ReverseSearch search;
    std::uint64_t echoes = 0; // command echoes ever added to the scrollback
    bool pasting = false;
    const TextRules* rules_ = &byteText(); // never null
    std::string partial_;                  // the bytes of a character typed so far
};

// The n-th newest command of the scrollback (n from 1), or `line` when there is none.
std::string scrollbackCommand(const Scrollback& s, int n, const std::string& line);

} // namespace vorlik
