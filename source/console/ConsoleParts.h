// What the console object wires: its switches, the language, the prompt, the
// output, the input, and the display (font, atlas, frame and renderer).
// Internal to the library: only the console's own files (Console.cpp,
// ConsoleInput.cpp, ConsoleDisplay.cpp, ConsoleDrawing.cpp)
// reach it.
#pragma once

#include <vorlik/Console.h>

#include "DisplayPart.h"
#include "input/Binds.h"
#include "input/Input.h"
#include "layout/ScrollbackFind.h"
#include "layout/TextRows.h"
#include "layout/TextSelection.h"
#include "language/Language.h"
#include "output/ConsoleOutput.h"
#include "prompt/Prompt.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlik {

struct Console::Parts {
    Parts(Console& console);

    ConsoleFeatures features; // all off until enableExtendedMode
    Language language;
    Prompt prompt;
    ConsoleOutput output;
    // The font, atlas, frame and renderer (the console library's); null in a
    // program that links the core alone: then nothing is drawn.
    std::unique_ptr<DisplayPart> display;
    bool extendedStarted = false; // enableExtendedMode has run
    ConsoleClipboard clipboard;   // empty until a backend or host sets it
    // A remote command's reply, while it runs; and where Enter sends its
    // lines when they run elsewhere. Both empty until set.
    const std::function<void(const ConsoleLine&)>* remoteReply = nullptr;
    std::function<void(const std::string&)> commandRunner;

    Binds binds;              // extended mode's key bindings
    bool bindsStarted = false; // their commands are registered (a console with a display)
    bool bindsSavable = true; // false: "binds.cfg" was no plain file, and is left alone
    std::string helpText;         // the host's lines for extended mode's "help"

    std::uint64_t linesAdded = 0; // lines ever added to the scrollback: names each line
    TextRows rows;                // the wrapped rows' counts (extended mode)
    ScrollbackFind find;          // the find row (extended mode)
    int lastBand = -1;            // the band of the last frame with text; -1: none yet

    // The input part, wired to the console's fields and to the hit test over
    // the glyphs (both in ConsoleInput.cpp); declared last, as it reads the
    // parts above.
    static ScrollView scrollView(Console& console, Parts& parts);
    static PointAt pointAt(Console& console, Parts& parts);
    Input input;
};

// The bind commands' table is no longer this one (ConsoleBinds.cpp).
void forgetBinds(const Binds* binds);

// Tests and fuzzers switch the features directly, as a host never does: the
// console's parts follow (the prompt's history switch, the console's view).
struct ConsoleTesting {
    static void setFeatures(Console& console, const ConsoleFeatures& features);
    static Console::Parts& parts(Console& console) { return *console.parts; }
};

} // namespace vorlik
