// What one frame shows, as the console holds it: the console fills it in
// with no glyph or GL in sight, and the display adds its atlas. Internal to
// the library.
#pragma once

#include <vorlik/ConsoleFrame.h>
#include <vorlik/ConsoleTypes.h>

#include "layout/CellPlacement.h"
#include "layout/ScrollbackFind.h"
#include "layout/TextRows.h"
#include "layout/TextSelection.h"
#include "output/LineFilter.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace vorlik {

// The band's height and the blink as a frame uses them. Each is asked of the
// console (Console::height, Console::cursorOn) before the frame is built, in
// the order and as often as classic mode always asked them, since asking
// moves the slide-in and the blink on: the band's box, then the text's
// height, then, when the text box is not empty, its top and the blink.
struct BandTimes {
    double box = 0.0;     // for the band's box
    double text = 0.0;    // for the text: none shows below Layout::kTextBoxInset
    double textBox = 0.0; // for the text box's top
    bool cursorOn = false;
};

// What one frame shows, as the console holds it.
struct FrameInput {
    bool open = false;
    int fontSize = 12;
    int rowGap = Layout::kRowGap; // Layout::rowGapAt the display scale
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
    std::string signature;        // not empty: the signature row shows it (the marker wins)
    bool echoes = false;          // LINE_ECHO lines are drawn in commandColor
    BandTimes band; // the band's heights and the blink, asked before the frame is built
    const GlyphAtlas* atlas = nullptr;
    bool glyphs = true; // resolve every glyph (the display lists need only the texts)
    // The wrapped rows (extended mode): not null, the scrollback is laid out
    // through these counts, with the prompt in its row whatever the scroll.
    TextRows* rows = nullptr;
    std::uint64_t linesAdded = 0;        // the console's count, for rows->sync
    const TextSpan* selection = nullptr; // the wrapped rows only: drawn inverted
    // Find in the scrollback (the wrapped rows only): every match of a shown
    // row on a fill of foundColor under its glyphs, the current one in currentColor.
    const ScrollbackFind* find = nullptr;
    ConsoleColor foundColor{0.35f, 0.3f, 0.0f}, currentColor{0.8f, 0.45f, 0.0f};
    bool unicodeGlyphs = false; // extended mode's characters: the display sets glyphFor
    // Extended mode's characters: set, texts are UTF-8 on the grid of cells
    // (CellPlacement.h) and every character's glyph comes from here; null,
    // bytes outside 32..127 draw nothing and do not advance.
    GlyphLookup glyphFor;
    // The glyphs of the texts of earlier frames (frame/FrameBuilder.h's
    // KeptGlyphs), or null: every text placed afresh.
    class KeptGlyphs* kept = nullptr;
};

} // namespace vorlik
