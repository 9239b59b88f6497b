// The console on a terminal: keys from the terminal's bytes into the
// console's events, the console's lines printed above a prompt row
// redrawn after them. The platform's part (raw mode, input, signals) is in
// TerminalIO_*.cpp; the bytes of the keys in TerminalKeys.cpp.
#include <vorlik/TerminalBackend.h>

#include "backends/terminal/TerminalIO.h"
#include "backends/terminal/TerminalKeys.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vorlik {

namespace {

const int kEscapeWaitMs = 50; // a lone ESC is the Escape key once this passes with no byte
const std::size_t kLongestLine = 1 << 20; // piped input past this with no line break runs as it is

const char kClearRow[] = "\r\x1b[K";

// A line as the terminal may print it: control characters (ESC among them)
// become '?', so no text moves the cursor or sets a mode; a line break
// begins a new row; a tab stays only in the lines above the prompt.
std::string printable(const std::string& text, const char* lineBreak, bool tabs) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n')
            out += lineBreak;
        else if (c < 32 && !(tabs && c == '\t'))
            out += '?';
        else if (c == 127)
            out += '?';
        else
            out += ch;
    }
    return out;
}

const char* colourOf(int flags) {
    if (flags & LINE_FUNCTION) // tested first, as the console's own colours are
        return "\x1b[32m";
    if (flags & LINE_ERROR)
        return "\x1b[31m";
    return nullptr;
}

// Where each character of the prompt row begins: a UTF-8 sequence is one
// character; every other byte is one.
std::vector<std::size_t> characterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i == 0 || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    return starts;
}

} // namespace

TerminalBackend::TerminalBackend(Console* c) : keys(new terminal::KeyDecoder) {
    attach(c);
}

TerminalBackend::~TerminalBackend() {
    detach();
}

bool TerminalBackend::attach(Console* c) {
    if (!c || console)
        return false;
    console = c;
    ended = false;
    *keys = terminal::KeyDecoder();
    pendingLine.clear();
    raw = terminal::enterRaw();
    terminal::installStopSignals();
    const char* noColour = std::getenv("NO_COLOR");
    colours = raw && !(noColour && *noColour);
    width = raw ? terminal::columns() : 80;
    promptShown = false;
    firstCell = 0;
    // The lines the console holds already, oldest first, then every new one.
    for (auto it = console->scrollback.rbegin(); it != console->scrollback.rend(); ++it)
        showLine(*it);
    console->setLineListener([this](const ConsoleLine& line) { showLine(line); });
    console->setEndOfInput([this] { ended = true; });
    drawPrompt(true);
    return true;
}

void TerminalBackend::detach() {
    if (!console)
        return;
    if (gConsole == console) { // deleted already: nothing of it is touched
        console->setLineListener(nullptr);
        console->setEndOfInput(nullptr);
    }
    if (promptShown) {
        std::string out;
        clearPrompt(&out);
        terminal::writeOutput(out);
    }
    terminal::removeStopSignals();
    if (raw)
        terminal::leaveRaw();
    raw = false;
    console = nullptr;
}

bool TerminalBackend::attached() const {
    return console != nullptr;
}

bool TerminalBackend::interactive() const {
    return raw;
}

int TerminalBackend::columns() const {
    return width;
}

void TerminalBackend::redraw() {
    if (console && gConsole == console)
        drawPrompt(true);
}

bool TerminalBackend::poll(int timeoutMs) {
    if (!console || gConsole != console || ended)
        return false;
    if (raw && terminal::takeResize()) {
        width = terminal::columns();
        promptShown = false; // drawn again at the new width
    }
    if (raw && terminal::takeResume())
        promptShown = false; // the shell wrote over the row meanwhile
    console->takeQueuedLines(); // lines other threads printed come in, and are printed, here
    drawPrompt(false);

    // While a sequence is unfinished, wait only as long as its next byte may take.
    using Clock = std::chrono::steady_clock;
    int wait = std::max(timeoutMs, 0);
    if (keys->waiting()) {
        const long long since =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastByte).count();
        wait = static_cast<int>(std::min<long long>(wait, std::max(0LL, kEscapeWaitMs - since)));
    }
    std::string bytes;
    const terminal::Input input = terminal::readInput(wait, &bytes);
    if (terminal::stopRequested()) {
        ended = true;
        return false;
    }
    if (input == terminal::Input::Bytes) {
        lastByte = Clock::now();
        if (raw)
            runKeys(bytes);
        else
            runLines(bytes, false);
    } else if (input == terminal::Input::End) {
        if (!raw)
            runLines("", true);
        ended = true;
    } else if (keys->waiting() && Clock::now() - lastByte >= std::chrono::milliseconds(kEscapeWaitMs)) {
        keys->timeOut();
    }
    if (gConsole != console) // a function of the host's deleted it
        return false;
    console->takeQueuedLines();
    if (!ended)
        drawPrompt(false);
    return !ended;
}

void TerminalBackend::runKeys(const std::string& bytes) {
    std::vector<terminal::KeyEvent> events;
    keys->feed(bytes, events);
    for (const terminal::KeyEvent& e : events) {
        if (ended || gConsole != console)
            return;
        switch (e.kind) {
        case terminal::KeyEvent::Kind::Character:
            typeCharacter(e.character);
            break;
        case terminal::KeyEvent::Kind::Key:
            console->keyEvent(e.key, e.modifiers); // Ctrl-D on an empty line ends the input
            break;
        case terminal::KeyEvent::Kind::Paste:
            console->pasteEvent(e.text);
            break;
        }
    }
}

void TerminalBackend::typeCharacter(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Enter, Tab and Backspace are keys; a byte past ASCII is part of a
    // character only, as no key of the console's types it.
    if (byte < 127) {
        console->keyEvent(static_cast<ConsoleKey>(byte), 0);
        if (byte < 32)
            return;
    }
    console->textEvent(std::string(1, c));
}

void TerminalBackend::runLines(const std::string& bytes, bool end) {
    // Whole lines run as a paste runs them; the rest waits for its line break.
    pendingLine += bytes;
    std::size_t last = pendingLine.rfind('\n');
    if (end && !pendingLine.empty()) {
        pendingLine += '\n'; // the last line, unended, runs too
        last = pendingLine.size() - 1;
    } else if (last == std::string::npos && pendingLine.size() >= kLongestLine) {
        last = pendingLine.size() - 1; // typed in as it is; its break will run it
    }
    if (last == std::string::npos)
        return;
    const std::string ready = pendingLine.substr(0, last + 1);
    pendingLine.erase(0, last + 1);
    console->pasteEvent(ready);
}

void TerminalBackend::showLine(const ConsoleLine& line) {
    std::string text;
    if (line.flags & LINE_HIDDEN) {
        if (!raw || !(line.flags & LINE_COMMAND))
            return;
        text = "] " + line.text; // the command as the prompt showed it
    } else {
        text = line.text;
    }
    // The console draws a line as one row however it ends; a terminal would
    // give a closing line break a row of its own.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::string out;
    clearPrompt(&out);
    const char* colour = colours ? colourOf(line.flags) : nullptr;
    if (colour)
        out += colour;
    out += printable(text, raw ? "\r\n" : "\n", true);
    if (colour)
        out += "\x1b[0m";
    out += raw ? "\r\n" : "\n";
    terminal::writeOutput(out);
}

void TerminalBackend::clearPrompt(std::string* out) {
    if (!promptShown)
        return;
    *out += kClearRow;
    promptShown = false;
    terminal::setPromptShown(false);
}

void TerminalBackend::drawPrompt(bool force) {
    if (!raw || !console)
        return;
    const std::string text = console->promptText();
    const std::size_t cursor = console->promptCursorColumn();
    if (!force && promptShown && text == shownText && cursor == shownCursor)
        return;

    // Sideways: the row shows width - 1 characters (the last column is left
    // free, so the terminal never wraps), the cursor always among them or
    // just after the last.
    const std::vector<std::size_t> starts = characterStarts(text);
    const std::size_t count = starts.size();
    const std::size_t cursorCell = static_cast<std::size_t>(
        std::lower_bound(starts.begin(), starts.end(), cursor) - starts.begin());
    const std::size_t room = static_cast<std::size_t>(std::max(width - 1, 1));
    if (count < room) {
        firstCell = 0;
    } else {
        if (cursorCell < firstCell) // back to the start when the cursor fits there
            firstCell = cursorCell < room ? 0 : cursorCell;
        if (cursorCell >= firstCell + room)
            firstCell = cursorCell - room + 1;
        firstCell = std::min(firstCell, count + 1 - room);
    }
    const std::size_t lastCell = std::min(count, firstCell + room);
    const std::size_t from = firstCell < count ? starts[firstCell] : text.size();
    const std::size_t to = lastCell < count ? starts[lastCell] : text.size();

    std::string out = "\r";
    out += printable(text.substr(from, to - from), "?", false);
    out += "\x1b[K\r";
    const std::size_t column = cursorCell - firstCell;
    if (column > 0)
        out += "\x1b[" + std::to_string(column) + "C";
    terminal::writeOutput(out);
    promptShown = true;
    terminal::setPromptShown(true);
    shownText = text;
    shownCursor = cursor;
}

} // namespace vorlik
