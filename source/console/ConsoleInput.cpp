// The console's input: typed characters and editing keys, paste, commands,
// Tab, the history walk, opening and scrolling. The prompt edits the line,
// the language runs it, the layout counts the rows that scrolling moves by.
#include <vorlik/Console.h>

#include "ConsoleParts.h"
#include "layout/Layout.h"
#include "language/Interpreter.h"
#include "prompt/KeyRules.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorlik {

namespace {

const int kWheelRows = 3; // rows a wheel notch scrolls

// The console's fields the prompt edits.
PromptLine lineOf(Console& c) {
    return {c.commandLine, c.cursorFromEnd, c.historyIndex, c.savedLine};
}

// Typed text ready to go in: into the search while one runs, else at the
// cursor, ending browsing and scrolling as a typed character does.
void insertTyped(Console& c, Prompt& prompt, const std::string& text) {
    if (text.empty())
        return;
    if (prompt.searching()) {
        prompt.searchText(text, c.scrollback);
        return;
    }
    prompt.insert(lineOf(c), text);
    c.historyIndex = 0;
    c.scrollOffset = 0;
}

} // namespace

//-----------------------------------------------------------------------------
// Typed characters and editing keys
//-----------------------------------------------------------------------------

void Console::processKey(char key) {
    catchUp();
    Prompt& prompt = parts->prompt;
    if (prompt.utf8()) {
        // The bytes of a character come one at a time: it goes in whole, once
        // its last byte has come; any other byte gives up an incomplete one.
        if (static_cast<unsigned char>(key) >= 0x80) {
            insertTyped(*this, prompt, prompt.assemble(key));
            return;
        }
        insertTyped(*this, prompt, prompt.abandonPartial());
    }
    if (prompt.searching() && prompt.searchCharacter(lineOf(*this), key, scrollback))
        return;
    switch (key) {
    case 13: // Enter
        enter();
        // execute() may have run "exit", or a function that deleted the
        // console: then nothing here runs again.
        if (gConsole != this)
            return;
        break;
    case 9: // Tab keeps browsing and scrolling as they are
        prompt.endKills();
        complete();
        return;
    case 8: // Backspace likewise
        prompt.backspace(lineOf(*this));
        return;
    default:
        prompt.insert(lineOf(*this), std::string(1, prompt.typed(key)));
        break;
    }
    historyIndex = 0;
    scrollOffset = 0;
}

void Console::processKey(ConsoleKey key, int modifiers) {
    catchUp();
    Prompt& prompt = parts->prompt;
    if (prompt.utf8())
        insertTyped(*this, prompt, prompt.abandonPartial());
    if (copyKey(key, modifiers))
        return;
    const KeyMeaning meaning = keyMeaning(key, modifiers);
    if (prompt.searching() && prompt.searchKey(lineOf(*this), meaning, scrollback))
        return;
    const Layout layout = rowLayout();
    switch (meaning.command) {
    case KeyCommand::None:
    case KeyCommand::Cancel: // only a search has something to cancel
        return;
    case KeyCommand::Character:
        processKey(meaning.character);
        return;
    case KeyCommand::Edit:
        if (prompt.edit(lineOf(*this), meaning.edit))
            scrollOffset = 0; // as a typed character does; moving the cursor keeps both
        return;
    case KeyCommand::HistoryBack:
        historyBack();
        return;
    case KeyCommand::HistoryForward:
        historyForward();
        return;
    case KeyCommand::PageUp:
        scrollOlder(layout.pageRows(overlay.getFloat()));
        return;
    case KeyCommand::PageDown:
        scrollDown(layout.pageRows(overlay.getFloat()) * layout.rowPitch());
        return;
    case KeyCommand::WheelUp:
        scrollOlder(kWheelRows);
        return;
    case KeyCommand::WheelDown:
        scrollDown(kWheelRows * layout.rowPitch());
        return;
    case KeyCommand::Oldest:
        if (open)
            scrollOffset = static_cast<int>(oldestOffset());
        return;
    case KeyCommand::Newest:
        if (open)
            scrollOffset = 0;
        return;
    case KeyCommand::Search:
        prompt.startSearch(lineOf(*this));
        return;
    }
}

void Console::typeText(const std::string& utf8) {
    catchUp();
    Prompt& prompt = parts->prompt;
    insertTyped(*this, prompt, prompt.abandonPartial() + prompt.typedText(utf8));
}

void Console::typeCodePoint(char32_t codePoint) {
    if (codePoint == 8 || codePoint == 9 || codePoint == 13) {
        processKey(static_cast<char>(codePoint)); // Backspace, Tab and Enter as typed
        return;
    }
    std::string text;
    appendUtf8(text, codePoint); // a surrogate or a value past U+10FFFF: U+FFFD
    typeText(text);              // which drops the other control characters
}

namespace {

// Pasted text as it goes in: with UTF-8 text each bad byte becomes U+FFFD, so
// no piece the paste inserts ends inside a character.
std::string pastedText(const Prompt& prompt, const std::string& text) {
    return prompt.utf8() && !isValidUtf8(text) ? repairUtf8(text) : text;
}

} // namespace

void Console::paste(const std::string& raw) {
    catchUp();
    Prompt& prompt = parts->prompt;
    if (prompt.utf8())
        insertTyped(*this, prompt, prompt.abandonPartial());
    const std::string text = pastedText(prompt, raw);
    if (prompt.searching())
        prompt.acceptSearch(lineOf(*this));
    prompt.beginPaste();
    const auto insert = [&](const std::string& piece) {
        if (prompt.insert(lineOf(*this), piece))
            scrollOffset = 0;
    };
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
            insert(piece);
            piece.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i; // CR LF is one break
            enter();
            if (gConsole != this) // a function deleted the console
                return;
            entered = true;
        } else if (c == '\t') {
            piece += ' ';
        } // other control bytes are dropped
    }
    insert(piece);
    prompt.endPaste(entered);
}

//-----------------------------------------------------------------------------
// Events from a backend
//-----------------------------------------------------------------------------

bool Console::keyEvent(ConsoleKey key, int modifiers) {
    catchUp();
    const KeyDecision decision = decideKey(key, modifiers, open);
    parts->dropNextText = decision.dropText;
    const int mods = modifiers & (KEYMOD_SHIFT | KEYMOD_CTRL | KEYMOD_ALT);
    switch (decision.action) {
    case KeyAction::Leave:
        return false;
    case KeyAction::Ignore:
    case KeyAction::Typed:
        return true;
    case KeyAction::Toggle:
        toggle();
        return true;
    case KeyAction::HistoryBack:
    case KeyAction::HistoryForward:
        processKey(key, mods); // a reverse search running takes its match first
        return true;
    case KeyAction::Paste:
        if (parts->clipboard.get) {
            const std::string text = parts->clipboard.get();
            if (!text.empty()) // a page's clipboard comes later, in its paste event
                paste(text);
        }
        return true;
    case KeyAction::Copy:
        copy(); // the selection, or the command line
        return true;
    case KeyAction::Character:
        processKey(decision.character);
        return true;
    case KeyAction::Edit:
        processKey(key, mods);
        return true;
    }
    return false;
}

bool Console::textEvent(unsigned int codepoint) {
    if (parts->dropNextText) {
        parts->dropNextText = false;
        return true;
    }
    if (!open)
        return false;
    // Control characters came as keys. With UTF-8 text any character goes in
    // encoded; else the line holds 8-bit characters, and those past Latin-1
    // are dropped.
    if (codepoint < 32 || codepoint == 127)
        return true;
    if (parts->features.utf8Text)
        typeCodePoint(static_cast<char32_t>(codepoint));
    else if (codepoint <= 255)
        processKey(static_cast<char>(static_cast<unsigned char>(codepoint)));
    return true;
}

bool Console::pointerButton(int button, bool down, int x, int y, int modifiers) {
    if (button != 0)
        return false;
    const bool taken = open;
    mouseButton(x, y, down, modifiers);
    return taken;
}

bool Console::pointerMove(int x, int y) {
    const int before = scrollOffset;
    const bool held = parts->mouse.down, selecting = parts->mouse.selecting;
    mouseMove(x, y);
    return held && open && (selecting || scrollOffset != before);
}

bool Console::wheelEvent(double notches) {
    if (!open) {
        parts->wheel = 0.0;
        return false;
    }
    // A touchpad sends fractions of a notch; the console scrolls by whole ones.
    // Past a hundred notches at once the text is at its end either way.
    parts->wheel = std::isnan(notches) ? 0.0 : std::clamp(parts->wheel + notches, -100.0, 100.0);
    for (; parts->wheel >= 1.0; parts->wheel -= 1.0)
        processKey(ConsoleKey::WheelUp, 0);
    for (; parts->wheel <= -1.0; parts->wheel += 1.0)
        processKey(ConsoleKey::WheelDown, 0);
    return true;
}

//-----------------------------------------------------------------------------
// Commands
//-----------------------------------------------------------------------------

void Console::enter() {
    // The entry is recorded, and saved, before the line runs: "exit" ends the
    // process inside execute(), and a line that crashes the host is kept.
    parts->prompt.record(commandLine);
    parts->prompt.endKills();
    execute();
    if (gConsole != this) // a function deleted the console
        return;
    commandLine.clear();
    cursorFromEnd = 0;
    historyIndex = 0;
    scrollOffset = 0;
}

void Console::execute() {
    catchUp();
    ConsoleOutput::Command command(parts->output);
    // The echo comes first, for every line: it is what the history recalls.
    // A line of several commands is one echo, one history entry.
    addLine(commandLine.c_str(), LINE_COMMAND | LINE_HIDDEN);
    if (parts->features.commandEchoes) // what is drawn; the history never reads it
        addLine(("] " + commandLine).c_str(), LINE_ECHO);
    parts->language.run(this, commandLine);
    // "exit" may have deleted the console: the guard then touches nothing.
    if (gConsole != this)
        command.release();
}

void Console::executeQuietly(const std::string& line) {
    catchUp();
    ConsoleOutput::Command command(parts->output);
    parts->language.run(this, line); // the typed line and the history walk stay as they are
    if (gConsole != this)
        command.release();
}

// For a host: the library's own commands pass their arguments as values.
void Console::callFunction(CVar* function) {
    std::vector<std::string> args = functionArguments(commandLine);
    parts->language.call(this, function, args);
}

void Console::complete() {
    catchUp();
    // The text after the cursor stays as it is, and the cursor stays before it.
    const std::size_t cursor = parts->prompt.cursorAt(commandLine, cursorFromEnd);
    const std::string rest = commandLine.substr(cursor);
    commandLine = parts->language.complete(this, commandLine.substr(0, cursor)) + rest;
    cursorFromEnd = rest.size();
}

//-----------------------------------------------------------------------------
// History
//-----------------------------------------------------------------------------

std::string Console::historyLine(int n) {
    return scrollbackCommand(scrollback, n, commandLine);
}

void Console::historyBack() {
    catchUp();
    parts->prompt.back(lineOf(*this), scrollback);
}

void Console::historyForward() {
    catchUp();
    parts->prompt.forward(lineOf(*this), scrollback);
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
    if (open && parts->features.wrappedRows) { // a drag stops at the oldest line too
        const long long target =
            std::min<long long>(static_cast<long long>(scrollOffset) + pixels, oldestOffset());
        if (target > scrollOffset)
            scrollOffset = static_cast<int>(target);
        return;
    }
    // No limit a drag could reach; the cap keeps the layout's arithmetic in an int.
    if (open)
        scrollOffset = pixels > Layout::kMaxPixels - scrollOffset ? Layout::kMaxPixels
                                                                   : scrollOffset + pixels;
}

void Console::scrollDown(int pixels) {
    catchUp();
    if (!open)
        return;
    scrollOffset -= pixels;
    if (scrollOffset < 0)
        scrollOffset = 0;
}

void Console::scrollOlder(long long rows) {
    if (!open)
        return;
    // Stops at the oldest line; an offset a drag took further stays.
    const Layout layout = rowLayout();
    const long long target =
        std::min<long long>(scrollOffset + rows * layout.rowPitch(), oldestOffset());
    if (target > scrollOffset)
        scrollOffset = static_cast<int>(target);
}

long long Console::oldestOffset() {
    const Layout layout = rowLayout();
    if (!parts->features.wrappedRows)
        return layout.oldestOffset(scrollback, overlay.getFloat());
    if (layout.perRow() <= 0)
        return 0;
    parts->rows.sync(scrollback, layout, parts->linesAdded);
    return layout.wrappedOldestOffset(parts->rows.total(), overlay.getFloat());
}

void Console::setClipboard(ConsoleClipboard clipboard) {
    parts->clipboard = std::move(clipboard);
}

const ConsoleClipboard& Console::clipboard() const {
    return parts->clipboard;
}

//-----------------------------------------------------------------------------
// The mouse, the selection and copying
//-----------------------------------------------------------------------------

namespace {

const double kDoubleClickSeconds = 0.5;
const int kDoubleClickPixels = 4;

// Pointer arithmetic in a range no sum or difference of two points leaves.
int pointerPixels(long long v) {
    return static_cast<int>(std::clamp<long long>(v, -Layout::kMaxPixels, Layout::kMaxPixels));
}

} // namespace

bool Console::copyKey(ConsoleKey key, int modifiers) {
    const int code = static_cast<int>(key);
    const bool copies = (key == ConsoleKey::Insert && modifiers == KEYMOD_CTRL) ||
                        ((code == 'c' || code == 'C') && modifiers == (KEYMOD_CTRL | KEYMOD_SHIFT));
    if (copies)
        copy();
    return copies;
}

void Console::copy() {
    if (parts->clipboard.set)
        parts->clipboard.set(hasSelection() ? selectionText() : commandLine);
}

bool Console::hasSelection() const {
    return parts->selected && !parts->selection.empty();
}

std::string Console::selectionText() const {
    if (!hasSelection())
        return "";
    return spanText(parts->rows, scrollback, parts->linesAdded, parts->selection);
}

void Console::clearSelection() {
    parts->selected = false;
}

void Console::mouseButton(int x, int y, bool pressed, int modifiers) {
    catchUp();
    Parts::Mouse& m = parts->mouse;
    if (!pressed) {
        if (m.down && !m.selecting && !m.moved)
            clearSelection(); // a plain click
        m.down = false;
        return;
    }
    if (!open)
        return;
    x = pointerPixels(x);
    y = pointerPixels(y);
    const bool twice = m.clicked && m.sinceClick.elapsed() <= kDoubleClickSeconds &&
                       std::abs(x - m.clickX) <= kDoubleClickPixels &&
                       std::abs(y - m.clickY) <= kDoubleClickPixels;
    m.down = true;
    m.moved = false;
    m.lastY = y;
    m.selecting = false;
    m.clicked = !twice; // a third press starts counting anew
    m.clickX = x;
    m.clickY = y;
    m.sinceClick.reset();
    if (!parts->features.textSelection)
        return;
    if (twice) {
        selectAt(x, y, true);
        m.moved = true; // the word stays when the button comes up
    } else if (modifiers & KEYMOD_SHIFT) {
        selectAt(x, y, false);
        m.selecting = true;
    }
}

void Console::mouseMove(int x, int y) {
    catchUp();
    Parts::Mouse& m = parts->mouse;
    if (!m.down)
        return;
    x = pointerPixels(x);
    y = pointerPixels(y);
    if (m.selecting) {
        dragTo(x, y);
        return;
    }
    const int d = y - m.lastY;
    m.lastY = y;
    if (d > 1 || d < -1)
        m.moved = true;
    if (d > 1)
        scrollUp(d);
    else if (d < -1)
        scrollDown(-d);
}

namespace {

// The rows as the last frame with text laid them out, or as the settled band
// lays them out before that.
RowsPlace placeOf(const Console& c, const Layout& layout, int lastBand, float overlay) {
    RowsPlace place;
    place.layout = layout;
    place.band = lastBand >= 0 ? lastBand : place.layout.settledBand(overlay);
    place.scrollOffset = c.scrollOffset;
    place.marker = c.scrollMarkerShown();
    return place;
}

} // namespace

// Window y runs down from the top; the rows' geometry runs up from the bottom.
void Console::selectAt(int x, int y, bool word) {
    clearSelection();
    if (!parts->features.wrappedRows)
        return;
    const RowsPlace place = placeOf(*this, rowLayout(), parts->lastBand, overlay.getFloat());
    const RowMetrics metrics(&atlas(), parts->features.unicodeGlyphs);
    TextPoint at;
    if (!textPointAt(parts->rows, scrollback, parts->linesAdded, place, metrics, x,
                     *windowHeight - 1 - y, word, &at))
        return;
    parts->mouse.anchor = at;
    parts->selection = word ? wordAround(parts->rows, scrollback, parts->linesAdded, at) : spanBetween(at, at);
    parts->selected = true;
}

void Console::dragTo(int x, int y) {
    const RowsPlace place = placeOf(*this, rowLayout(), parts->lastBand, overlay.getFloat());
    const RowMetrics metrics(&atlas(), parts->features.unicodeGlyphs);
    TextPoint at;
    if (!parts->selected || !textPointAt(parts->rows, scrollback, parts->linesAdded, place,
                                         metrics, x, *windowHeight - 1 - y, false, &at))
        return;
    parts->mouse.moved = true;
    parts->selection = spanBetween(parts->mouse.anchor, at);
}

} // namespace vorlik
