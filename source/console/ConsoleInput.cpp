// The console's input: typed characters and editing keys, paste, commands,
// Tab, the history walk, opening and scrolling. The prompt edits the line,
// the language runs it; the input part (input/) keeps the scroll bounds, the
// wheel, the pointer and the selection, and splits a paste, so what is here
// hands each event to the part that has its rule.
#include <vorlik/Console.h>

#include "ConsoleParts.h"
#include "input/PasteSplitter.h"
#include "layout/Layout.h"
#include "language/Interpreter.h"
#include "language/RemoteOrigin.h"
#include "prompt/KeyRules.h"
#include "text/Utf8.h"

namespace vorlik {

namespace {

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

// With UTF-8 text, the bytes of a character not yet complete go in as U+FFFD:
// whatever comes next is no continuation of them.
void endPartial(Console& c, Prompt& prompt) {
    if (prompt.utf8())
        insertTyped(c, prompt, prompt.abandonPartial());
}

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

//-----------------------------------------------------------------------------
// The input part's wiring
//-----------------------------------------------------------------------------

ScrollView Console::Parts::scrollView(Console& console, Parts& parts) {
    ScrollView view;
    view.offset = &console.scrollOffset;
    view.open = &console.open;
    view.scrollback = &console.scrollback;
    view.rows = &parts.rows;
    view.linesAdded = &parts.linesAdded;
    view.features = &parts.features;
    view.layout = [&console] { return console.rowLayout(); };
    view.overlay = [&console] { return console.overlay.getFloat(); };
    return view;
}

// The hit test goes through the glyphs' advances; window y runs down from
// the top, the rows' geometry up from the bottom.
PointAt Console::Parts::pointAt(Console& console, Parts& parts) {
    return [&console, &parts](int x, int y, bool cell, TextPoint* at) {
        const RowsPlace place =
            placeOf(console, console.rowLayout(), parts.lastBand, console.overlay.getFloat());
        // The glyphs' advances are the display's; the core alone has none.
        const GlyphAtlas* atlas = parts.display ? &parts.display->atlas() : nullptr;
        const RowMetrics metrics(atlas, parts.features.unicodeGlyphs);
        return textPointAt(parts.rows, console.scrollback, parts.linesAdded, place, metrics, x,
                           *console.windowHeight - 1 - y, cell, at);
    };
}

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
    endPartial(*this, prompt);
    if (copiesSelection(key, modifiers)) {
        copy();
        return;
    }
    const KeyMeaning meaning = keyMeaning(key, modifiers);
    if (prompt.searching() && prompt.searchKey(lineOf(*this), meaning, scrollback))
        return;
    Scrolling& scrolling = parts->input.scrolling;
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
        scrolling.pageUp();
        return;
    case KeyCommand::PageDown:
        scrolling.pageDown();
        return;
    case KeyCommand::WheelUp:
        scrolling.wheelUp();
        return;
    case KeyCommand::WheelDown:
        scrolling.wheelDown();
        return;
    case KeyCommand::Oldest:
        scrolling.oldest();
        return;
    case KeyCommand::Newest:
        scrolling.newest();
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

void Console::paste(const std::string& text) {
    catchUp();
    Prompt& prompt = parts->prompt;
    endPartial(*this, prompt);
    if (prompt.searching())
        prompt.acceptSearch(lineOf(*this));
    prompt.beginPaste();
    PasteSplitter split(
        [&](const std::string& piece) {
            if (prompt.insert(lineOf(*this), piece))
                scrollOffset = 0;
        },
        [&] {
            enter();
            return gConsole == this; // false: a function deleted the console
        });
    if (split.run(text, prompt.utf8()))
        prompt.endPaste(split.entered());
}

//-----------------------------------------------------------------------------
// Events from a backend
//-----------------------------------------------------------------------------

bool Console::keyEvent(ConsoleKey key, int modifiers) {
    return keyEvent(key, modifiers, nullptr); // binds tell the place from the key
}

bool Console::keyRules(ConsoleKey key, int modifiers) {
    KeyState state;
    state.open = open;
    state.hostKeys = &parts->input.hostKeys;
    // A release is the host's and changes nothing here: one that comes
    // between a key and its text leaves that text's fate as the key set it.
    if (keyKind(key, modifiers, state) == KeyKind::Release)
        return keyOwner(key, modifiers, state) == KeyOwner::Console;
    catchUp();
    Prompt& prompt = parts->prompt;
    endPartial(*this, prompt); // a terminal's bytes may have left one
    state.inputCanEnd = parts->input.endOfInput && commandLine.empty() && !prompt.searching();
    state.canFind = parts->features.scrollbackFind && parts->features.wrappedRows;
    state.finding = state.canFind && parts->find.isOpen();
    const KeyDecision decision = decideKey(key, modifiers, state);
    parts->input.dropNextText = decision.dropText;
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
    case KeyAction::EndOfInput:
        parts->input.endOfInput();
        return true;
    case KeyAction::Character:
        processKey(decision.character);
        return true;
    case KeyAction::Edit:
        processKey(key, mods);
        return true;
    case KeyAction::FindOpen:
    case KeyAction::FindNext:
    case KeyAction::FindPrevious:
    case KeyAction::FindErase:
    case KeyAction::FindClose:
        return findKey(static_cast<int>(decision.action));
    }
    return false;
}

//-----------------------------------------------------------------------------
// Find in the scrollback
//-----------------------------------------------------------------------------

bool Console::findKey(int action) {
    ScrollbackFind& find = parts->find;
    switch (static_cast<KeyAction>(action)) {
    case KeyAction::FindOpen:
        if (parts->prompt.searching())
            parts->prompt.acceptSearch(lineOf(*this));
        find.open();
        break;
    case KeyAction::FindNext:
    case KeyAction::FindPrevious:
        findStep(static_cast<KeyAction>(action) == KeyAction::FindNext, false);
        break;
    case KeyAction::FindErase: {
        std::string text = find.text();
        // A whole character goes: its continuation bytes, then its first.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back();
        if (!text.empty())
            text.pop_back();
        find.setText(text);
        findStep(true, true);
        break;
    }
    default:
        find.close();
        break;
    }
    return true;
}

void Console::findText(const std::string& typed) {
    parts->find.setText(parts->find.text() + typed);
    findStep(true, true);
}

// Typing looks again from the newest line; a step goes on from the match.
// With no match that way the view stays where it is.
void Console::findStep(bool older, bool fromNewest) {
    ScrollbackFind& find = parts->find;
    if (fromNewest)
        find.setText(find.text());
    const Layout layout = rowLayout();
    if (!find.step(scrollback, layout, parts->linesAdded, older) || layout.perRow() <= 0)
        return;
    parts->rows.sync(scrollback, layout, parts->linesAdded);
    const int oldest = layout.wrappedOldestOffset(parts->rows.total(), overlay.getFloat());
    scrollOffset = find.offsetFor(parts->rows, scrollback, layout, parts->linesAdded, oldest);
}

bool Console::textEvent(unsigned int codepoint) {
    if (parts->input.dropNextText) {
        parts->input.dropNextText = false;
        return true;
    }
    if (!open)
        return false;
    // Control characters came as keys. With UTF-8 text any character goes in
    // encoded; else the line holds 8-bit characters, and those past Latin-1
    // are dropped.
    if (codepoint < 32 || codepoint == 127)
        return true;
    if (parts->find.isOpen()) {
        std::string typed;
        appendUtf8(typed, static_cast<char32_t>(codepoint));
        findText(typed);
        return true;
    }
    if (parts->features.utf8Text)
        typeCodePoint(static_cast<char32_t>(codepoint));
    else if (codepoint <= 255)
        processKey(static_cast<char>(static_cast<unsigned char>(codepoint)));
    return true;
}

bool Console::textEvent(const std::string& bytes) {
    parts->input.dropNextText = false; // such a backend's keys make no text of their own
    if (!open)
        return false;
    std::string typed;
    for (char byte : bytes) {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (c >= 32 && c != 127) // control characters came as keys
            typed.push_back(byte);
    }
    if (parts->find.isOpen()) {
        findText(typed);
        return true;
    }
    for (char byte : typed)
        processKey(byte);
    return true;
}

bool Console::pasteEvent(const std::string& text) {
    if (!open)
        return false;
    paste(text);
    return true;
}

void Console::setHostKeys(std::vector<ConsoleKey> keys) {
    parts->input.hostKeys = std::move(keys);
}

void Console::setEndOfInput(std::function<void()> ended) {
    parts->input.endOfInput = std::move(ended);
}

bool Console::pointerButton(int button, bool down, int x, int y, int modifiers) {
    // Extended mode: a closed console's bound button ("mouse1" is the left one).
    // A release ends what its press started, and goes on to the pointer.
    if (parts->bindsStarted && button >= 0 && button < 5 && (!open || !down)) {
        const std::string name = "mouse" + std::to_string(button + 1);
        const bool taken = keyEvent(ConsoleKey::Other, down ? 0 : KEYMOD_RELEASE, name.c_str());
        if (gConsole != this || (down && taken))
            return true;
    }
    if (button != 0)
        return false;
    catchUp();
    const bool taken = open;
    parts->input.pointer.button(x, y, down, modifiers, stopwatchNow());
    return taken;
}

bool Console::pointerMove(int x, int y) {
    const Pointer& pointer = parts->input.pointer;
    const int before = scrollOffset;
    const bool held = pointer.held(), selecting = pointer.selecting();
    catchUp();
    parts->input.pointer.move(x, y);
    return held && open && (selecting || scrollOffset != before);
}

bool Console::wheelEvent(double notches) {
    // Extended mode: a closed console's bound wheel, pressed and released at once.
    if (parts->bindsStarted && !open && notches != 0) {
        const char* name = notches > 0 ? "wheelup" : "wheeldown";
        if (keyEvent(ConsoleKey::Other, 0, name)) {
            if (gConsole == this)
                keyEvent(ConsoleKey::Other, KEYMOD_RELEASE, name);
            return true;
        }
    }
    return parts->input.wheel.turn(notches, open, [this](int direction) {
        processKey(direction > 0 ? ConsoleKey::WheelUp : ConsoleKey::WheelDown, 0);
    });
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
    if (parts->commandRunner)
        parts->commandRunner(commandLine);
    else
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

void Console::executeRemote(const std::string& line, const std::string& peer,
                            const std::function<void(const ConsoleLine&)>& reply) {
    catchUp(); // lines other threads queued before are not the client's
    addLine(("remote " + peer + ": ] " + line).c_str(), LINE_TEXT);
    ConsoleOutput::Command command(parts->output);
    RemoteOrigin origin(peer);
    // The reply ends with the command, whichever way it leaves; a command
    // that deleted the console took the parts with it.
    struct Replying {
        Console* console;
        Parts* parts;
        ~Replying() {
            if (gConsole == console)
                parts->remoteReply = nullptr;
        }
    } replying{this, parts.get()};
    parts->remoteReply = &reply;
    parts->language.run(this, line);
    if (gConsole != this)
        command.release();
}

void Console::setCommandRunner(std::function<void(const std::string& line)> runner) {
    parts->commandRunner = std::move(runner);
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
    parts->input.scrolling.up(pixels);
}

void Console::scrollDown(int pixels) {
    catchUp();
    parts->input.scrolling.down(pixels);
}

void Console::setClipboard(ConsoleClipboard clipboard) {
    parts->clipboard = std::move(clipboard);
}

const ConsoleClipboard& Console::clipboard() const {
    return parts->clipboard;
}

//-----------------------------------------------------------------------------
// The selection and copying
//-----------------------------------------------------------------------------

void Console::copy() {
    if (parts->clipboard.set)
        parts->clipboard.set(hasSelection() ? selectionText() : commandLine);
}

bool Console::hasSelection() const {
    return parts->input.selection.has();
}

std::string Console::selectionText() const {
    return parts->input.selection.text();
}

void Console::clearSelection() {
    parts->input.selection.clear();
}

} // namespace vorlik
