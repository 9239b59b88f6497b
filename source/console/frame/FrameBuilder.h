// The console's frame, laid out with no GL call. Internal to the library:
// Console::buildFrame gathers what the frame shows and hands it here.
#pragma once

#include <vorlik/Console.h>
#include <vorlik/ConsoleFrame.h>

#include <deque>
#include <functional>
#include <string>

namespace vorlik {

// What one frame shows, as the console holds it.
struct FrameInput {
    bool open = false;
    int fontSize = 12;
    int scrollOffset = 0;
    const std::deque<ConsoleLine>* scrollback = nullptr;
    ConsoleColor textColor, commandColor, functionColor, errorColor;
    std::string promptText;       // the prompt row without the cursor
    std::size_t promptColumn = 0; // the cursor's column in it
    bool promptCells = false;     // promptColumn counts cells of UTF-8 text, not bytes
    bool marker = false;          // the scrolled-back marker row shows
    bool echoes = false;          // LINE_ECHO lines are drawn in commandColor
    // Asked as the first form of the console asks them, in this order and
    // only when needed: they move the slide-in and the blink on.
    std::function<double()> bandHeight; // Console::height
    std::function<bool()> cursorOn;     // Console::cursorOn
    const GlyphAtlas* atlas = nullptr;
    bool glyphs = true; // resolve every glyph (the display lists need only the texts)
};

// Lays out the frame for this viewport, reusing the frame's buffers.
void buildConsoleFrame(const FrameInput& in, const int viewport[4], ConsoleFrame* frame);

} // namespace vorlik
