// What the console object wires: its switches, the language, the prompt, the
// output, the input's state, and the display (font, atlas, frame and
// renderer). Internal to the library: only the console's own files
// (Console.cpp, ConsoleInput.cpp, ConsoleDisplay.cpp, ConsoleDrawing.cpp)
// reach it.
#pragma once

#include <vorlik/Console.h>

#include "DisplayPart.h"
#include "layout/TextRows.h"
#include "layout/TextSelection.h"
#include "language/Language.h"
#include "output/ConsoleOutput.h"
#include "prompt/Prompt.h"

#include <cstdint>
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

    // What the backend events carry from one call to the next.
    bool dropNextText = false; // the console acted on the last key: its text is not typed
    double wheel = 0.0;        // the part of a notch not yet scrolled

    std::uint64_t linesAdded = 0; // lines ever added to the scrollback: names each line
    TextRows rows;                // the wrapped rows' counts (extended mode)
    int lastBand = -1;            // the band of the last frame with text; -1: none yet

    // The mouse's left button and the selection.
    struct Mouse {
        bool down = false;       // held
        bool selecting = false;  // this press selects (Shift), else it scrolls
        bool moved = false;      // the pointer moved since the press
        int lastY = 0;           // the pointer at the last event, for the drag
        bool clicked = false;    // an earlier press, for the double click
        int clickX = 0, clickY = 0;
        Stopwatch sinceClick;    // since that press
        TextPoint anchor;        // where a selection began
    } mouse;
    bool selected = false; // `selection` holds text
    TextSpan selection;
};

// Tests and fuzzers switch the features directly, as a host never does: the
// console's parts follow (the prompt's history switch, the console's view).
struct ConsoleTesting {
    static void setFeatures(Console& console, const ConsoleFeatures& features);
};

} // namespace vorlik
