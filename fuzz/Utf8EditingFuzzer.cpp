// UTF-8 editing in extended mode: input bytes become typed bytes, typed text,
// code points (surrogates and values past U+10FFFF among them), pastes, the
// editing keys, a history file of any bytes read by a new console, prints and
// frames laid out with no GL. After each step the prompt's text that came in
// through typing or pasting is well-formed UTF-8, the cursor stands on a
// character boundary, every line but a command's echoes is well-formed, and the cursor's
// column fits in the prompt's cells.
//
// The first byte of a step chooses (its value modulo 13); the bytes after it
// are its data. Every input starts from a new console in an empty directory,
// so a finding replays on its own.
#include "ConsoleParts.h"
#include "FuzzSupport.h"
#include "text/Utf8.h"

#include <vorlik/Console.h>
#include <vorlik/ConsoleFrame.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace vorlik;

namespace {

const char* stayFunction(std::vector<std::string>*) {
    return "";
}

void fail(const char* what) {
    std::fprintf(stderr, "vorlik fuzz: %s\n", what);
    std::abort();
}

// A length byte and that many bytes; 255 repeats the next 16 bytes past 1 KiB,
// a text longer than print's cut.
std::string text(fuzz::ByteReader& in) {
    const std::uint8_t n = in.byte();
    std::string s;
    if (n < 255) {
        for (int i = 0; i < n && !in.empty(); ++i)
            s += static_cast<char>(in.byte());
        return s;
    }
    std::string unit;
    for (int i = 0; i < 16 && !in.empty(); ++i)
        unit += static_cast<char>(in.byte());
    while (!unit.empty() && s.size() < 1100)
        s += unit;
    return s;
}

void editingKey(std::uint8_t b) {
    static const ConsoleKey kKeys[] = {ConsoleKey::Left,
                                       ConsoleKey::Right,
                                       ConsoleKey::Home,
                                       ConsoleKey::End,
                                       ConsoleKey::Delete,
                                       ConsoleKey::Backspace,
                                       ConsoleKey::Up,
                                       ConsoleKey::Down,
                                       static_cast<ConsoleKey>('w'),
                                       static_cast<ConsoleKey>('k'),
                                       static_cast<ConsoleKey>('u'),
                                       static_cast<ConsoleKey>('y'),
                                       static_cast<ConsoleKey>('d'),
                                       static_cast<ConsoleKey>('r'),
                                       static_cast<ConsoleKey>('g'),
                                       static_cast<ConsoleKey>('b'),
                                       static_cast<ConsoleKey>('f')};
    const ConsoleKey key = kKeys[(b >> 2) % (sizeof kKeys / sizeof kKeys[0])];
    const int modifiers = (b & 1 ? KEYMOD_CTRL : 0) | (b & 2 ? KEYMOD_ALT : 0);
    gConsole->processKey(key, modifiers);
}

// A new console over a history file of the given bytes.
void restart(const std::string& history) {
    delete gConsole;
    std::remove("cvar.ini");
    std::remove("vorlik.log");
    std::ofstream("console_history.txt", std::ios::binary) << history;
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    gConsole->enableExtendedMode();
}

ConsoleFrame gFrame;

void frame() {
    const int viewport[4] = {0, 0, 640, 480};
    gConsole->buildFrame(viewport, &gFrame);
    unsigned sum = 0; // AddressSanitizer looks at every character a text points at
    for (const FrameText& t : gFrame.texts)
        for (std::size_t i = 0; i < t.length; ++i)
            sum += static_cast<unsigned char>(t.text[i]);
    (void)sum;
}

// `raw`: the line holds bytes from outside the typing and pasting paths.
void check(bool raw, bool cursorSet) {
    const Console& c = *gConsole;
    const std::string& line = c.commandLine;
    if (!raw && !isValidUtf8(line))
        fail("typed or pasted text left bad UTF-8 on the line");
    const std::size_t at = line.size() - std::min(c.cursorFromEnd, line.size());
    if (!cursorSet && characterStart(line, at) != at)
        fail("the cursor stands inside a character");
    for (const ConsoleLine& shown : c.scrollback)
        if (!(shown.flags & (LINE_COMMAND | LINE_ECHO)) && !isValidUtf8(shown.text))
            fail("a shown line holds bad UTF-8");
    if (c.promptCursorColumn() > cellCount(c.promptText()))
        fail("the cursor is past the prompt's cells");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterTempDir();
    fuzz::installClock();
    CVar("exit", stayFunction); // kept by the built-ins: no input ends the process
    CVar("quit", stayFunction);
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    restart("");
    fuzz::ByteReader in(data, size);
    bool raw = false, cursorSet = false;
    while (!in.empty()) {
        switch (in.byte() % 13) {
        case 0:
            gConsole->processKey(static_cast<char>(in.byte()));
            break;
        case 1:
            gConsole->typeText(text(in));
            break;
        case 2:
            gConsole->typeCodePoint(in.u32() % 0x120000); // past U+10FFFF too
            break;
        case 3:
            gConsole->paste(text(in));
            break;
        case 4:
            editingKey(in.byte());
            break;
        case 5:
            gConsole->cursorFromEnd = in.byte(); // a host may set it anywhere
            cursorSet = true;
            break;
        case 6:
            gConsole->commandLine = text(in); // so may it assign any bytes
            raw = cursorSet = true;           // the cursor, kept, may now be inside a character
            break;
        case 7:
            gConsole->historyBack();
            break;
        case 8:
            gConsole->print("%s", text(in).c_str());
            break;
        case 9: {
            static const int kFlags[] = {LINE_TEXT, LINE_FUNCTION, LINE_ERROR, LINE_ECHO,
                                         LINE_COMMAND | LINE_HIDDEN};
            const int flags = kFlags[in.byte() % 5];
            gConsole->addLine(text(in).c_str(), flags);
            raw = raw || (flags & LINE_COMMAND); // a history entry Up can bring back
            break;
        }
        case 10:
            gConsole->processKey(13);
            break;
        case 11:
            restart(text(in)); // the history's entries keep their bytes
            raw = true;
            break;
        case 12:
            frame();
            break;
        }
        // Up can bring back a line assigned from outside or read from the file.
        check(raw, cursorSet);
        const std::string& line = gConsole->commandLine;
        const std::size_t at = line.size() - std::min(gConsole->cursorFromEnd, line.size());
        cursorSet = cursorSet && characterStart(line, at) != at; // until an edit moves it
    }
    return 0;
}
