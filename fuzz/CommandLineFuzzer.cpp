// The command line: input bytes become key presses and the other console
// operations, with a frame drawn on the offscreen context every few steps.
// Built with VORLIK_FUZZ_NO_GL (fuzz_command_line_frames) it makes no GL
// context at all and lays the frames out without drawing them, checking what
// they point at, thousands of inputs a second.
//
// Bytes below 0xf0 are typed as keys (13 Enter, 9 Tab, 8 Backspace, anything
// else inserted at the cursor, capitals kept in extended mode); 0xf0..0xfe
// are the other operations (the switch below): among them extended mode on and off (its built-ins
// stay registered), a script file written from the input for "exec" to run, the editing keys with
// their modifiers and pastes, and at 0xfe (the next byte picks) the events a backend passes (keys
// with their modifiers, text, the pointer, the wheel, the display scale), a line far wider than the
// row with the cursor anywhere in it, which the prompt row scrolls to, or the mouse's left button
// (press, move, release, at any point, with any modifiers) and copying what it selected; from 252
// on, the find row.
// Typed commands (fz.give, fz.typed) check that every value they are handed
// passed its parameter's check, and the signature row is asked at every step.
// "exit" and "quit" are registered as harmless functions before the console
// exists, so the built-ins keep them and no input ends the process. Every
// input starts from the same console state, so a finding replays on its own.
#include "ConsoleParts.h"
#include "language/ExtendedBuiltins.h"
#include "FuzzSupport.h"
#include "OffscreenGL.h"

#include <vorlik/CVarTrie.h>
#include <vorlik/Command.h>
#include <vorlik/Console.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

using namespace vorlik;

namespace {

const char* stayFunction(std::vector<std::string>*) {
    gConsole->print("%s", "(exit and quit stay in the fuzzer)");
    return "";
}

const char* printFunction(std::vector<std::string>* args) {
    for (const std::string& arg : *args)
        gConsole->print("%s", arg.c_str());
    return "";
}

const char* failFunction(std::vector<std::string>*) {
    return "failed on purpose";
}

const char* argsFunction(std::vector<std::string>* args) {
    if (args->size() < 2)
        return "needs two arguments or more";
    std::string joined;
    for (const std::string& arg : *args)
        joined += "[" + arg + "]";
    gConsole->print("%zu arguments: %s", args->size(), joined.c_str());
    return "";
}

void fail(const char* what) {
    std::fprintf(stderr, "vorlik fuzz: %s\n", what);
    std::abort();
}

void heard(CVar& variable, const std::string& before, const std::string& after) {
    if (variable.type == CVAR_STRING && before == after)
        fail("a change callback heard no change");
    if (variable.name == "fz.bound" && (variable.getInt() < 0 || variable.getInt() > 10))
        fail("fz.bound is outside its bounds");
}

const std::vector<std::string> kItems = {"sword", "shield", "potion", "Sword"};

// What a typed command is handed has passed its checks: within the ranges,
// one of the names, a registered variable, a key of the table.
std::string giveCommand(const CommandArgs& args) {
    const std::string& item = args.getString("item");
    if (std::find(kItems.begin(), kItems.end(), item) == kItems.end())
        fail("fz.give got an item that is none of its names");
    if (args.getInt("count") < 1 || args.getInt("count") > 99)
        fail("fz.give got a count outside 1..99");
    gConsole->print("gave %d %s", args.getInt("count"), item.c_str());
    return "";
}

std::string typedCommand(const CommandArgs& args) {
    const float x = args.getFloat("x");
    if (!(x >= -1.0f && x <= 1.0f))
        fail("fz.typed got an x outside -1..1");
    if (!cvarExists(args.getString("name")))
        fail("fz.typed got a variable that is not registered");
    if (args.getString("key").empty())
        fail("fz.typed got no key");
    return args.getBool("fail") ? "failed on purpose" : "";
}

// The signature row belongs to the command the line names.
void checkSignatureRow() {
    const std::string row = gConsole->signatureRow();
    if (!row.empty() && row.compare(0, 3, "fz.") != 0)
        fail("a signature row for no typed command");
}

std::vector<std::string> mapNames(std::size_t index, const std::string& partial) {
    return {partial + "1", partial + "2", "e" + std::to_string(index)};
}

// A drag of 2..249 pixels, or one of the far ends a host may pass.
int dragDistance(fuzz::ByteReader& in) {
    static const int kFar[] = {250, 1000, 100000, 1 << 20, 1 << 29, 1 << 30, INT_MAX - 1, INT_MAX};
    std::uint8_t b = in.byte();
    return b < 248 ? 2 + b : kFar[b - 248];
}

int commandCount() {
    int n = 0;
    for (const ConsoleLine& line : gConsole->scrollback)
        n += (line.flags & LINE_COMMAND) ? 1 : 0;
    return n;
}

// An editing key from one byte: the named keys, a Ctrl or Alt letter, or now
// and then a code no key has; the modifiers from the next.
void editingKey(fuzz::ByteReader& in) {
    static const ConsoleKey kNamed[] = {
        ConsoleKey::Backspace, ConsoleKey::Tab,     ConsoleKey::Enter,    ConsoleKey::Left,
        ConsoleKey::Right,     ConsoleKey::Up,      ConsoleKey::Down,     ConsoleKey::Home,
        ConsoleKey::End,       ConsoleKey::PageUp,  ConsoleKey::PageDown, ConsoleKey::Insert,
        ConsoleKey::Delete,    ConsoleKey::WheelUp, ConsoleKey::WheelDown};
    const std::uint8_t b = in.byte();
    const int modifiers = in.byte() & 7;
    ConsoleKey key;
    if (b < 128)
        key = kNamed[b % (sizeof kNamed / sizeof kNamed[0])];
    else if (b < 250)
        key = static_cast<ConsoleKey>('a' + b % 26);
    else
        key = static_cast<ConsoleKey>(b * 1000 - 300000); // negative or far past the named keys
    gConsole->processKey(key, modifiers);
}

// A paste: a length byte and that many bytes; 255 pastes the next bytes
// repeated to 64 KiB, a long text with every kind of line break it holds.
void paste(fuzz::ByteReader& in) {
    const std::uint8_t n = in.byte();
    std::string text;
    if (n < 255) {
        for (int i = 0; i < n && !in.empty(); ++i)
            text += static_cast<char>(in.byte());
    } else {
        std::string unit;
        for (int i = 0; i < 16 && !in.empty(); ++i)
            unit += static_cast<char>(in.byte());
        while (!unit.empty() && text.size() < 65536)
            text += unit;
    }
    gConsole->paste(text);
}

// A backend's event from the next bytes: a key of any kind (the toggle, a
// letter or other character, a named key, a code no key has) with any
// modifiers, a code point of text, a pointer button or move, a wheel turn of
// any size, or a display scale.
void backendEvent(fuzz::ByteReader& in) {
    static const double kNotches[] = {0.25,
                                      -0.5,
                                      1.0,
                                      -3.0,
                                      1e9,
                                      -1e300,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity()};
    const std::uint8_t kind = in.byte(), a = in.byte(), b = in.byte();
    switch (kind % 6) {
    case 0: {
        const int code = a < 100 ? 256 + a % 20 : a < 200 ? 32 + a % 95 : a * 1000 - 300000;
        gConsole->keyEvent(static_cast<ConsoleKey>(code), b & 15);
        break;
    }
    case 1:
        gConsole->textEvent(static_cast<unsigned>(a) << (b % 24) | b);
        break;
    case 2:
        gConsole->pointerButton(a % 4, b & 1, a * 3, (b >> 1) * 5, b & 7);
        break;
    case 3:
        gConsole->pointerMove(b * 3, a * 3 - 100);
        break;
    case 4:
        gConsole->wheelEvent(a < 248 ? (a - 124) / 8.0 : kNotches[a - 248]);
        break;
    default:
        gConsole->setDisplayScale(a < 250 ? 0.25f + (a % 16) * 0.25f : -1.0f);
        break;
    }
}

// A line of 32 bytes to 8 KiB from a unit of the input, with the cursor at a
// fraction of it from the end: a length byte, a cursor byte, then the unit.
// Longer lines would add nothing to the row, which shows a hundred bytes or
// so, and every Enter in extended mode writes them to the history file.
void wideLine(fuzz::ByteReader& in) {
    const std::size_t length = (static_cast<std::size_t>(in.byte()) + 1) * 32;
    const std::uint8_t cursor = in.byte();
    std::string unit;
    for (int i = 0; i < 8 && !in.empty(); ++i)
        unit += static_cast<char>(in.byte());
    if (unit.empty())
        unit = "w";
    std::string line;
    while (line.size() < length)
        line += unit;
    gConsole->commandLine = line;
    gConsole->cursorFromEnd = line.size() * cursor / 255;
}

// Up raises historyIndex by one, and only to a line it walks (the scrollback's
// commands, and in extended mode on into the history's older entries, at most
// 1,000); no other step raises it. A step that keeps browsing (Tab, Backspace,
// a drag) may push the shown command's echo out of the scrollback: the index
// then stays where Up left it, above the commands still there.
void checkHistoryIndex(int before) {
    const Console& c = *gConsole;
    const int walk = commandCount() + (c.features().historyFile ? 1000 : 0);
    if (c.historyIndex < 0)
        fail("historyIndex is negative");
    if (c.historyIndex > before + 1)
        fail("historyIndex rose by more than one step");
    if (c.historyIndex == before + 1 && c.historyIndex > walk)
        fail("historyIndex rose past the lines Up walks");
}

void checkConsole() {
    Console& c = *gConsole;
    // The long scrollback keeps "console.scrollback" lines: a million at most.
    if (c.scrollback.size() > (c.features().longScrollback ? 1000000u : 100u))
        fail("the scrollback holds more lines than its bound");
    if (c.scrollOffset < 0)
        fail("scrollOffset is negative");
    if (CVar("fz.ro", 7).getInt() != 7)
        fail("the console changed a read-only variable");
    if (c.promptCursorColumn() > c.promptText().size())
        fail("the cursor is past the end of the prompt");
    // A drawn echo follows the hidden line the history reads, with the same text.
    for (std::size_t i = 0; i + 1 < c.scrollback.size(); ++i) {
        const ConsoleLine& echo = c.scrollback[i];
        if (!(echo.flags & LINE_ECHO))
            continue;
        const ConsoleLine& command = c.scrollback[i + 1];
        if (!(command.flags & LINE_COMMAND) || "] " + command.text != echo.text)
            fail("a drawn echo without its command line");
    }
    const int size = CVar("console.font_size", 12).getInt();
    if (c.extended && (size < 6 || size > 96))
        fail("console.font_size is outside 6 to 96");
}

#ifdef VORLIK_FUZZ_NO_GL
ConsoleFrame gFrame;

// Whether [text, text + length) lies inside s.
bool within(const FrameText& t, const std::string& s) {
    return t.text >= s.data() && t.text + t.length <= s.data() + s.size();
}

// The prompt row shows the prompt's text from its start, or, when the row
// scrolls, from the byte the cursor's spaces count back to; a row that
// scrolls never cuts the cursor off: a cursor inside the line ends its piece
// with '_', one at the end is the row's last character, after all the text.
void checkPromptRow(const ConsoleFrame& f) {
    if (!f.textShown || f.promptTexts == 0)
        return;
    const std::string text = gConsole->promptText();
    const std::size_t column = gConsole->promptCursorColumn();
    const std::string shown(f.texts[0].text, f.texts[0].length);
    const bool atEnd = column == text.size();
    const std::size_t part = atEnd && !shown.empty() ? shown.size() - 1 : shown.size();
    if (!gConsole->features().promptScroll) {
        if (text.compare(0, part, shown, 0, part) != 0)
            fail("the prompt row does not show the prompt from its start");
        return;
    }
    if (!gConsole->atlas().width)
        return;
    // With UTF-8 text the cursor's spaces count cells, not bytes: beyond
    // ASCII only the cursor itself is checked.
    if (gConsole->features().utf8Text &&
        std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; })) {
        if (f.promptTexts == 2 && (f.cursor.empty() || f.cursor.back() != '_'))
            fail("the scrolled prompt row cut the cursor off");
        return;
    }
    if (f.promptTexts == 2) {
        if (f.cursor.empty() || f.cursor.back() != '_' || f.cursor.size() > column + 1)
            fail("the scrolled prompt row cut the cursor off");
        if (text.compare(column + 1 - f.cursor.size(), part, shown, 0, part) != 0)
            fail("the scrolled prompt row is not the prompt from where its cursor counts");
    } else if (atEnd) {
        if (shown.empty() || (shown.back() != '_' && shown.back() != ' ') ||
            text.compare(text.size() - part, part, shown, 0, part) != 0)
            fail("the scrolled prompt row does not end with the cursor");
    }
}

// Every text of the frame reads characters the console holds; the sum makes
// AddressSanitizer look at each of them.
void checkFrame(const ConsoleFrame& f) {
    unsigned sum = 0;
    for (const FrameText& t : f.texts) {
        bool held = within(t, f.prompt) || within(t, f.cursor) || within(t, f.markerText) ||
                    within(t, f.signatureText);
        for (const ConsoleLine& line : gConsole->scrollback)
            held = held || within(t, line.text);
        for (const std::string& shown : f.shownTexts) // lines without their colour escapes
            held = held || within(t, shown);
        // A wrapped line's shown text (escapes and extra marks taken out) is
        // kept with its rows.
        TextRows& rows = ConsoleTesting::parts(*gConsole).rows;
        for (std::size_t i = 0; !held && i < gConsole->scrollback.size(); ++i)
            held = within(t, rows.shownText(gConsole->scrollback, i));
        if (!held)
            fail("a frame text points outside the console's characters");
        for (std::size_t i = 0; i < t.length; ++i)
            sum += static_cast<unsigned char>(t.text[i]);
    }
    if (f.textShown && f.textBox[3] < 0)
        fail("the text box has a negative height");
    // At most the prompt row's two, the marker and every piece of every line.
    // A selection draws each selected piece again.
    std::size_t pieces = 3;
    for (const ConsoleLine& line : gConsole->scrollback)
        pieces += 2 * (line.text.size() + 1);
    if (f.promptTexts > f.texts.size() || f.promptTexts > 2 || f.texts.size() > pieces)
        fail("the frame holds more texts than the console has pieces");
    checkPromptRow(f);
    (void)sum;
}

void frame(int width, int height) {
    const int viewport[4] = {0, 0, width, height};
    gConsole->buildFrame(viewport, &gFrame);
    checkFrame(gFrame);
}
#else
void frame(int width, int height) {
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gConsole->render();
    fuzz::checkGL("Console::render");
}
#endif

// A script from the input: a name byte, a length byte and that many bytes, as
// "s0.cfg" to "s3.cfg" in the working directory.
void writeScript(fuzz::ByteReader& in) {
    std::string name = "s" + std::to_string(in.byte() % 4) + ".cfg";
    std::size_t length = in.byte();
    std::string bytes;
    for (std::size_t i = 0; i < length && !in.empty(); ++i)
        bytes += static_cast<char>(in.byte());
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

void removeScripts() {
    for (int i = 0; i < 4; ++i)
        std::remove(("s" + std::to_string(i) + ".cfg").c_str());
}

// The state every input starts from: the console as just created, open, with
// the variables at their defaults, in classic mode.
void resetConsole() {
    Console& c = *gConsole;
    // Ends a search, then leaves "x" in a fresh kill buffer: Left ends any
    // run of kills, so Ctrl-U starts the buffer anew.
    c.processKey(static_cast<ConsoleKey>('g'), KEYMOD_CTRL);
    c.commandLine = "x";
    c.cursorFromEnd = 0;
    c.processKey(ConsoleKey::Left, 0);
    c.processKey(ConsoleKey::End, 0);
    c.processKey(static_cast<ConsoleKey>('u'), KEYMOD_CTRL);
    c.cursorFromEnd = 0;
    c.scrollback.clear();
    c.commandLine.clear();
    c.savedLine.clear();
    c.historyIndex = 0;
    c.scrollOffset = 0;
    if (!c.open)
        c.toggle();
    // The backend events' state: no text to drop, no drag, no part of a notch, scale 1.
    c.keyEvent(ConsoleKey::Other, 0);
    c.pointerButton(1, false, 0, 0, 0);
    c.toggle();
    c.wheelEvent(0.0); // closed: the part of a notch goes
    c.toggle();
    c.setDisplayScale(1.0f);
    c.slideTimer.reset();
    c.blinkTimer.reset();
    c.overlay.value->f = 0.75f;
    CVar("console.blend", 0.75f).value->f = 0.75f;
    CVar("console.max_lines", 200).value->i = 200;
    CVar("fz.int", 3).value->i = 3;
    CVar("fz.float", 0.5f).value->f = 0.5f;
    CVar text("fz.str", "text");
    cvarSetFromText(&text, "text");
    CVar("fz.bound", 5, CVarOptions().range(0, 10)).value->i = 5;
    CVar("Fz.Mixed", 1).value->i = 1;
    CVar("fz.MIXED", 2).value->i = 2;
    c.setFontSize(12); // nothing to rebuild unless an input changed it
    ConsoleTesting::setFeatures(c, ConsoleFeatures());
    removeScripts();
    // No button held, nothing selected, and the last click long ago.
    c.pointerButton(0, false, 0, 0, 0);
    c.clearSelection();
    fuzz::gNow += 10.0;
}

// The mouse: a kind, a point that may lie anywhere, and the modifiers. The
// selection's text must be whole lines' characters and line feeds.
void mouse(fuzz::ByteReader& in) {
    static const int kFar[] = {0, -1, 599, 600, 799, 800, INT_MIN, INT_MAX};
    const std::uint8_t kind = in.byte();
    const auto coordinate = [&in] {
        const std::uint8_t b = in.byte();
        return b < 8 ? kFar[b] : b * 3;
    };
    const int x = coordinate(), y = coordinate();
    Console& c = *gConsole;
    switch (kind % 4) {
    case 0:
        c.pointerButton(0, true, x, y, in.byte() % 8);
        break;
    case 1:
        c.pointerMove(x, y);
        break;
    case 2:
        c.pointerButton(0, false, x, y, 0);
        break;
    default: {
        std::string copied;
        c.setClipboard({nullptr, [&copied](const std::string& s) { copied = s; }});
        c.processKey(ConsoleKey::Insert, KEYMOD_CTRL);
        if (copied != (c.hasSelection() ? c.selectionText() : c.commandLine))
            fail("the copy is neither the selection nor the command line");
        c.setClipboard({});
        break;
    }
    }
}

// The find row as a backend drives it: Ctrl-F, a text of up to 15 bytes
// typed into it, then up to 15 keys of the row (next, previous, with and
// without Shift, erase, a page, Escape), a frame after each.
void findRow(fuzz::ByteReader& in) {
    static const struct {
        ConsoleKey key;
        int modifiers;
    } kKeys[] = {{ConsoleKey::Enter, 0},
                 {ConsoleKey::Enter, KEYMOD_SHIFT},
                 {ConsoleKey::F3, 0},
                 {ConsoleKey::F3, KEYMOD_SHIFT},
                 {ConsoleKey('f'), KEYMOD_CTRL},
                 {ConsoleKey::Backspace, 0},
                 {ConsoleKey::PageUp, 0},
                 {ConsoleKey::Escape, 0}};
    gConsole->keyEvent(ConsoleKey('f'), KEYMOD_CTRL);
    std::string text;
    for (int n = in.byte() % 16; n > 0 && !in.empty(); --n)
        text.push_back(static_cast<char>(in.byte()));
    gConsole->textEvent(text);
    for (int n = in.byte() % 16; n > 0 && !in.empty(); --n) {
        const std::uint8_t k = in.byte();
        gConsole->keyEvent(kKeys[k % 8].key, kKeys[k % 8].modifiers);
        frame(800, 600);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterTempDir();
#ifndef VORLIK_FUZZ_NO_GL
    fuzz::startGL();
#endif
    fuzz::installClock();
    CVar("exit", stayFunction);
    CVar("quit", stayFunction);
    CVar("fz.print", printFunction);
    CVar("fz.fail", failFunction);
    CVar("fz.args", argsFunction);
    CVar("fz.str", "text", CVarOptions().describe("A text").changed(heard));
    CVar("fz.ro", 7, CVarOptions().readOnly().describe("Read-only"));
    CVar("fz.bound", 5, CVarOptions().range(0, 10).changed(heard));
    CVar("fz.map", printFunction, CVarOptions().completion(mapNames));
    commandValues("fz.items", [] { return kItems; });
    if (!command("fz.give", "item:enum(fz.items) count:int=1[1..99]", giveCommand) ||
        !command("fz.typed",
                 "x:float[-1..1] name:var=fz.str key:key=space fail:bool=0 path:file=x.cfg "
                 "rest:string(fz.items)=none",
                 typedCommand, CVarOptions().remote()))
        fail("the typed commands were refused");
    // Names that differ only in case, for extended mode's lookups in any case.
    CVar("Fz.Mixed", 1);
    CVar("fz.MIXED", 2);
    // Scripts that run each other hit the line limit at once; at the library's
    // 10,000 lines an input of many such commands would run for seconds.
    setScriptLineLimit(50);
    new Console(nullptr, nullptr, 12, 0.75f);
    gConsole->setClipboard(
        {[] { return std::string("fz.int = 4\nfz.str = \"pasted\""); }, [](const std::string&) {}});
    gConsole->enableExtendedMode(); // registers its built-ins; each input starts in classic mode
    frame(800, 600);                // declares the renderer's variables
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    resetConsole();
    fuzz::ByteReader in(data, size);
    int width = 800, height = 600, steps = 0;
    while (!in.empty()) {
        const int historyBefore = gConsole->historyIndex;
        std::uint8_t b = in.byte();
        switch (b) {
        case 0xf0:
            gConsole->historyBack();
            break;
        case 0xf1:
            gConsole->historyForward();
            break;
        case 0xf2:
            gConsole->scrollUp(dragDistance(in));
            break;
        case 0xf3:
            gConsole->scrollDown(dragDistance(in));
            break;
        case 0xf4:
            gConsole->toggle();
            break;
        case 0xf5:
            frame(width, height);
            break;
        case 0xf6:
            fuzz::gNow += in.byte() / 64.0;
            break;
        case 0xf7:
            width = in.byte() * 4 % 804;
            break;
        case 0xf8:
            height = in.byte() * 3 % 603;
            break;
        case 0xf9:
            gConsole->processKey(static_cast<char>(in.byte()));
            break; // any byte as a key
        case 0xfa:
            ConsoleTesting::setFeatures(*gConsole, gConsole->extended
                                                       ? ConsoleFeatures()
                                                       : ConsoleFeatures::extendedMode());
            // A host never leaves extended mode; here browsing ends with it,
            // as the history's entries leave the walk.
            if (!gConsole->extended)
                gConsole->historyIndex = 0;
            break;
        case 0xfb:
            writeScript(in);
            break;
        case 0xfc:
            editingKey(in);
            break;
        case 0xfd:
            paste(in);
            break;
        case 0xfe: { // the next byte picks one
            const std::uint8_t pick = in.byte();
            if (pick >= 252) {
                findRow(in);
                break;
            }
            switch (pick % 3) {
            case 0:
                backendEvent(in);
                break;
            case 1:
                wideLine(in);
                break;
            default:
                mouse(in);
                break;
            }
            break;
        }
        default:
            // The host forwards keys only while the console is open.
            if (gConsole->open)
                gConsole->processKey(static_cast<char>(b));
            break;
        }
        checkConsole();
        checkHistoryIndex(historyBefore);
        checkSignatureRow();
        if (++steps % 16 == 0)
            frame(width, height);
    }
    frame(width, height);
    return 0;
}
