// The console's frame, laid out with no GL call. Internal to the library:
// Console::buildFrame gathers what the frame shows and hands it here.
#pragma once

#include <vorlik/ConsoleTypes.h>
#include <vorlik/ConsoleFrame.h>

#include "layout/TextRows.h"
#include "layout/CellPlacement.h"
#include "output/LineFilter.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace vorlik {

// What one frame shows, as the console holds it.
struct FrameInput {
    bool open = false;
    int fontSize = 12;
    int scrollOffset = 0;
    const std::deque<ConsoleLine>* scrollback = nullptr;
    ConsoleColor textColor, commandColor, functionColor, errorColor;
    ConsoleColor warningColor;   // for LINE_WARNING when severityColors is on
    bool severityColors = false; // LINE_WARNING lines take warningColor
    bool styledText = false;     // colour escapes draw as colours and take no cells
    LineFilter filter;           // the lines the rows show (hidden lines never)
    // The prompt row without the cursor: the head ("] ", or a search's own
    // prompt), then the line, which the frame reads only where it shows.
    std::string promptHead;
    std::string_view promptLine;
    std::size_t promptColumn = 0; // the cursor's byte in head and line
    bool promptCells = false;     // UTF-8 text: the cursor stands after the cells before it
    bool promptScroll = false;    // the row moves sideways to keep the cursor in view
    bool marker = false;          // the scrolled-back marker row shows
    bool echoes = false;          // LINE_ECHO lines are drawn in commandColor
    // Asked as the first form of the console asks them, in this order and
    // only when needed: they move the slide-in and the blink on.
    std::function<double()> bandHeight; // Console::height
    std::function<bool()> cursorOn;     // Console::cursorOn
    const GlyphAtlas* atlas = nullptr;
    bool glyphs = true; // resolve every glyph (the display lists need only the texts)
    // The wrapped rows (extended mode): not null, the scrollback is laid out
    // through these counts, with the prompt in its row whatever the scroll.
    TextRows* rows = nullptr;
    std::uint64_t linesAdded = 0;        // the console's count, for rows->sync
    const TextSpan* selection = nullptr; // the wrapped rows only: drawn inverted
    // Extended mode's characters: set, texts are UTF-8 on the grid of cells
    // (CellPlacement.h) and every character's glyph comes from here; null,
    // bytes outside 32..127 draw nothing and do not advance.
    GlyphLookup glyphFor;
};

// Lays out the frame for this viewport, reusing the frame's buffers.
void buildConsoleFrame(const FrameInput& in, const int viewport[4], ConsoleFrame* frame);

} // namespace vorlik
