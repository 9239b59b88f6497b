// A host program as a real program: started on a virtual X display (Xvfb) of
// the test executable's own, in a fresh working directory, driven with xdotool,
// and judged by its standard output, its exit status, "cvar.ini" and screenshots.
//
// Keys and mouse events reach the program in the order they were sent, so a
// sequence ending in Escape needs no pauses. Screenshots wait by polling for a
// state the frame must show; a check that something did NOT change first sends
// a harmless marker key and waits for its mark, so the earlier input has been
// handled by then.
#pragma once

#include "TestSupport.h"
#include "XClient.h" // requestWindowClose

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vorlik {
namespace test {

struct Rgb {
    int r, g, b;
};

// A screenshot of a window; (0, 0) is the top-left pixel, as X has it.
struct Shot {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;

    Rgb at(int x, int y) const;
    bool sameRows(const Shot& o, int y0, int y1) const; // the rows [y0, y1) byte for byte
    int count(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pred) const;
};

bool readPpm(const std::string& bytes, Shot* shot); // a binary PPM (P6), maximum 255 or 65535

bool near(Rgb c, Rgb want, int tolerance);
bool isBand(Rgb c);  // the band's colour (0.8, 0.2, 0.3) at "console.blend" 0.75 over black
bool isBlack(Rgb c); // the clear colour
bool isDrawn(Rgb c); // anything but the clear colour
bool isWhite(Rgb c); // the command colour
bool isError(Rgb c); // the error colour; the band over the triangle comes near it

std::string quote(const std::string& s); // for the shell, in single quotes

// The fixture: one Xvfb for the test suite, one program per test.
class XProgramTest : public TempDirTest {
protected:
    static pid_t xvfb;
    static std::string display;

    pid_t program = -1;
    std::string window; // the window id, in decimal as xdotool prints it

    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override; // kills a program still running; shows its standard error on failure

    // Starts the program in the working directory, its standard output to
    // "demo.out" and its error to "demo.err", and waits for its window titled
    // exactly `title`, which then has the keyboard focus.
    void startProgram(const std::string& path, const std::string& title,
                      const std::vector<std::string>& args = {});

    void xdo(const std::string& args);          // runs xdotool (several commands may be chained)
    void type(const std::string& text);         // types the text
    void key(const std::string& names);         // presses the keys, X keysym names
    void drag(int button, int step, int steps); // downward, `step` pixels per motion event
    Shot shot();                                // of the window
    // Screenshots until the window shows what `ready` looks for (30 s at most).
    Shot waitFor(const char* what, const std::function<bool(const Shot&)>& ready);
    int exitStatus(); // waits for the program to end; its exit status (-1: killed or hung)

    // What every host shows: its console open over three quarters of the window.
    void waitForOpenBand(); // until the console has fully slid in
    int
    closedConsoleCoverage(); // the toggle key, then the scene alone: the pixels the triangle covers

private:
    static void startXvfb();
};

} // namespace test
} // namespace vorlik
