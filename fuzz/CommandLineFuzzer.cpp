// The command line: input bytes become key presses and the other console
// operations, with a frame drawn on the offscreen context every few steps.
// Built with VORLIK_FUZZ_NO_GL (fuzz_command_line_frames) it makes no GL
// context at all and lays the frames out without drawing them, checking what
// they point at, thousands of inputs a second.
//
// Bytes below 0xf0 are typed as keys (13 Enter, 9 Tab, 8 Backspace, anything
// else appended); 0xf0..0xf9 are the other operations (the switch below).
// "exit" and "quit" are registered as harmless functions before the console
// exists, so the built-ins keep them and no input ends the process. Every
// input starts from the same console state, so a finding replays on its own.
#include "FuzzSupport.h"
#include "OffscreenGL.h"

#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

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

void fail(const char* what) {
    std::fprintf(stderr, "vorlik fuzz: %s\n", what);
    std::abort();
}

void checkConsole() {
    Console& c = *gConsole;
    if (c.scrollback.size() > 100)
        fail("the scrollback holds more than 100 lines");
    if (c.historyIndex < 0 || c.historyIndex > commandCount())
        fail("historyIndex is outside the commands in the scrollback");
    if (c.scrollOffset < 0)
        fail("scrollOffset is negative");
}

#ifdef VORLIK_FUZZ_NO_GL
ConsoleFrame gFrame;

// Whether [text, text + length) lies inside s.
bool within(const FrameText& t, const std::string& s) {
    return t.text >= s.data() && t.text + t.length <= s.data() + s.size();
}

// Every text of the frame reads characters the console holds; the sum makes
// AddressSanitizer look at each of them.
void checkFrame(const ConsoleFrame& f) {
    unsigned sum = 0;
    for (const FrameText& t : f.texts) {
        bool held = within(t, f.prompt) || within(t, f.cursor) || within(t, f.markerText);
        for (const ConsoleLine& line : gConsole->scrollback)
            held = held || within(t, line.text);
        if (!held)
            fail("a frame text points outside the console's characters");
        for (std::size_t i = 0; i < t.length; ++i)
            sum += static_cast<unsigned char>(t.text[i]);
    }
    if (f.textShown && f.textBox[3] < 0)
        fail("the text box has a negative height");
    // At most the prompt row's two, the marker and every piece of every line.
    std::size_t pieces = 3;
    for (const ConsoleLine& line : gConsole->scrollback)
        pieces += line.text.size() + 1;
    if (f.promptTexts > f.texts.size() || f.promptTexts > 2 || f.texts.size() > pieces)
        fail("the frame holds more texts than the console has pieces");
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

// The state every input starts from: the console as just created, open, with
// the variables at their defaults.
void resetConsole() {
    Console& c = *gConsole;
    c.scrollback.clear();
    c.commandLine.clear();
    c.savedLine.clear();
    c.historyIndex = 0;
    c.scrollOffset = 0;
    if (!c.open)
        c.toggle();
    c.slideTimer.reset();
    c.blinkTimer.reset();
    c.overlay.value->f = 0.75f;
    CVar("console.blend", 0.75f).value->f = 0.75f;
    CVar("console.max_lines", 200).value->i = 200;
    CVar("fz.int", 3).value->i = 3;
    CVar("fz.float", 0.5f).value->f = 0.5f;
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
    new Console(nullptr, nullptr, 12, 0.75f);
    frame(800, 600); // declares the renderer's variables
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    resetConsole();
    fuzz::ByteReader in(data, size);
    int width = 800, height = 600, steps = 0;
    while (!in.empty()) {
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
        default:
            // The host forwards keys only while the console is open.
            if (gConsole->open)
                gConsole->processKey(static_cast<char>(b));
            break;
        }
        checkConsole();
        if (++steps % 16 == 0)
            frame(width, height);
    }
    frame(width, height);
    return 0;
}
