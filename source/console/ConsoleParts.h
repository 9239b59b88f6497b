// What the console object wires: its switches, the prompt, the output, the
// input, the frame with its glyph atlas, and the renderer. Internal to the library: only
// the console's own files (Console.cpp, ConsoleInput.cpp, ConsoleDisplay.cpp)
// reach it.
#pragma once

#include <vorlik/Console.h>

#include "input/Input.h"
#include "layout/TextRows.h"
#include "layout/TextSelection.h"
#include "output/ConsoleOutput.h"
#include "platform/GlyphFaces.h"
#include "prompt/Prompt.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorlik {

struct Console::Parts {
    Parts(Console& console);

    ConsoleFeatures features; // all off until enableExtendedMode
    Prompt prompt;
    ConsoleOutput output;
    ConsoleFrame frame; // this frame's buffers, reused frame after frame
    GlyphAtlas atlas;   // the font's glyphs; made anew with every font
    // Where the atlas's other characters come from (unicodeGlyphs): made with
    // the first frame that needs it, anew with every font.
    std::unique_ptr<platform::GlyphFaces> faces;
    std::vector<std::string> fallbackFonts; // the host's, in the order added
    Renderer* renderer = nullptr; // null: nothing draws it; owned unless the host's (kind Host)
    ConsoleRenderer kind = ConsoleRenderer::None; // what rendererKind() says
    ConsoleRenderer wanted = ConsoleRenderer::None; // what the host asked for
    bool released = false; // between releaseContext and restoreContext: no renderer, no GL
    bool displayLists = false; // the context has display lists: the font makes them
    bool extendedStarted = false; // enableExtendedMode has run
    ConsoleClipboard clipboard;   // empty until a backend or host sets it

    float displayScale = 1.0f; // setDisplayScale
    int baseFontSize = 12;     // setFontSize's size, at display scale 1

    std::uint64_t linesAdded = 0; // lines ever added to the scrollback: names each line
    TextRows rows;                // the wrapped rows' counts (extended mode)
    int lastBand = -1;            // the band of the last frame with text; -1: none yet

    // The input part, wired to the console's fields and to the hit test over
    // the glyphs (both in ConsoleInput.cpp); declared last, as it reads the
    // parts above.
    static ScrollView scrollView(Console& console, Parts& parts);
    static PointAt pointAt(Console& console, Parts& parts);
    Input input;
};

// Tests and fuzzers switch the features directly, as a host never does: the
// console's parts follow (the prompt's history switch, the console's view).
struct ConsoleTesting {
    static void setFeatures(Console& console, const ConsoleFeatures& features);
};

} // namespace vorlik
