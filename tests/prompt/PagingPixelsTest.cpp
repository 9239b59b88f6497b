// Paging to the oldest line, as the renderer draws it: the one test of the
// command line that reads pixels, so the one that needs a GL context.
#include "DrawnConsoleFixture.h"

#include <algorithm>
#include <string>

using namespace vorlik;
using namespace vorlik::test;

class CommandLine : public DrawnConsoleTest {
protected:
    void key(ConsoleKey k, int modifiers = 0) { console->processKey(k, modifiers); }
};

// Every line is one short word but the oldest, which alone reaches past
// x = 300: at Ctrl-Home it stands in the band's top row, one row further
// would leave that row empty, one row less would hide it above the band.
TEST_F(CommandLine, CtrlHomeShowsTheOldestLineInTheTopRowOfTheBand) {
    FakeClock clock;
    console->slideTimer.reset();
    clock.advance(5.0); // the slide-in is over
    console->addLine(std::string(100, 'W').c_str(), LINE_TEXT);
    for (int i = 0; i < 99; ++i)
        console->addLine("s", LINE_TEXT);
    auto oldestInk = [this](int* lowest, int* highest) {
        glClear(GL_COLOR_BUFFER_BIT);
        console->render();
        Pixels p;
        int n = 0;
        *lowest = kHeight, *highest = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 300; x < 700; ++x)
                if (p.at(x, y).g > 150) { // the yellow text on the red band
                    ++n;
                    *lowest = std::min(*lowest, y);
                    *highest = std::max(*highest, y);
                }
        return n;
    };
    int low, high;
    key(ConsoleKey::Home, KEYMOD_CTRL);
    ASSERT_GT(oldestInk(&low, &high), 0);
    EXPECT_GT(low, kHeight - 7 - 17) << "in the top row of the text box (its top is 7 below)";
    EXPECT_LT(high, kHeight - 7);

    const int stop = console->scrollOffset;
    console->scrollDown(17);
    EXPECT_EQ(oldestInk(&low, &high), 0) << "one row less: above the band";
    console->scrollUp(34);
    ASSERT_GT(oldestInk(&low, &high), 0);
    EXPECT_LT(high, kHeight - 7 - 17) << "one row more: the top row is left empty";
    key(ConsoleKey::Home, KEYMOD_CTRL);
    EXPECT_EQ(console->scrollOffset, stop);
}
