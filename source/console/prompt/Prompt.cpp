// The prompt: editing, the history walk and reverse search, over the
// console's command line.
#include "prompt/Prompt.h"

#include "text/Utf8.h"

#include <algorithm>

namespace vorlik {

namespace {

int commandCount(const Scrollback& scrollback) {
    int count = 0;
    for (const ConsoleLine& line : scrollback)
        if (line.flags & LINE_COMMAND)
            ++count;
    return count;
}

} // namespace

char typedCharacter(char key) {
    return (key >= 'A' && key <= 'Z') ? static_cast<char>(key - 'A' + 'a') : key;
}

std::string scrollbackCommand(const Scrollback& s, int n, const std::string& line) {
    if (n <= 0)
        return line;
    int seen = 0;
    for (const ConsoleLine& l : s)
        if ((l.flags & LINE_COMMAND) && ++seen == n)
            return l.text;
    return line;
}

//-----------------------------------------------------------------------------
// Editing
//-----------------------------------------------------------------------------

bool Prompt::edit(PromptLine p, LineEdit e) {
    editor.apply(e, p.line, p.cursorFromEnd);
    if (!changesLine(e)) // moving the cursor keeps browsing
        return false;
    p.historyIndex = 0;
    return true;
}

void Prompt::setTextRules(const TextRules& rules) {
    rules_ = &rules;
    editor.setTextRules(rules);
    search.setTextRules(rules);
    partial_.clear();
}

std::string Prompt::abandonPartial() {
    std::string replaced;
    for (std::size_t i = 0; i < partial_.size(); ++i)
        appendUtf8(replaced, kReplacementCharacter);
    partial_.clear();
    return replaced;
}

std::string Prompt::assemble(char byte) {
    partial_ += byte;
    switch (utf8Prefix(partial_.data(), partial_.size())) {
    case Utf8Prefix::Incomplete:
        return std::string();
    case Utf8Prefix::Complete: {
        std::string whole;
        whole.swap(partial_);
        return whole;
    }
    case Utf8Prefix::Bad:
        break;
    }
    partial_.pop_back();
    std::string ready = abandonPartial();
    if (partial_.empty() && ready.empty()) { // no character begins with the byte
        appendUtf8(ready, kReplacementCharacter);
        return ready;
    }
    // The byte cut a character short: that one goes, and the byte starts again alone.
    return ready + assemble(byte);
}

std::string Prompt::typedText(const std::string& text) const {
    const std::string repaired = rules_->repaired(text);
    std::string out;
    out.reserve(repaired.size());
    for (char c : repaired) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte != 127)
            out += typed(c);
    }
    return out;
}

bool Prompt::insert(PromptLine p, const std::string& text) {
    if (text.empty())
        return false;
    editor.insert(text, p.line, p.cursorFromEnd);
    p.historyIndex = 0;
    return true;
}

//-----------------------------------------------------------------------------
// History
//-----------------------------------------------------------------------------

void Prompt::useHistoryFile(bool on) {
    historyFile = on;
}

const char* Prompt::loadHistory() {
    platform::OpenFailure why = platform::OpenFailure::None;
    if (historyFile)
        history.load(CommandHistory::kFileName, &why); // missing or unreadable: an empty history
    if (why == platform::OpenFailure::NotPlainFile)
        return "console_history.txt is not a plain file: the history is neither read nor saved";
    return nullptr;
}

void Prompt::saveHistory() const {
    if (historyFile)
        history.save(CommandHistory::kFileName); // on failure the old file stays
}

void Prompt::record(const std::string& line) {
    if (!historyFile)
        return;
    history.add(line, echoes + 1); // the console echoes the line first
    if (!pasting)
        saveHistory();
}

void Prompt::endPaste(bool entered) {
    pasting = false;
    if (entered)
        saveHistory();
}

int Prompt::walkLength(const Scrollback& s) const {
    const int inScrollback = commandCount(s);
    if (!historyFile)
        return inScrollback;
    // The echoes that have left the scrollback are the oldest ones; the entries
    // made for them follow the scrollback's commands.
    const std::uint64_t left = echoes - std::min<std::uint64_t>(echoes, inScrollback);
    return inScrollback + static_cast<int>(history.countUpTo(left));
}

std::string Prompt::walkLine(PromptLine p, const Scrollback& s, int n) const {
    const int inScrollback = commandCount(s);
    if (n <= inScrollback || !historyFile)
        return scrollbackCommand(s, n, p.line);
    const int older = walkLength(s) - inScrollback;
    const int k = n - inScrollback; // 1: the newest of the older entries
    return k <= older ? history.oldestFirst(static_cast<std::size_t>(older - k)) : p.line;
}

ReverseSearch::Entries Prompt::walkEntries(const Scrollback& s) const {
    ReverseSearch::Entries entries;
    for (const ConsoleLine& line : s)
        if (line.flags & LINE_COMMAND)
            entries.push_back(&line.text);
    const int older = walkLength(s) - static_cast<int>(entries.size());
    for (int k = older - 1; k >= 0; --k)
        entries.push_back(&history.oldestFirst(static_cast<std::size_t>(k)));
    return entries;
}

void Prompt::back(PromptLine p, const Scrollback& s) {
    if (p.historyIndex <= 0)
        p.savedLine = p.line;
    // Browsing stops at the oldest command there is (in the scrollback, or with
    // the history file in the history), so that the next Down always shows a newer one.
    if (p.historyIndex >= walkLength(s))
        return;
    ++p.historyIndex;
    p.line = walkLine(p, s, p.historyIndex);
    p.cursorFromEnd = 0;
}

void Prompt::forward(PromptLine p, const Scrollback& s) {
    if (p.historyIndex <= 0)
        return;
    --p.historyIndex;
    p.line = p.historyIndex == 0 ? p.savedLine : walkLine(p, s, p.historyIndex);
    p.cursorFromEnd = 0;
}

//-----------------------------------------------------------------------------
// Reverse search
//-----------------------------------------------------------------------------

bool Prompt::searchCharacter(PromptLine p, char key, const Scrollback& s) {
    if (key == 8) {
        search.widen(walkEntries(s));
        return true;
    }
    const unsigned char byte = static_cast<unsigned char>(key);
    if (byte >= 32 && byte != 127) {
        search.narrow(typed(key), walkEntries(s));
        return true;
    }
    // Enter runs the match; any other control character leaves the search
    // with the match on the line, then does what it always does.
    acceptSearch(p);
    return false;
}

void Prompt::searchText(const std::string& text, const Scrollback& s) {
    search.narrow(text, walkEntries(s));
}

bool Prompt::searchKey(PromptLine p, const KeyMeaning& meaning, const Scrollback& s) {
    switch (meaning.command) {
    case KeyCommand::None:
        return true;
    case KeyCommand::Search:
        search.older(walkEntries(s));
        return true;
    case KeyCommand::Cancel:
        cancelSearch(p);
        return true;
    case KeyCommand::Character:
        return searchCharacter(p, meaning.character, s);
    default: // movement leaves with the match and then moves; so do the rest
        acceptSearch(p);
        return false;
    }
}

void Prompt::acceptSearch(PromptLine p) {
    p.line = search.acceptedLine();
    p.cursorFromEnd = 0;
    p.historyIndex = 0;
    search.stop();
}

void Prompt::cancelSearch(PromptLine p) {
    p.line = search.originalLine();
    p.cursorFromEnd = search.originalCursor();
    search.stop();
}

//-----------------------------------------------------------------------------
// The prompt row
//-----------------------------------------------------------------------------

std::string Prompt::text(const std::string& line) const {
    return search.active() ? search.prompt() : "] " + line;
}

Prompt::Row Prompt::row(const std::string& line) const {
    if (search.active())
        return {search.promptHead(), std::string_view(search.promptMatch())};
    return {"] ", std::string_view(line)};
}

std::size_t Prompt::cursorByte(const std::string& line, std::size_t cursorFromEnd) const {
    if (search.active())
        return search.promptCursor();
    return 2 + editor.index(line, cursorFromEnd);
}

std::size_t Prompt::columns(const std::string& text) const {
    return rules_->columns(text, 0, text.size());
}

std::size_t Prompt::cursorColumn(const std::string& line, std::size_t cursorFromEnd) const {
    if (!search.active()) // with UTF-8 cells: a wide character takes two, a mark none
        return 2 + rules_->columns(line, 0, editor.index(line, cursorFromEnd));
    return rules_->columns(search.prompt(), 0, search.promptCursor());
}

} // namespace vorlik
