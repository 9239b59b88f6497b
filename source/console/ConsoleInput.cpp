// The console's input: typed characters and editing keys, paste, commands,
// Tab, the history walk, opening and scrolling. The prompt edits the line,
// the language runs it, the layout counts the rows that scrolling moves by.
#include <vorlik/Console.h>

#include "ConsoleParts.h"
#include "frame/Layout.h"
#include "language/Completion.h"
#include "language/Interpreter.h"
#include "text/Utf8.h"

#include <algorithm>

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
    const KeyMeaning meaning = keyMeaning(key, modifiers);
    if (prompt.searching() && prompt.searchKey(lineOf(*this), meaning, scrollback))
        return;
    const Layout layout{fontSize, *windowWidth, *windowHeight};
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
            scrollOffset = layout.oldestOffset(scrollback, overlay.getFloat());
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
    runCommandLine(this, commandLine);
    // "exit" may have deleted the console: the guard then touches nothing.
    if (gConsole != this)
        command.release();
}

void Console::executeQuietly(const std::string& line) {
    catchUp();
    ConsoleOutput::Command command(parts->output);
    // runCommandLine puts the typed line back when it is done.
    runCommandLine(this, line);
    if (gConsole != this)
        command.release();
}

void Console::callFunction(CVar* function) {
    std::vector<std::string> args = functionArguments(commandLine);
    vorlik::callFunction(this, function, args);
}

void Console::complete() {
    catchUp();
    // The text after the cursor stays as it is, and the cursor stays before it.
    const std::size_t cursor = parts->prompt.cursorAt(commandLine, cursorFromEnd);
    const std::string rest = commandLine.substr(cursor);
    commandLine = completePrefix(this, commandLine.substr(0, cursor)) + rest;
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
    const Layout layout{fontSize, *windowWidth, *windowHeight};
    const long long target =
        std::min<long long>(scrollOffset + rows * layout.rowPitch(),
                            layout.oldestOffset(scrollback, overlay.getFloat()));
    if (target > scrollOffset)
        scrollOffset = static_cast<int>(target);
}

void Console::setClipboard(ConsoleClipboard clipboard) {
    parts->clipboard = std::move(clipboard);
}

const ConsoleClipboard& Console::clipboard() const {
    return parts->clipboard;
}

} // namespace vorlik
