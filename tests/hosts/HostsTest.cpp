// The GLFW host (GL 3.3 core profile) and the SDL2 host (OpenGL ES 3.0) as real
// programs under Xvfb, driven by xdotool; each case runs for both. The fixture
// and its rules of waiting are in tests/support/XProgram.h.
#include "XProgram.h"

#include <cstdlib>
#include <ostream>
#include <string>

using namespace vorlik::test;

namespace {

struct Host {
    const char* name;
    const char* path; // null: not built
    const char* title;
    const char* toolkit; // in the first banner line
};

const Host kHosts[] = {
#ifdef VORLIK_GLFW_DEMO_PATH
    {"glfw", VORLIK_GLFW_DEMO_PATH, "Vorlik GLFW Demo", "GLFW"},
#else
    {"glfw", nullptr, "Vorlik GLFW Demo", "GLFW"},
#endif
#ifdef VORLIK_SDL2_DEMO_PATH
    {"sdl2", VORLIK_SDL2_DEMO_PATH, "Vorlik SDL2 Demo", "SDL2"},
#else
    {"sdl2", nullptr, "Vorlik SDL2 Demo", "SDL2"},
#endif
};

void PrintTo(const Host& host, std::ostream* os) {
    *os << host.name;
}

// What a host writes to standard output: the four banner texts, nothing else.
std::string banner(const Host& host) {
    return std::string("Vorlik ") + host.toolkit +
           " Example App version 0.500000\n"
           "Written by the vorlik developers\n"
           "New releases: see the vorlik project's home page\n\n"
           "PRESS ESCAPE TO EXIT \n"
           "(console variables are not saved if this is not done)...\n";
}

const int kBandBottom = 450; // first window row (from the top) below the open band

// White text on the command line past "] h", where the cursor of an empty line never is.
int commandLineInk(const Shot& s) {
    return s.count(28, 428, 48, kBandBottom, isWhite);
}

// Yellow, the colour of ordinary lines: the banner and the help text.
bool isText(Rgb c) {
    return c.r > 180 && c.g > 180 && c.b < 100;
}

// The record of one variable in "cvar.ini". The hosts run in extended mode,
// whose own variables may add records: each case looks for the ones it set.
std::string record(int type, const std::string& name, const std::string& value) {
    return std::to_string(type) + " " + name + " " + value + "\n";
}

class Hosts : public XProgramTest, public ::testing::WithParamInterface<Host> {
protected:
    void SetUp() override {
        if (!GetParam().path)
            GTEST_SKIP() << "vorlik-" << GetParam().name
                         << "-demo was not built: its library was not found";
        XProgramTest::SetUp();
    }
    void TearDown() override {
        if (GetParam().path)
            XProgramTest::TearDown();
    }

    // Starts the host and waits until its console is fully slid in.
    void startHost() {
        startProgram(GetParam().path, GetParam().title);
        waitForOpenBand();
    }

    bool saved(const std::string& rec) {
        return readFile("cvar.ini").find(rec) != std::string::npos;
    }
};

// Start-up: the banner alone on standard output, the band over the top three
// quarters of the window with the banner and help text on it, the triangle
// below; Escape saves and exits 0.
TEST_P(Hosts, StartsOpenWithBannerBandAndTextAndSavesOnEscape) {
    startHost();
    Shot s = shot();
    ASSERT_EQ(s.w, kWidth);
    // Right of the text and the triangle nothing but the band, and the clear colour below it.
    EXPECT_EQ(s.count(700, 2, 796, kBandBottom - 2, [](Rgb c) { return !isBand(c); }), 0);
    EXPECT_EQ(s.count(700, kBandBottom + 2, 796, kHeight - 2, [](Rgb c) { return !isBlack(c); }),
              0);
    EXPECT_GT(s.count(0, 2, 700, kBandBottom - 20, isText), 500) << "no text on the band";
    EXPECT_GT(s.count(300, kBandBottom + 2, 500, kHeight, isDrawn), 1000) << "no triangle";
    EXPECT_EQ(readFile("demo.out"), banner(GetParam()));

    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_TRUE(saved(record(2, "console.overlay", "0.750000"))) << readFile("cvar.ini");
    EXPECT_TRUE(saved(record(2, "console.blend", "0.750000"))) << readFile("cvar.ini");
    EXPECT_TRUE(saved(record(2, "triangle.size", "1.000000"))) << readFile("cvar.ini");
    EXPECT_EQ(readFile("demo.out"), banner(GetParam()));
}

// The key left of 1 closes and opens the console and is not typed: Tab then
// completes "tri" (a backquote before it would match nothing). Backspace
// removes a character, Enter runs the line. The size is saved, loaded by the
// next start (the triangle grows) and saved again.
TEST_P(Hosts, TypedSizeIsSavedAndLoadedOnTheNextStart) {
    startHost();
    const int sizeOne = closedConsoleCoverage();
    key("grave");
    type("tri");
    key("Tab");
    type(" = 25");
    key("BackSpace Return Escape");
    ASSERT_EQ(exitStatus(), 0);
    ASSERT_TRUE(saved(record(2, "triangle.size", "2.000000"))) << readFile("cvar.ini");

    startHost();
    EXPECT_EQ(readFile("demo.out"), banner(GetParam()));
    const int sizeTwo = closedConsoleCoverage();
    EXPECT_GT(sizeTwo, sizeOne * 2) << "size 1: " << sizeOne << " pixels, size 2: " << sizeTwo;
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_TRUE(saved(record(2, "triangle.size", "2.000000"))) << readFile("cvar.ini");
}

// The hosts run in extended mode: several commands on one line, a built-in of
// that mode and the log file, all typed at the prompt.
TEST_P(Hosts, ExtendedModeCommandsAndTheLogFileWork) {
    startHost();
    type("console.log = 1; triangle.size = 3; toggle console.max_lines 50 60");
    key("Return Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_TRUE(saved(record(2, "triangle.size", "3.000000"))) << readFile("cvar.ini");
    EXPECT_TRUE(saved(record(1, "console.max_lines", "50"))) << readFile("cvar.ini");
    EXPECT_TRUE(saved(record(1, "console.log", "1"))) << readFile("cvar.ini");
    const std::string log = readFile("vorlik.log");
    EXPECT_NE(log.find("console.log: 1\ntriangle.size: 3.000000\nconsole.max_lines: 50\n"),
              std::string::npos)
        << log;
}

// Up walks back through the commands; closing the window ends the program as
// Escape does, saving what was set.
TEST_P(Hosts, UpRecallsCommandsAndClosingTheWindowSaves) {
    startHost();
    type("triangle.size = 3");
    key("Return");
    type("console.blend = 0.5");
    key("Return");
    type("triangle.size = 4");
    key("Return Up Up Up Return");
    // The marker: the band at blend 0.5 shows the second command has run.
    waitFor("the band at 0.5", [](const Shot& s) {
        return near(s.at(750, 300), {102, 25, 38}, 4);
    });
    ASSERT_TRUE(requestWindowClose(display, std::stoul(window)));
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_TRUE(saved(record(2, "triangle.size", "3.000000"))) << readFile("cvar.ini");
    EXPECT_TRUE(saved(record(2, "console.blend", "0.500000"))) << readFile("cvar.ini");
}

// With the console closed the scene is the GLUT demo's, pixel for pixel: the
// same triangle, projection, colours and clear colour.
TEST_P(Hosts, SceneIsTheGlutDemos) {
#ifndef VORLIK_DEMO_PATH
    GTEST_SKIP() << "vorlik-demo, the reference, was not built";
#else
    startProgram(VORLIK_DEMO_PATH, "Vorlik Demo");
    waitForOpenBand();
    closedConsoleCoverage();
    const Shot glut = shot();
    key("Escape");
    ASSERT_EQ(exitStatus(), 0);

    startHost();
    closedConsoleCoverage();
    EXPECT_TRUE(shot().sameRows(glut, 0, kHeight));
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
#endif
}

// Left-button drags of more than a pixel per motion event scroll the text,
// right-button drags do not (the pointer moves in window coordinates, which
// are the framebuffer's pixels here).
TEST_P(Hosts, OnlyLeftButtonDragsScroll) {
    startHost();
    const Shot before = shot();
    drag(3, 20, 6);
    key("Up"); // the marker: "help" on the command line
    const Shot recalled =
        waitFor("\"help\" recalled", [](const Shot& s) { return commandLineInk(s) > 10; });
    EXPECT_TRUE(recalled.sameRows(before, 5, 420)) << "a right-button drag scrolled";
    drag(1, 20, 6);
    waitFor("the text scrolled", [&](const Shot& s) { return !s.sameRows(before, 5, 420); });
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
}

// A screen of twice the usual density (Xft.dpi 192, which GLFW reads as a
// content scale of 2): the GLFW host asks for a 24-pixel font, so the text on
// the band is twice as wide and reaches past x = 700, where at 12 pixels only
// the band is. SDL2 has no content scale on X11.
TEST_P(Hosts, GlfwFontFollowsTheContentScale) {
    if (std::string(GetParam().name) != "glfw")
        GTEST_SKIP() << "SDL2 reads no content scale on X11";
    {
        ServerResources dense(display, "Xft.dpi:\t192\n");
        ASSERT_TRUE(dense.ok());
        startProgram(GetParam().path, GetParam().title); // GLFW reads them as it connects
    }
    const Shot s =
        waitFor("the band fully slid in", [](const Shot& s) { return isBand(s.at(790, 445)); });
    EXPECT_GT(s.count(700, 2, 800, kBandBottom - 20, isText), 100);
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
}

// The editing keys as a user presses them, each edit ending in an assignment
// whose value lands in "cvar.ini": Home, End, Left and Delete; Ctrl-U and
// Ctrl-Y; Ctrl-K and Ctrl-W.
TEST_P(Hosts, EditingKeysReachTheLine) {
    startHost();
    type("onsole.blend = 0.x5");
    key("Home");
    type("c");
    key("End Left Left Delete Return");
    type("= 4");
    key("ctrl+u");
    type("triangle.size ");
    key("ctrl+y Return");
    type("console.max_lines = 1505");
    key("Left ctrl+k");
    type(" junk");
    key("ctrl+w Return Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_TRUE(saved(record(2, "console.blend", "0.500000"))) << readFile("cvar.ini");
    EXPECT_TRUE(saved(record(2, "triangle.size", "4.000000"))) << readFile("cvar.ini");
    EXPECT_TRUE(saved(record(1, "console.max_lines", "150"))) << readFile("cvar.ini");
}

// Ctrl-V and Shift-Insert paste the CLIPBOARD selection (put there by xclip): a
// text of two lines runs both, a text without a line break waits on the line.
TEST_P(Hosts, CtrlVAndShiftInsertPasteTheClipboard) {
    startHost();
    auto clip = [](const std::string& text) {
        const std::string cmd = "printf %s " + quote(text) + " | xclip -selection clipboard -i";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    };
    clip("triangle.size = 3\nconsole.blend = 0.25\n");
    key("ctrl+v");
    // The marker: the band at blend 0.25 shows the paste has run.
    waitFor("the band at 0.25", [](const Shot& s) {
        return near(s.at(750, 300), {51, 13, 19}, 4);
    });
    clip("console.max_lines = 120");
    key("shift+Insert Return Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_TRUE(saved(record(2, "triangle.size", "3.000000"))) << readFile("cvar.ini");
    EXPECT_TRUE(saved(record(2, "console.blend", "0.250000"))) << readFile("cvar.ini");
    EXPECT_TRUE(saved(record(1, "console.max_lines", "120"))) << readFile("cvar.ini");
}

// Page Up and the wheel show older text; Ctrl-End brings the newest back.
TEST_P(Hosts, PageUpAndTheWheelScrollAndCtrlEndReturns) {
    startHost();
    type("help");
    key("Return");
    type("help");
    key("Return");
    // The marker that both have run: the error line of a third, which nothing
    // before it shows (a recalled "help" would look like the typed one).
    type("no.such.name");
    key("Return");
    const int top = 5, bottom = 400; // the rows of text, above the marker row and the prompt
    const Shot newest = waitFor("the error line of the third command", [](const Shot& s) {
        return s.count(0, 2, 200, kBandBottom - 20, isError) > 10; // left of the triangle
    });
    auto scrolled = [&](const Shot& s) { return !s.sameRows(newest, top, bottom); };
    auto back = [&](const Shot& s) { return s.sameRows(newest, top, bottom); };
    key("Prior");
    waitFor("older text after Page Up", scrolled);
    key("ctrl+End");
    waitFor("the newest text again", back);
    xdo("mousemove --window " + window + " 400 300 click 4");
    waitFor("older text after a wheel notch", scrolled);
    key("ctrl+End");
    waitFor("the newest text again", back);
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(, Hosts, ::testing::ValuesIn(kHosts),
                         [](const ::testing::TestParamInfo<Host>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
