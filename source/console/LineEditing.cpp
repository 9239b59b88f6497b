// Keys, history and scrolling.
#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include "ConsoleEditing.h"

#include <algorithm>
#include <cmath>

namespace vorlik {

namespace {

const int kMaxScroll = 1 << 28; // pixels
const int kRowGap = 5;          // the renderer spaces rows fontSize + 5 pixels apart
const int kTextBoxInset = 8;    // the text box is the band less 8 pixels
const int kWheelRows = 3;       // rows a wheel notch scrolls

int commandCount(const std::deque<ConsoleLine>& scrollback) {
    int count = 0;
    for (const ConsoleLine& line : scrollback)
        if (line.flags & LINE_COMMAND)
            ++count;
    return count;
}

char typed(char key) {
    return (key >= 'A' && key <= 'Z') ? static_cast<char>(key - 'A' + 'a') : key;
}

// "console.max_lines" as the renderer reads it, without declaring it here:
// a declaration would change where the name stands in "cvar.ini".
int maxLines() {
    TrieNode* leaf = gCVarTrie.findLeaf("console.max_lines");
    return leaf && leaf->cvar->type == CVAR_INT ? leaf->cvar->getInt() : 200;
}

} // namespace

//-----------------------------------------------------------------------------
// Typed characters and editing keys
//-----------------------------------------------------------------------------

void Console::processKey(char key) {
    catchUp();
    if (editing->search.active() && editing->searchCharacter(*this, key))
        return;
    switch (key) {
    case 13: // Enter
        editing->enter(*this);
        // execute() may have run "exit": then nothing here runs again.
        break;
    case 9: // Tab keeps browsing and scrolling as they are
        editing->editor.endKills();
        complete();
        return;
    case 8: // Backspace likewise
        editing->editor.apply(LineEdit::Backspace, commandLine, cursorFromEnd);
        return;
    default:
        editing->editor.insert(std::string(1, typed(key)), commandLine, cursorFromEnd);
        break;
    }
    historyIndex = 0;
    scrollOffset = 0;
}

void Console::processKey(ConsoleKey key, int modifiers) {
    catchUp();
    const KeyMeaning meaning = keyMeaning(key, modifiers);
    if (editing->search.active() && editing->searchKey(*this, meaning))
        return;
    switch (meaning.command) {
    case KeyCommand::None:
    case KeyCommand::Cancel: // only a search has something to cancel
        return;
    case KeyCommand::Character:
        processKey(meaning.character);
        return;
    case KeyCommand::Edit:
        editing->edit(*this, meaning.edit);
        return;
    case KeyCommand::HistoryBack:
        historyBack();
        return;
    case KeyCommand::HistoryForward:
        historyForward();
        return;
    case KeyCommand::PageUp:
        Editing::scrollOlder(*this, Editing::pageRows(*this));
        return;
    case KeyCommand::PageDown:
        scrollDown(Editing::pageRows(*this) * Editing::rowPitch(*this));
        return;
    case KeyCommand::WheelUp:
        Editing::scrollOlder(*this, kWheelRows);
        return;
    case KeyCommand::WheelDown:
        scrollDown(kWheelRows * Editing::rowPitch(*this));
        return;
    case KeyCommand::Oldest:
        if (open)
            scrollOffset = Editing::oldestOffset(*this);
        return;
    case KeyCommand::Newest:
        if (open)
            scrollOffset = 0;
        return;
    case KeyCommand::Search:
        editing->search.start(commandLine, cursorFromEnd);
        return;
    }
}

void Console::paste(const std::string& text) {
    catchUp();
    if (editing->search.active())
        editing->acceptSearch(*this);
    editing->pasting = true;
    std::string piece;
    bool entered = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Runs of ordinary bytes go in whole; the control bytes one by one.
        std::size_t end = i;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 32)
            ++end;
        piece.append(text, i, end - i);
        if (end == text.size())
            break;
        i = end;
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            editing->insertTyped(*this, piece);
            piece.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i; // CR LF is one break
            editing->enter(*this);
            entered = true;
        } else if (c == '\t') {
            piece += ' ';
        } // other control bytes are dropped
    }
    editing->insertTyped(*this, piece);
    editing->pasting = false;
    if (entered)
        editing->saveHistory(*this);
}

void Console::Editing::insertTyped(Console& c, const std::string& text) {
    if (text.empty())
        return;
    editor.insert(text, c.commandLine, c.cursorFromEnd);
    c.historyIndex = 0;
    c.scrollOffset = 0;
}

void Console::Editing::edit(Console& c, LineEdit e) {
    editor.apply(e, c.commandLine, c.cursorFromEnd);
    if (changesLine(e)) { // as a typed character does; moving the cursor keeps both
        c.historyIndex = 0;
        c.scrollOffset = 0;
    }
}

void Console::Editing::enter(Console& c) {
    // The entry is recorded, and saved, before the line runs: "exit" ends the
    // process inside execute(), and a line that crashes the host is kept.
    if (c.extended) {
        history.add(c.commandLine, echoes + 1); // execute() echoes the line first
        if (!pasting)
            saveHistory(c);
    }
    editor.endKills();
    c.execute();
    c.commandLine.clear();
    c.cursorFromEnd = 0;
    c.historyIndex = 0;
    c.scrollOffset = 0;
}

//-----------------------------------------------------------------------------
// Reverse search
//-----------------------------------------------------------------------------

bool Console::Editing::searchCharacter(Console& c, char key) {
    if (key == 8) {
        search.widen(walkEntries(c));
        return true;
    }
    const unsigned char byte = static_cast<unsigned char>(key);
    if (byte >= 32 && byte != 127) {
        search.narrow(typed(key), walkEntries(c));
        return true;
    }
    // Enter runs the match; any other control character leaves the search
    // with the match on the line, then does what it always does.
    acceptSearch(c);
    return false;
}

bool Console::Editing::searchKey(Console& c, const KeyMeaning& meaning) {
    switch (meaning.command) {
    case KeyCommand::None:
        return true;
    case KeyCommand::Search:
        search.older(walkEntries(c));
        return true;
    case KeyCommand::Cancel:
        cancelSearch(c);
        return true;
    case KeyCommand::Character:
        return searchCharacter(c, meaning.character);
    default: // movement leaves with the match and then moves; so do the rest
        acceptSearch(c);
        return false;
    }
}

void Console::Editing::acceptSearch(Console& c) {
    c.commandLine = search.acceptedLine();
    c.cursorFromEnd = 0;
    c.historyIndex = 0;
    search.stop();
}

void Console::Editing::cancelSearch(Console& c) {
    c.commandLine = search.originalLine();
    c.cursorFromEnd = search.originalCursor();
    search.stop();
}

//-----------------------------------------------------------------------------
// History
//-----------------------------------------------------------------------------

void Console::Editing::loadHistory() {
    history.load(CommandHistory::kFileName); // missing or unreadable: an empty history
}

void Console::Editing::saveHistory(const Console& c) const {
    if (c.extended)
        history.save(CommandHistory::kFileName); // on failure the old file stays
}

int Console::Editing::walkLength(const Console& c) const {
    const int inScrollback = commandCount(c.scrollback);
    if (!c.extended)
        return inScrollback;
    // The echoes that have left the scrollback are the oldest ones; the entries
    // made for them follow the scrollback's commands.
    const std::uint64_t left = echoes - std::min<std::uint64_t>(echoes, inScrollback);
    return inScrollback + static_cast<int>(history.countUpTo(left));
}

std::string Console::Editing::walkLine(Console& c, int n) const {
    const int inScrollback = commandCount(c.scrollback);
    if (n <= inScrollback || !c.extended)
        return c.historyLine(n);
    const int older = walkLength(c) - inScrollback;
    const int k = n - inScrollback; // 1: the newest of the older entries
    return k <= older ? history.oldestFirst(static_cast<std::size_t>(older - k)) : c.commandLine;
}

ReverseSearch::Entries Console::Editing::walkEntries(const Console& c) const {
    ReverseSearch::Entries entries;
    for (const ConsoleLine& line : c.scrollback)
        if (line.flags & LINE_COMMAND)
            entries.push_back(&line.text);
    const int older = walkLength(c) - static_cast<int>(entries.size());
    for (int k = older - 1; k >= 0; --k)
        entries.push_back(&history.oldestFirst(static_cast<std::size_t>(k)));
    return entries;
}

std::string Console::historyLine(int n) {
    if (n <= 0)
        return commandLine;
    int seen = 0;
    for (const ConsoleLine& line : scrollback)
        if ((line.flags & LINE_COMMAND) && ++seen == n)
            return line.text;
    return commandLine;
}

void Console::historyBack() {
    catchUp();
    if (historyIndex <= 0)
        savedLine = commandLine;
    // Browsing stops at the oldest command there is (in the scrollback, or in
    // extended mode the history), so that the next Down always shows a newer one.
    if (historyIndex >= editing->walkLength(*this))
        return;
    ++historyIndex;
    commandLine = editing->walkLine(*this, historyIndex);
    cursorFromEnd = 0;
}

void Console::historyForward() {
    catchUp();
    if (historyIndex <= 0)
        return;
    --historyIndex;
    commandLine = historyIndex == 0 ? savedLine : editing->walkLine(*this, historyIndex);
    cursorFromEnd = 0;
}

//-----------------------------------------------------------------------------
// Opening and scrolling
//-----------------------------------------------------------------------------

void Console::toggle() {
    catchUp();
    open = !open;
    sliding = true;
    slideTimer.reset();
}

void Console::scrollUp(int pixels) {
    catchUp();
    // No limit a drag could reach; the cap keeps the renderer's arithmetic in an int.
    if (open)
        scrollOffset = pixels > kMaxScroll - scrollOffset ? kMaxScroll : scrollOffset + pixels;
}

void Console::scrollDown(int pixels) {
    catchUp();
    if (!open)
        return;
    scrollOffset -= pixels;
    if (scrollOffset < 0)
        scrollOffset = 0;
}

int Console::Editing::rowPitch(const Console& c) {
    return c.fontSize + kRowGap;
}

int Console::Editing::pageRows(const Console& c) {
    // The band once slid in; "console.overlay" may hold anything.
    const double band = static_cast<double>(c.overlay.getFloat()) * *c.windowHeight;
    const double h = std::isnan(band) ? 0.0 : std::clamp(band, 0.0, double(kMaxScroll));
    const int rows = (static_cast<int>(h) - kTextBoxInset) / rowPitch(c);
    return std::max(1, rows - 1);
}

int Console::Editing::oldestOffset(const Console& c) {
    // The scrollback's rows as the renderer lays them out: hidden lines take
    // none, a long line one per row's worth of characters, up to "console.max_lines".
    const int perRow = static_cast<int>(*c.windowWidth * 1.65 / c.fontSize);
    if (perRow <= 0)
        return 0;
    const int limit = maxLines();
    long long rows = 0;
    for (const ConsoleLine& line : c.scrollback) {
        if (line.flags & LINE_HIDDEN)
            continue;
        if (rows >= limit)
            break;
        rows += static_cast<long long>(line.text.size() / perRow) + 1;
    }
    // Scrolled so far, the oldest row stands in the band's top row.
    const long long past = std::max(0LL, rows - pageRows(c));
    return static_cast<int>(std::min<long long>(past * rowPitch(c), kMaxScroll));
}

void Console::Editing::scrollOlder(Console& c, long long rows) {
    if (!c.open)
        return;
    // Stops at the oldest line; an offset a drag took further stays.
    const long long target =
        std::min<long long>(c.scrollOffset + rows * rowPitch(c), oldestOffset(c));
    if (target > c.scrollOffset)
        c.scrollOffset = static_cast<int>(target);
}

} // namespace vorlik
