// The GLFW host (GL 3.3 core profile), the SDL2 host (OpenGL ES 3.0), the
// SDL_Renderer host (no GL: the software renderer's layer over a 2D scene) and
// the raw X11 host (OpenGL ES 3.0 through EGL, no toolkit) as
// real programs under Xvfb, driven by xdotool; each case runs for every host,
// and the SDL_Renderer host has cases of its own at the end. The fixture and
// its rules of waiting are in tests/support/XProgram.h.
#include "XProgram.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

using namespace vorlik::test;

namespace {

struct Host {
    const char* name;
    const char* path; // null: not built
    const char* title;
    const char* toolkit; // in the first banner line
    bool glScene;        // the scene is drawn with GL: the GLUT demo's, pixel for pixel
};

const Host kHosts[] = {
#ifdef VORLIK_GLFW_DEMO_PATH
    {"glfw", VORLIK_GLFW_DEMO_PATH, "Vorlik GLFW Demo", "GLFW", true},
#else
    {"glfw", nullptr, "Vorlik GLFW Demo", "GLFW", true},
#endif
#ifdef VORLIK_SDL2_DEMO_PATH
    {"sdl2", VORLIK_SDL2_DEMO_PATH, "Vorlik SDL2 Demo", "SDL2", true},
#else
    {"sdl2", nullptr, "Vorlik SDL2 Demo", "SDL2", true},
#endif
#ifdef VORLIK_SDLRENDERER_DEMO_PATH
    {"sdlrenderer", VORLIK_SDLRENDERER_DEMO_PATH, "Vorlik SDL_Renderer Demo", "SDL_Renderer",
     false},
#else
    {"sdlrenderer", nullptr, "Vorlik SDL_Renderer Demo", "SDL_Renderer", false},
#endif
#ifdef VORLIK_X11_DEMO_PATH
    {"x11", VORLIK_X11_DEMO_PATH, "Vorlik X11 Demo", "X11", true},
#else
    {"x11", nullptr, "Vorlik X11 Demo", "X11", true},
#endif
};

void PrintTo(const Host& host, std::ostream* os) {
    *os << host.name;
}

// What a host writes to standard output: the four banner texts, nothing else.
// These hosts save when the window is closed too, and their banner says so.
std::string banner(const Host& host) {
    return std::string("Vorlik ") + host.toolkit +
           " Example App version 0.500000\n"
           "Written by the vorlik developers\n"
           "New releases: see the vorlik project's home page\n\n"
           "PRESS ESCAPE TO EXIT \n"
           "(console variables are saved when you press Escape or close the window)...\n";
}

const int kBandBottom = 450; // first window row (from the top) below the open band

// White text on the command line past "] h", where the cursor of an empty line never is.
int commandLineInk(const Shot& s) {
    return s.count(28, 428, 48, kBandBottom, isWhite);
}

// Pixels where a host's scene and the GLUT demo's differ more than two
// rasterisers may: drawn in one and not the other away from the GLUT
// triangle's edge (a pixel whose neighbours are not all alike), or drawn in
// both, or in neither, in colours more than one step apart.
int sceneDifferences(const Shot& host, const Shot& glut) {
    auto edge = [&](int x, int y) {
        const int drawn = glut.count(x - 1, y - 1, x + 2, y + 2, isDrawn);
        return drawn > 0 && drawn < 9;
    };
    int n = 0;
    for (int y = 1; y < kHeight - 1; ++y)
        for (int x = 1; x < kWidth - 1; ++x) {
            const Rgb h = host.at(x, y), g = glut.at(x, y);
            if (isDrawn(h) != isDrawn(g))
                n += edge(x, y) ? 0 : 1;
            else
                n += near(h, g, 1) ? 0 : 1;
        }
    return n;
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

// Extended mode's text is UTF-8 from the keyboard to the pixels and the log:
// xdotool types the characters, the newest row shows ink in the cells of
// "Жук" (blank without the glyphs), and the log holds the line as typed.
TEST_P(Hosts, TextBeyondAsciiIsTypedDrawnAndLogged) {
    startHost();
    type("console.log = 1");
    key("Return");
    // xdotool types a character no key has by mapping a spare key to it for
    // the moment: slowly, so that each program reads the mapping it was meant to.
    xdo("type --delay 150 " + quote("echo caf\u00e9 \u0416\u0443\u043a"));
    key("Return");
    // The newest row's baseline stands at 426; its cells are 7 pixels wide,
    // from x 5: "café " takes five, "Жук" the next three.
    waitFor("ink in the cells of the Cyrillic word", [](const Shot& s) {
        return s.count(40, 415, 62, 429, isText) > 10;
    });
    // A double click on it selects the word by its cells, whole characters.
    xdo("mousemove --window " + window + " 50 420 click --repeat 2 --delay 60 1");
    key("ctrl+shift+c");
    waitFor("the Cyrillic word on the clipboard", [](const Shot&) {
        std::system("timeout 10 xclip -selection clipboard -o > clip.txt 2>&1");
        return readFile("clip.txt") == "\u0416\u0443\u043a";
    });
    key("Escape");
    ASSERT_EQ(exitStatus(), 0);
    const std::string log = readFile("vorlik.log");
    EXPECT_NE(log.find("] echo caf\u00e9 \u0416\u0443\u043a\ncaf\u00e9 \u0416\u0443\u043a\n"),
              std::string::npos)
        << log;
}

// The demo's typed command: while the line names it, its signature shows in
// the functions' green in the row over the prompt (the newest row's place,
// baseline 426), and goes with the line.
TEST_P(Hosts, TheSignatureRowShowsWhileTheLineNamesATypedCommand) {
    startHost();
    const auto green = [](Rgb c) { return near(c, {64, 255, 64}, 12); };
    type("spawn ");
    waitFor("the signature in green over the prompt", [&](const Shot& s) {
        return s.count(5, 415, 300, 429, green) > 100;
    });
    key("ctrl+u");
    waitFor("no signature once the line is gone", [&](const Shot& s) {
        return s.count(5, 415, 300, 429, green) == 0;
    });
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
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

// With the console closed the scene is the GLUT demo's: the same triangle,
// projection, colours and clear colour. A GL host's is the same pixel for
// pixel; SDL_Renderer rasterises edges its own way, so there the two may
// differ only on the GLUT triangle's edge pixels, and elsewhere by a step of rounding.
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
    const Shot host = shot();
    if (GetParam().glScene) {
        EXPECT_TRUE(host.sameRows(glut, 0, kHeight));
    } else {
        EXPECT_EQ(sceneDifferences(host, glut), 0);
    }
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
#endif
}

// Left-button drags of more than a pixel per motion event scroll the text,
// right-button drags do not (the pointer moves in window coordinates, which
// are the framebuffer's pixels here).
TEST_P(Hosts, OnlyLeftButtonDragsScroll) {
    startHost();
    // A second "help": more text than the band holds, so that there is older
    // text to scroll to (the extended hosts scroll no further than the oldest line).
    const Shot start = shot();
    type("help");
    key("Return");
    const Shot before = waitFor("the help text again", [&](const Shot& s) {
        return !s.sameRows(start, 5, 420) && commandLineInk(s) <= 10;
    });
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

// The key left of 1 toggles with or without Shift and is never typed: not on
// the line, not in the history file. The host's own key callback, chained
// behind the console's, still gets Escape, which the console leaves.
TEST_P(Hosts, TheToggleKeyIsNeverTypedAndTheHostGetsWhatIsLeft) {
    startHost();
    key("grave grave shift+grave shift+grave");
    type("triangle.size = 6");
    key("Return grave");
    type("q");                    // closed: the console leaves it
    key("grave Up End BackSpace"); // open again; Up recalls the command, untouched
    type("7");
    key("Return Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_TRUE(saved(record(2, "triangle.size", "7.000000"))) << readFile("cvar.ini");
    EXPECT_EQ(readFile("console_history.txt"), "triangle.size = 6\ntriangle.size = 7\n");
}

// Ctrl-Shift-C and Ctrl-Insert put the command line on the CLIPBOARD
// selection, where another program (xclip) reads it.
TEST_P(Hosts, CtrlShiftCAndCtrlInsertCopyTheLine) {
    startHost();
    auto clipboard = []() {
        // xclip asks the host's window, which answers from its event loop;
        // until the copy has arrived nobody owns the selection, xclip fails
        // and the wait asks again.
        const std::string cmd = "timeout 10 xclip -selection clipboard -o > clip.txt 2>&1";
        return std::system(cmd.c_str()) == 0 ? readFile("clip.txt") : std::string();
    };
    type("triangle.size = 5");
    key("ctrl+shift+c");
    waitFor("the copied line", [&](const Shot&) { return clipboard() == "triangle.size = 5"; });
    key("ctrl+u");
    type("console.blend = 0.5");
    key("ctrl+Insert");
    waitFor("the second copy", [&](const Shot&) { return clipboard() == "console.blend = 0.5"; });
    key("Return Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_TRUE(saved(record(2, "console.blend", "0.500000"))) << readFile("cvar.ini");
}

// Text selected in the scrollback goes to the CLIPBOARD selection too: a
// double click takes the word under it, a Shift-drag what it passes over.
// The newest line's baseline is one row (17 pixels) over the prompt's, which
// stands 7 pixels over the band's lower edge (450 of the window's 600).
TEST_P(Hosts, SelectedTextIsCopied) {
    startHost();
    auto clipboard = []() {
        // Until the copy has arrived nobody owns the selection: xclip fails
        // and the wait asks again.
        const std::string cmd = "timeout 10 xclip -selection clipboard -o > clip.txt 2>&1";
        return std::system(cmd.c_str()) == 0 ? readFile("clip.txt") : std::string();
    };
    type("echo selected words");
    key("Return");
    waitFor("the echoed words", [](const Shot& s) {
        return s.count(0, 420, 200, 430, isText) > 10;
    });
    const std::string at = "mousemove --window " + window + " ";
    xdo(at + "80 420 click --repeat 2 --delay 60 1"); // "words", the second word
    key("ctrl+shift+c");
    waitFor("the double-clicked word", [&](const Shot&) { return clipboard() == "words"; });
    // GLFW takes Shift from the key events it has seen: give it time to see it.
    xdo(at + "2 420 keydown shift sleep 0.2 mousedown 1 sleep 0.1 " + at + "300 421 " + at +
        "400 420 mouseup 1 keyup shift");
    key("ctrl+Insert");
    waitFor("the dragged-over line", [&](const Shot&) {
        return clipboard() == "selected words";
    });
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
}

// A string variable, set with quotes at the prompt, is saved with the others.
TEST_P(Hosts, PlayerNameTakesAQuotedText) {
    startHost();
    type("player.name = \"The Big One\"");
    key("Return Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_TRUE(saved(record(4, "player.name", "The\\20Big\\20One"))) << readFile("cvar.ini");
}

// The text size follows the display: "cvar.ini" holds the size at scale 1,
// so a file saved at 96 dpi draws 24-pixel text at 192 dpi (the band's text
// reaches past x = 700, where 12-pixel lines never come), and one saved at
// 192 dpi draws 12-pixel text at 96. GLFW's content scale follows Xft.dpi,
// and so does the X11 backend's.
TEST_P(Hosts, SavedFontSizeIsTheSizeAtScaleOne) {
    const std::string name = GetParam().name;
    if (name != "glfw" && name != "x11")
        GTEST_SKIP() << "SDL2 reads no content scale on X11";
    struct Run {
        const char* resources; // the server's, while the host connects
        bool large;            // 24-pixel text
    };
    const Run orders[2][2] = {{{"Xft.dpi:\t96\n", false}, {"Xft.dpi:\t192\n", true}},
                              {{"Xft.dpi:\t192\n", true}, {"Xft.dpi:\t96\n", false}}};
    for (const auto& order : orders) {
        std::remove("cvar.ini");
        for (const Run& run : order) {
            SCOPED_TRACE(run.resources);
            {
                ServerResources dpi(display, run.resources);
                ASSERT_TRUE(dpi.ok());
                startProgram(GetParam().path, GetParam().title);
            }
            const Shot s = waitFor("the band fully slid in",
                                   [](const Shot& s) { return isBand(s.at(790, 445)); });
            const int farText = s.count(700, 2, 800, kBandBottom - 20, isText);
            if (run.large)
                EXPECT_GT(farText, 100);
            else
                EXPECT_EQ(farText, 0);
            key("Escape");
            ASSERT_EQ(exitStatus(), 0);
            EXPECT_TRUE(saved(record(1, "console.font_size", "12"))) << readFile("cvar.ini");
        }
    }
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

// ---- the SDL_Renderer host ------------------------------------------------

// Its console is a layer of the software renderer's, blended over a scene
// SDL_Renderer draws in software, with no GL at all.
class SdlRendererHost : public XProgramTest {
protected:
    void SetUp() override {
#ifndef VORLIK_SDLRENDERER_DEMO_PATH
        GTEST_SKIP() << "vorlik-sdlrenderer-demo was not built: SDL2 was not found";
#else
        XProgramTest::SetUp();
        startProgram(VORLIK_SDLRENDERER_DEMO_PATH, "Vorlik SDL_Renderer Demo");
#endif
    }

    // Like waitFor, for a window of any size.
    Shot waitForShot(const char* what, const std::function<bool(const Shot&)>& ready) {
        for (int i = 0; i < 300; ++i) {
            const Shot s = shot();
            if (s.w > 0 && ready(s))
                return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "timed out waiting for " << what;
        return Shot();
    }
};

// The console's colours, as opaque glyph texels show them: ordinary lines,
// the prompt and command line, function lines and error lines.
bool isInk(Rgb c) {
    for (Rgb ink : {Rgb{255, 255, 64}, Rgb{255, 255, 255}, Rgb{64, 255, 64}, Rgb{255, 128, 64}})
        if (near(c, ink, 1))
            return true;
    return false;
}

// The band's colour (0.8, 0.2, 0.3) at alpha 0.75 over a scene pixel, as
// straight-alpha blending gives it on 8 bits.
Rgb bandOver(Rgb scene) {
    auto blend = [](int band, int under) { return (band * 191 + under * 64 + 127) / 255; };
    return {blend(204, scene.r), blend(51, scene.g), blend(77, scene.b)};
}

// The rightmost column of text on the band, or -1.
int textRight(const Shot& s, int bandBottom, int top = 0) {
    for (int x = s.w - 1; x >= 0; --x)
        if (s.count(x, top, x + 1, bandBottom, isInk) > 0)
            return x;
    return -1;
}

// Over the band every pixel is a glyph's, opaque, or the band's colour blended
// over the scene beneath (the triangle where it reaches under the band, black
// elsewhere); around the band (its quad leaves the window's first row and its
// left and right columns, as the GL renderers' does) the scene shows untouched.
// Closed, the layer is transparent: the scene alone, with no trace of the band.
TEST_F(SdlRendererHost, BandIsALayerBlendedOverTheScene) {
    waitForOpenBand();
    const Shot open = shot();
    closedConsoleCoverage();
    const Shot scene = shot();

    int blended = 0, overTriangle = 0, wrong = 0;
    for (int y = 1; y < kBandBottom; ++y)
        for (int x = 1; x < kWidth - 1; ++x) {
            const Rgb c = open.at(x, y), under = scene.at(x, y);
            if (near(c, bandOver(under), 2)) {
                ++blended;
                overTriangle += isDrawn(under) ? 1 : 0;
            } else if (!isInk(c)) {
                ++wrong;
            }
        }
    EXPECT_EQ(wrong, 0) << "pixels of the band neither a glyph nor the band over the scene";
    EXPECT_GT(blended, kWidth * kBandBottom * 3 / 4);
    EXPECT_GT(overTriangle, 30000) << "the triangle does not show through the band";
    EXPECT_TRUE(open.sameRows(scene, 0, 1));
    EXPECT_TRUE(open.sameRows(scene, kBandBottom, kHeight)) << "the layer covers the scene";
    for (int x : {0, kWidth - 1})
        EXPECT_EQ(open.count(x, 0, x + 1, kHeight, [](Rgb c) { return !isBlack(c); }), 0);

    // The scene alone: the triangle (x 221 to 579, y 121 to 479) on the clear colour.
    EXPECT_EQ(scene.count(0, 0, kWidth, 115, [](Rgb c) { return !isBlack(c); }), 0);
    EXPECT_EQ(scene.count(0, 0, 215, kHeight, [](Rgb c) { return !isBlack(c); }), 0);
    EXPECT_EQ(scene.count(585, 0, kWidth, kHeight, [](Rgb c) { return !isBlack(c); }), 0);
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
}

// The host and SDL make no GL context: no GL vendor library (Mesa's GLX or
// EGL) is loaded, however many frames have gone to the screen. The library
// links GL's dispatch libraries, which load a vendor's only for a context.
TEST_F(SdlRendererHost, DrawsWithoutOpenGL) {
    waitForOpenBand();
    const std::string maps = readFile("/proc/" + std::to_string(program) + "/maps");
    ASSERT_FALSE(maps.empty());
    EXPECT_EQ(maps.find("libGLX_"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libEGL_"), std::string::npos) << maps;
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
}

// A larger window gets a layer of its size, not the old one stretched: the
// band covers three quarters of the new height, reaches the new right edge,
// its text keeps its pixel size (the longest of the lines shown before ends
// where it did), and
// the scene is centred below it. The console still takes commands, and
// Escape saves them.
TEST_F(SdlRendererHost, ResizedWindowGetsALayerOfItsSize) {
    waitForOpenBand();
    const int right = textRight(shot(), kBandBottom);
    ASSERT_GT(right, 300);

    // As large as the screen leaves room for at the window's place (300, 50).
    const int w = 960, h = 720, bandBottom = h * 3 / 4;
    xdo("windowsize " + window + " " + std::to_string(w) + " " + std::to_string(h));
    const Shot s = waitForShot("the band over the resized window", [&](const Shot& s) {
        return s.w == w && s.h == h && isBand(s.at(w - 5, bandBottom - 3)) &&
               isBlack(s.at(w - 5, bandBottom + 2));
    });
    ASSERT_EQ(s.w, w);
    // The lines shown before sit the same height above the band's bottom.
    EXPECT_NEAR(textRight(s, bandBottom, bandBottom - kBandBottom), right, 1)
        << "the text was stretched";
    EXPECT_EQ(s.count(w - 200, 2, w - 2, bandBottom, [](Rgb c) { return !isBand(c); }), 0);
    // The triangle now spans x 266 to 694 and y 146 to 574.
    EXPECT_EQ(s.count(0, bandBottom + 2, 255, h, [](Rgb c) { return !isBlack(c); }), 0);
    EXPECT_EQ(s.count(705, bandBottom + 2, w, h, [](Rgb c) { return !isBlack(c); }), 0);
    EXPECT_EQ(s.count(0, 580, w, h, [](Rgb c) { return !isBlack(c); }), 0);
    EXPECT_GT(s.count(300, bandBottom + 2, 660, h, isDrawn), 5000) << "no triangle";

    type("console.blend = 0.5");
    key("Return");
    waitForShot("the band at 0.5", [&](const Shot& s) {
        return s.w == w && near(s.at(w - 5, 300), {102, 25, 38}, 4);
    });
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_NE(readFile("cvar.ini").find(record(2, "console.blend", "0.500000")), std::string::npos)
        << readFile("cvar.ini");
}

// ---- the raw X11 host ------------------------------------------------------

// The X11 backend serves the CLIPBOARD selection itself: a request that
// names a window which does not exist is answered without ending the host
// (Xlib's default handler would end it on the error), and the console goes on.
class X11Host : public XProgramTest {};

TEST_F(X11Host, SurvivesAClipboardRequestForNoWindow) {
#ifndef VORLIK_X11_DEMO_PATH
    GTEST_SKIP() << "vorlik-x11-demo was not built: Xlib, EGL or OpenGL ES 3 was not found";
#else
    startProgram(VORLIK_X11_DEMO_PATH, "Vorlik X11 Demo");
    waitForOpenBand();
    type("triangle.size = 5");
    key("ctrl+shift+c");
    ASSERT_TRUE(requestClipboardForNoWindow(display, std::stoul(window)));
    key("Return Escape");
    ASSERT_EQ(exitStatus(), 0) << readFile("demo.err");
    EXPECT_NE(readFile("cvar.ini").find(record(2, "triangle.size", "5.000000")), std::string::npos)
        << readFile("cvar.ini");
#endif
}

INSTANTIATE_TEST_SUITE_P(, Hosts, ::testing::ValuesIn(kHosts),
                         [](const ::testing::TestParamInfo<Host>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
