// Text with colour escapes in it: the SGR sequences of ANSI terminals
// (ESC '[' parameters 'm') read into what shows and the colour of each run of
// it. Pure string work with no state; the frame draws the runs, the log and
// the display filter read the text that shows. Internal to the library.
//
// What a sequence does:
//   0 or none         the line's own colour again, bold off
//   1, 22             bold on, off: bold turns 30..37 into their bright forms 90..97
//   30..37, 90..97    the palette's first 16 colours
//   38;5;N            the 256-colour palette: 16 system colours, a 6x6x6 cube, 24 greys
//   38;2;R;G;B        a colour of its own
//   39                the line's own colour
//   every other code  read and ignored (backgrounds 40..49 and 100..107 included;
//                     48 and 58 take their colour's parameters with them)
// A 38 whose colour is out of range (N or a part past 255) or has parts
// missing changes nothing, and the codes after it in the same sequence are
// ignored too, since where its parameters end is unknown. A sequence with
// bytes other than digits and ';' among its parameters (private markers,
// ':' sub-parameters) changes nothing. A control sequence that is not SGR
// (ESC '[' ... any final byte but 'm') is dropped whole. What is no complete
// sequence shows as text without its ESC: a lone ESC, ESC and anything but
// '[', and an ESC '[' that ends (or meets a byte no sequence may hold)
// before its final byte.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vorlik {

// One run of the text that shows, in one colour.
struct StyledRun {
    std::size_t begin = 0, length = 0; // bytes of StyledText::text; never empty
    bool lineColor = true;             // the line's own colour (by its flags), else r, g, b
    float r = 1.0f, g = 1.0f, b = 1.0f;
};

struct StyledText {
    std::string text;            // what shows: the text with its escapes taken out
    std::vector<StyledRun> runs; // cover text in order; neighbours differ in colour
};

// The text that shows and its runs. Linear in the length of the text.
StyledText parseStyled(const std::string& text);

// Only the text that shows (parseStyled(text).text), for the log and the filter.
std::string plainText(const std::string& text);

// The text holds an ESC: only then may it differ from what shows.
bool hasEscape(const std::string& text);

// Entry n (0..255) of the 256-colour palette, as 0..255 per channel.
void paletteColor(int n, int rgb[3]);

} // namespace vorlik
