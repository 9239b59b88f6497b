// The console drawn into a viewport away from the window's corner, against
// expected pixels. Each part keeps the frame of reference it has always had:
// the band's quad covers the viewport, its scissor boxes are window
// coordinates, the prompt is placed at a window pixel and the rows through the
// viewport's orthographic projection.
#include "ExpectedFrame.h"

#include <vorlik/Console.h>

namespace vorlik {
namespace test {
namespace {

using OffsetViewportTest = ConsoleGLTest;

TEST_F(OffsetViewportTest, EachPartInItsOwnCoordinates) {
    struct Case {
        int x, y, w, h; // the viewport
    };
    for (const Case& c : {Case{30, 40, 700, 500}, Case{100, 10, 500, 580}, Case{0, 0, 800, 600}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.w << "x" << c.h);
        Console* con = gConsole;
        con->scrollback.clear();
        con->addLine(std::string(300, 'L').c_str(), LINE_TEXT);
        con->addLine("ERROR", LINE_ERROR);
        con->addLine("hidden", LINE_TEXT | LINE_HIDDEN);
        con->addLine("TEXT", LINE_TEXT);
        con->commandLine = "typed";
        clock.advance(1.5);
        glViewport(c.x, c.y, c.w, c.h);

        const int band = c.h * 3 / 4; // overlay 0.75 of these heights is a whole number
        const int perRow = static_cast<int>(c.w * 1.65 / 12);
        ExpectedFrame f;
        // The quad covers the viewport less its last column and row; the box
        // starts at window column 1 and row H - band.
        f.band = {std::max(c.x, 1), std::max(c.y, c.h - band), std::min(c.x + c.w - 1, 1 + c.w),
                  std::min(c.y + c.h - 1, c.h - band + c.h)};
        f.textBox = {1, c.h - band + 1, 1 + c.w, c.h - band + 1 + band - 8};
        const int promptBaseline = c.h - band + 7;
        f.texts.push_back({4, promptBaseline - 1, "] typed_", rgbOf(con->commandColor)});
        int y = promptBaseline + 17;
        f.texts.push_back({c.x + 5, c.y + y, "TEXT", rgbOf(con->textColor)});
        y += 17;
        f.texts.push_back({c.x + 5, c.y + y, "ERROR", rgbOf(con->errorColor)});
        y += 17;
        const int pieces = 300 / perRow + 1;
        for (int j = pieces - 1; j >= 0; --j, y += 17)
            f.texts.push_back({c.x + 5, c.y + y,
                               std::string(std::min(perRow, 300 - j * perRow), 'L'),
                               rgbOf(con->textColor)});
        renderAndExpect(con, f);
    }
}

} // namespace
} // namespace test
} // namespace vorlik
