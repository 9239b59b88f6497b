// The console on a terminal: keys from the terminal's bytes into the
// console's events, the console's lines printed above a prompt row
// redrawn after them. The platform's part (raw mode, input, signals) is in
// TerminalIO_*.cpp; the bytes of the keys in TerminalKeys.cpp.
#include <vorlik/TerminalBackend.h>

#include "backends/terminal/TerminalIO.h"
#include "backends/terminal/TerminalKeys.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace vorlik {

namespace {

const int kEscapeWaitMs = 50; // a lone ESC is the Escape key once this passes with no byte
const std::size_t kLongestLine = 1 << 20; // piped input past this with no line break runs as it is
// Piped lines run per poll at most: the host's tick and a stop come between
// slices, and a stop between any two lines, however much the lines print.
const int kLinesPerPoll = 64;

const char kClearRow[] = "\r\x1b[K";

// The locale says how the terminal reads bytes: UTF-8, or one byte a character
// (where 0x80-0x9F are the C1 controls).
bool utf8Locale() {
#ifdef _WIN32
    return true; // the backend sets the console's code page to UTF-8
#else
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string lower(value);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
    }
    return false;
#endif
}

// One character of text as the terminal may be given it: appended to *out
// (a control as '?', a byte that is no UTF-8 as U+FFFD), its cells returned
// in *cells. Returns where the next character starts.
std::size_t shownCharacter(const std::string& text, std::size_t at, bool utf8, std::string* out,
                           int* cells) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    *cells = 1;
    if (c < 0x20 || c == 0x7f || (!utf8 && c >= 0x80 && c < 0xa0)) {
        *out += '?';
        return at + 1;
    }
    if (c < 0x80 || !utf8) {
        *out += static_cast<char>(c);
        return at + 1;
    }
    std::size_t size = 1;
    const char32_t cp = decodeUtf8(text.data(), text.size(), at, &size);
    if (cp >= 0x80 && cp < 0xa0) {
        *out += '?'; // a C1 control in its UTF-8 form
    } else if (cp == kReplacementCharacter && size == 1) {
        appendUtf8(*out, kReplacementCharacter); // a bad byte
    } else {
        out->append(text, at, size);
        *cells = cellWidth(cp);
    }
    return at + size;
}

// The length of the CSI sequence at text[at] (ESC [ parameters final), 0 when
// there is none complete; *sgr: it sets colours (digits and ';' before 'm').
std::size_t csiLength(const std::string& text, std::size_t at, bool* sgr) {
    if (at + 1 >= text.size() || text[at] != '\x1b' || text[at + 1] != '[')
        return 0;
    *sgr = true;
    for (std::size_t i = at + 2; i < text.size() && i < at + 64; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x40 && c <= 0x7e) {
            *sgr = *sgr && c == 'm';
            return i + 1 - at;
        }
        if (c < 0x20 || c > 0x3f)
            return 0;
        *sgr = *sgr && ((c >= '0' && c <= '9') || c == ';');
    }
    return 0;
}

// A line as the terminal may print it: every character as shownCharacter
// gives it; a line break begins a new row; a tab stays. With styled text the
// colour escapes are read: passed on when colours are shown (they set colours
// and nothing else), dropped otherwise, as is every other complete sequence.
std::string printable(const std::string& text, const char* lineBreak, bool utf8, bool styled,
                      bool colours) {
    std::string out;
    out.reserve(text.size());
    int cells = 0;
    bool coloured = false;
    for (std::size_t at = 0; at < text.size();) {
        bool sgr = false;
        if (const std::size_t n = styled ? csiLength(text, at, &sgr) : 0) {
            if (sgr && colours) {
                out.append(text, at, n);
                coloured = true;
            }
            at += n;
        } else if (text[at] == '\n' || text[at] == '\t') {
            out += text[at] == '\n' ? lineBreak : "\t";
            ++at;
        } else {
            at = shownCharacter(text, at, utf8, &out, &cells);
        }
    }
    if (coloured)
        out += "\x1b[0m";
    return out;
}

const char* colourOf(int flags) {
    if (flags & LINE_FUNCTION) // tested first, as the console's own colours are
        return "\x1b[32m";
    if (flags & LINE_ERROR)
        return "\x1b[31m";
    if (flags & LINE_WARNING)
        return "\x1b[33m";
    return nullptr;
}

// The byte of the prompt's text the cursor stands at. The console gives a
// column: bytes with byte text, cells with UTF-8 (a mark takes none, so the
// cursor stands after the marks of the character before it).
std::size_t cursorByte(const std::string& text, std::size_t column, bool utf8Text) {
    if (!utf8Text)
        return std::min(column, text.size());
    std::size_t at = 0, cells = 0;
    while (at < text.size()) {
        std::size_t size = 1;
        const char32_t cp = decodeUtf8(text.data(), text.size(), at, &size);
        const int width = cellWidth(cp);
        if (cells >= column && width > 0)
            break;
        cells += static_cast<std::size_t>(width);
        at += size;
    }
    return at;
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
    pending.clear();
    pendingAt = 0;
    const terminal::InputKind kind = terminal::inputKind();
    noInput = kind == terminal::InputKind::None;
    inputOpen = !noInput;
    raw = kind == terminal::InputKind::Terminal && terminal::enterRaw();
    terminal::installStopSignals();
    utf8 = utf8Locale();
    const char* noColour = std::getenv("NO_COLOR");
    colours = raw && !(noColour && *noColour);
    width = raw ? terminal::columns() : 80;
    promptShown = signatureShown = false;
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

void TerminalBackend::setInputEnd(InputEnd end) {
    inputEnd = end;
    if (!inputOpen && pendingAt == pending.size())
        inputOver(); // already over: the new rule applies now
}

bool TerminalBackend::inputEnded() const {
    return !inputOpen;
}

void TerminalBackend::stop() {
    terminal::requestStop();
}

std::vector<int> TerminalBackend::descriptors() const {
    std::vector<int> fds;
    const int input = terminal::inputDescriptor();
    if (console && inputOpen && input >= 0)
        fds.push_back(input);
    const int wake = terminal::wakeDescriptor();
    if (wake >= 0)
        fds.push_back(wake);
    return fds;
}

void TerminalBackend::redraw() {
    if (console && gConsole == console)
        drawPrompt(true);
}

bool TerminalBackend::finished() const {
    return ended || terminal::stopRequested();
}

bool TerminalBackend::poll(int timeoutMs) {
    if (!console || gConsole != console || finished()) {
        ended = true;
        terminal::sleepFor(timeoutMs); // a host that goes on calling does not spin
        return false;
    }
    if (raw && terminal::takeResize()) {
        width = terminal::columns();
        promptShown = signatureShown = false; // drawn again at the new width
    }
    if (raw && terminal::takeResume())
        promptShown = signatureShown = false; // the shell wrote over the rows meanwhile
    console->takeQueuedLines(); // lines other threads printed come in, and are printed, here
    // Piped lines that wait run first; more are read only once none waits.
    const bool more = runLines();
    if (!finished() && gConsole == console)
        readOnce(more ? 0 : timeoutMs);
    if (gConsole != console) // a function of the host's deleted it
        return false;
    if (terminal::stopRequested())
        ended = true;
    console->takeQueuedLines();
    if (!ended)
        drawPrompt(false);
    return !ended;
}

void TerminalBackend::readOnce(int timeoutMs) {
    // While a sequence is unfinished, wait only as long as its next byte may take.
    using Clock = std::chrono::steady_clock;
    int wait = std::max(timeoutMs, 0);
    if (keys->waiting()) {
        const long long since =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastByte).count();
        wait = static_cast<int>(std::min<long long>(wait, std::max(0LL, kEscapeWaitMs - since)));
    }
    std::string bytes;
    const terminal::Input input = terminal::readInput(wait, &bytes, inputOpen);
    if (terminal::stopRequested())
        return;
    if (input == terminal::Input::Bytes) {
        lastByte = Clock::now();
        if (raw) {
            runKeys(bytes);
        } else {
            pending += bytes;
            runLines();
        }
    } else if (input == terminal::Input::End) {
        if (raw) {
            ended = true; // the terminal went away
            inputOpen = false;
            return;
        }
        if (pendingAt < pending.size() && pending.back() != '\n')
            pending += '\n'; // the last line, unended, runs too
        inputOpen = false;
        runLines();
    } else if (keys->waiting() && Clock::now() - lastByte >= std::chrono::milliseconds(kEscapeWaitMs)) {
        keys->timeOut();
    }
    if (!inputOpen && pendingAt == pending.size())
        inputOver();
}

// Standard input is over and every line of it has run: the loop ends or
// serves on, as the host chose (or, by default, as the input was).
void TerminalBackend::inputOver() {
    const bool serve = inputEnd == InputEnd::Serve || (inputEnd == InputEnd::Automatic && noInput);
    if (!serve)
        ended = true;
}

void TerminalBackend::runKeys(const std::string& bytes) {
    std::vector<terminal::KeyEvent> events;
    keys->feed(bytes, events);
    for (const terminal::KeyEvent& e : events) {
        if (finished() || gConsole != console)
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

// Whole lines run one by one, each as a paste runs it, at most a slice of
// them; the rest of a line waits for its break (or runs as it is, typed in,
// once it is too long to wait for one).
bool TerminalBackend::runLines() {
    for (int n = 0; n < kLinesPerPoll; ++n) {
        if (finished() || gConsole != console || pendingAt == pending.size())
            break;
        std::size_t end = pending.find('\n', pendingAt);
        if (end == std::string::npos) {
            if (pending.size() - pendingAt < kLongestLine)
                break;
            end = pending.size() - 1;
        }
        const std::string line = pending.substr(pendingAt, end + 1 - pendingAt);
        pendingAt = end + 1;
        console->pasteEvent(line);
    }
    if (pendingAt == pending.size()) {
        pending.clear();
        pendingAt = 0;
    } else if (pendingAt > pending.size() / 2) {
        pending.erase(0, pendingAt); // what ran leaves, in linear time overall
        pendingAt = 0;
    }
    return pending.find('\n', pendingAt) != std::string::npos;
}

void TerminalBackend::showLine(const ConsoleLine& line) {
    // A command shows as "] " and its text at a terminal, from its hidden
    // line, or in extended mode from its drawn echo; piped lines show none.
    std::string text;
    const bool echoes = console && gConsole == console && console->features().commandEchoes;
    if (line.flags & LINE_HIDDEN) {
        if (!raw || !(line.flags & LINE_COMMAND) || echoes)
            return;
        text = "] " + line.text; // the command as the prompt showed it
    } else if (line.flags & LINE_ECHO) {
        if (!raw)
            return;
        text = line.text;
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
    const bool styled = console && gConsole == console && console->features().styledText;
    out += printable(text, raw ? "\r\n" : "\n", utf8, styled, colours);
    if (colour)
        out += "\x1b[0m";
    out += raw ? "\r\n" : "\n";
    terminal::writeOutput(out);
}

void TerminalBackend::clearPrompt(std::string* out) {
    if (!promptShown)
        return;
    *out += kClearRow;
    if (signatureShown) // up to the signature row, cleared too: lines print from there
        *out += std::string("\x1b[A") + kClearRow;
    promptShown = signatureShown = false;
    terminal::setPromptShown(false);
}

void TerminalBackend::drawPrompt(bool force) {
    // Inside a paste the row is drawn once, at its end: drawing it at every
    // read would cost the whole line each time.
    if (!raw || !console || (!force && keys->pasting()))
        return;
    const std::string text = console->promptText();
    const std::size_t column = console->promptCursorColumn();
    const std::string signature = console->signatureRow();
    if (!force && promptShown && column == shownCursor && text == shownText &&
        signature == shownSignature)
        return;
    const std::size_t cursor = cursorByte(text, column, console->features().utf8Text);

    // The cells before the cursor, and of the whole row.
    std::string scratch;
    int cells = 0;
    std::size_t cursorCell = 0, total = 0;
    for (std::size_t at = 0; at < text.size(); scratch.clear()) {
        if (at < cursor)
            cursorCell = total;
        at = shownCharacter(text, at, utf8, &scratch, &cells);
        total += static_cast<std::size_t>(cells);
        if (at <= cursor)
            cursorCell = total;
    }

    // Sideways: the row shows width - 1 cells (the last column is left free,
    // so the terminal never wraps), the cursor always among them or just
    // after the last.
    const std::size_t room = static_cast<std::size_t>(std::max(width - 1, 2));
    if (total < room) {
        firstCell = 0;
    } else {
        if (cursorCell < firstCell) // back to the start when the cursor fits there
            firstCell = cursorCell < room ? 0 : cursorCell;
        if (cursorCell >= firstCell + room)
            firstCell = cursorCell - room + 1;
        firstCell = std::min(firstCell, total + 1 - room);
    }

    // The characters that fit whole from the first cell on; a wide one cut
    // by the left edge leaves its cell blank.
    std::string out = signatureRows(signature, room), shown;
    out += "\r";
    std::size_t cell = 0, column0 = firstCell;
    for (std::size_t at = 0; at < text.size();) {
        shown.clear();
        at = shownCharacter(text, at, utf8, &shown, &cells);
        const std::size_t from = cell;
        cell += static_cast<std::size_t>(cells);
        if (cell <= firstCell)
            continue;
        if (from < firstCell) { // cut by the left edge
            out.append(cell - firstCell, ' ');
            continue;
        }
        if (cell - column0 > room)
            break;
        out += shown;
    }
    out += "\x1b[K\r";
    const std::size_t shownColumn = cursorCell - firstCell;
    if (shownColumn > 0)
        out += "\x1b[" + std::to_string(shownColumn) + "C";
    terminal::writeOutput(out);
    promptShown = true;
    terminal::setPromptShown(true);
    shownText = text;
    shownCursor = column;
    signatureShown = !signature.empty();
    shownSignature = signature;
}

// The bytes that leave the cursor at the start of the prompt's row with the
// signature row over it, or with none: the row written (its characters
// cleaned as every line's are, cut to the room) and the prompt's row below
// it, or the old signature row taken back by the prompt.
std::string TerminalBackend::signatureRows(const std::string& signature, std::size_t room) const {
    std::string out;
    const bool above = promptShown && signatureShown; // the cursor is on the row below it
    if (above)
        out += "\r\x1b[A";
    if (!signature.empty()) {
        out += "\r";
        std::string shown;
        int cells = 0;
        std::size_t total = 0;
        for (std::size_t at = 0; at < signature.size(); shown.clear()) {
            at = shownCharacter(signature, at, utf8, &shown, &cells);
            if (total + static_cast<std::size_t>(cells) > room)
                break;
            total += static_cast<std::size_t>(cells);
            out += shown;
        }
        out += "\x1b[K\r\n";
    } else if (above) {
        out += "\r\x1b[K\x1b[B\r\x1b[K\x1b[A"; // the old prompt's row cleared below
    }
    return out;
}

} // namespace vorlik
