// Drawing: arbitrary byte strings through both text routines, in their string
// and "%s" forms, at any position, and through the renderer's line cutting at
// viewport widths from 800 down to 0. No sanitizer report and no GL error.
//
// Input: x and y choices, a viewport width, a scroll and a line limit, then the
// text; the text also becomes scrollback lines, split at its NUL bytes.
#include "FuzzSupport.h"
#include "OffscreenGL.h"

#include <vorlik/Console.h>

#include <climits>

using namespace vorlik;

namespace {

// Positions a host may pass, the extremes included, or any 32-bit value.
int position(fuzz::ByteReader& in) {
    static const int kChoices[] = {0,       1,       -1,          5,          100,    599,
                                   600,     799,     800,         -800,       100000, -100000,
                                   INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
    std::uint8_t b = in.byte();
    if (b < 16)
        return kChoices[b];
    if (b < 32)
        return static_cast<int>(in.u32());
    return b * 4 - 128;
}

void ortho(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width > 0 ? width : 1, 0.0, height > 0 ? height : 1, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterTempDir();
    fuzz::startGL();
    fuzz::installClock();
    new Console(nullptr, nullptr, 12, 0.75f);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in(data, size);
    const int x = position(in), y = position(in);
    const int width = in.byte() * 4 % 804; // 0..800
    const int scroll = in.byte() * 8;
    const int maxLines = static_cast<int>(in.byte()) - 16;
    const std::string text = in.rest();

    ortho(800, 600);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BitmapFont* font = gConsole->font;
    printWindowPos(font, x, y, text);
    printWindowPos(font, x, y, "%s", text.c_str());
    printRasterPos(font, x, y, text);
    printRasterPos(font, x, y, "%s", text.c_str());
    fuzz::checkGL("the text routines");

    // The same bytes as scrollback lines, cut to the viewport's width.
    Console& c = *gConsole;
    c.scrollback.clear();
    const int flags[] = {LINE_TEXT, LINE_ERROR, LINE_FUNCTION, LINE_COMMAND | LINE_HIDDEN,
                         LINE_FUNCTION | LINE_ERROR};
    std::size_t start = 0, n = 0;
    do {
        std::size_t nul = text.find('\0', start);
        std::string line = text.substr(start, nul == std::string::npos ? nul : nul - start);
        c.addLine(line.c_str(), flags[n++ % 5]);
        start = nul == std::string::npos ? text.size() + 1 : nul + 1;
    } while (start <= text.size());
    c.scrollOffset = 0;
    c.scrollUp(scroll);
    CVar("console.max_lines", 200).value->i = maxLines;
    c.commandLine = text; // the prompt line is never cut

    fuzz::gNow += 2.0; // past the slide-in
    ortho(width, 600);
    c.render();
    fuzz::checkGL("Console::render");
    c.commandLine.clear();
    return 0;
}
