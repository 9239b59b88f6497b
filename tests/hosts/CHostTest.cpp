// The C game on SDL_Renderer (vorlik-c-demo), a program written in C against
// the C interface, run under Xvfb and driven by xdotool: it starts with the
// console open, the backquote closes and opens it, typed assignments and a
// function registered from C work, and what was set is saved on the way out.
#include "XProgram.h"

#include <string>

namespace vorlik {
namespace test {
namespace {

class CHost : public XProgramTest {
protected:
    void SetUp() override {
#ifndef VORLIK_C_DEMO_PATH
        GTEST_SKIP() << "vorlik-c-demo was not built: SDL2 was not found";
#else
        XProgramTest::SetUp();
        startProgram(VORLIK_C_DEMO_PATH, "Vorlik C Demo");
        waitForOpenBand();
#endif
    }
    bool saved(const std::string& record) {
        return readFile("cvar.ini").find(record) != std::string::npos;
    }
};

TEST_F(CHost, BackquoteClosesAndOpensAndEscapeSavesTheAssignments) {
    EXPECT_GT(closedConsoleCoverage(), 0) << "no boxes under the console";
    key("grave");
    waitForOpenBand();
    type("game.speed = 3");
    key("Return");
    type("game.boxes = 7");
    key("Return Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_TRUE(saved("2 game.speed 3.000000\n")) << readFile("cvar.ini");
    EXPECT_TRUE(saved("1 game.boxes 7\n")) << readFile("cvar.ini");
    EXPECT_TRUE(saved("1 game.paused 0\n")) << readFile("cvar.ini");
}

// game.reset is the C function: it sets the variables back through the C
// interface. Closing the window saves as Escape does.
TEST_F(CHost, FunctionFromCRunsAndClosingTheWindowSaves) {
    type("game.speed = 5; game.paused = 1");
    key("Return");
    type("game.reset");
    key("Return");
    type("game.boxes = 2");
    key("Return");
    // The band text is drawn by the time the window takes the close request;
    // the close comes after every key above in the program's event queue.
    ASSERT_TRUE(requestWindowClose(display, std::stoul(window)));
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_TRUE(saved("2 game.speed 1.000000\n")) << readFile("cvar.ini");
    EXPECT_TRUE(saved("1 game.paused 1\n")) << readFile("cvar.ini");
    EXPECT_TRUE(saved("1 game.boxes 2\n")) << readFile("cvar.ini");
}

} // namespace
} // namespace test
} // namespace vorlik
