// The demo as a real program: started on a virtual X display (Xvfb) of the
// test's own, in a fresh working directory, driven with xdotool, and judged by
// its standard output, its exit status, "cvar.ini" and screenshots.
//
// Keys and mouse events reach the demo in the order they were sent, so a
// sequence ending in Escape needs no pauses. Screenshots wait by polling for a
// state the frame must show; a check that something did NOT change first sends
// a harmless marker key and waits for its mark, so the earlier input has been
// handled by then.
#include "TestSupport.h"
#include "XClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace vorlik::test;

namespace {

// What the demo writes to standard output: the four banner texts, nothing else.
const char* const kBanner = "Vorlik GLUT Example App version 0.500000\n"
                            "Written by the vorlik developers\n"
                            "New releases: see the vorlik project's home page\n\n"
                            "PRESS ESCAPE TO EXIT \n"
                            "(console variables are not saved if this is not done)...\n";

const int kWidth = 800, kHeight = 600;
const int kBandBottom = 450; // first window row (from the top) below the open band

// ---- screenshots ----------------------------------------------------------

struct Rgb {
    int r, g, b;
};

// A screenshot of the demo's window; (0, 0) is the top-left pixel, as X has it.
struct Shot {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;

    Rgb at(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    }
    // The rows [y0, y1) byte for byte.
    bool sameRows(const Shot& o, int y0, int y1) const {
        std::size_t row = static_cast<std::size_t>(w) * 3;
        return w == o.w &&
               std::equal(rgb.begin() + y0 * row, rgb.begin() + y1 * row, o.rgb.begin() + y0 * row);
    }
    int count(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += pred(at(x, y)) ? 1 : 0;
        return n;
    }
};

// Reads a binary PPM (P6) with a maximum of 255 or 65535.
bool readPpm(const std::string& bytes, Shot* shot) {
    std::size_t pos = 0;
    auto token = [&]() {
        while (pos < bytes.size() &&
               (std::isspace(static_cast<unsigned char>(bytes[pos])) || bytes[pos] == '#')) {
            if (bytes[pos] == '#')
                while (pos < bytes.size() && bytes[pos] != '\n')
                    ++pos;
            else
                ++pos;
        }
        std::size_t start = pos;
        while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos])))
            ++pos;
        return bytes.substr(start, pos - start);
    };
    if (token() != "P6")
        return false;
    int w = std::atoi(token().c_str()), h = std::atoi(token().c_str());
    int max = std::atoi(token().c_str());
    ++pos; // the single white-space byte before the samples
    const std::size_t sampleBytes = max > 255 ? 2 : 1;
    const std::size_t n = static_cast<std::size_t>(w) * h * 3;
    if (w <= 0 || h <= 0 || (max != 255 && max != 65535) || bytes.size() < pos + n * sampleBytes)
        return false;
    shot->w = w;
    shot->h = h;
    shot->rgb.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        shot->rgb[i] = static_cast<unsigned char>(bytes[pos + i * sampleBytes]); // high byte
    return true;
}

bool near(Rgb c, Rgb want, int tolerance) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

// The band's colour (0.8, 0.2, 0.3) at "console.blend" 0.75 over the black clear colour.
const Rgb kBand{153, 38, 57};
bool isBand(Rgb c) {
    return near(c, kBand, 4);
}
bool isBlack(Rgb c) {
    return c.r < 8 && c.g < 8 && c.b < 8;
}
bool isDrawn(Rgb c) {
    return std::max({c.r, c.g, c.b}) > 24;
}
bool isWhite(Rgb c) {
    return c.r > 180 && c.g > 180 && c.b > 180;
} // the command colour

// The scrollback rows above the prompt (the prompt row also holds the blinking cursor).
const int kTextTop = 5, kTextBottom = 420;

// White text on the command line past "] h", where the cursor of an empty line never is.
int commandLineInk(const Shot& s) {
    return s.count(28, 428, 48, kBandBottom, isWhite);
}

// ---- processes ------------------------------------------------------------

using Clock = std::chrono::steady_clock;

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string capture(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    return out;
}

// Waits for the child to end, up to `seconds`; true with its wait status then.
bool waitExit(pid_t pid, double seconds, int* status) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        pid_t r = ::waitpid(pid, status, WNOHANG);
        if (r == pid)
            return true;
        if (r < 0 || Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void stop(pid_t* pid) {
    if (*pid <= 0)
        return;
    ::kill(*pid, SIGKILL);
    int status;
    ::waitpid(*pid, &status, 0);
    *pid = -1;
}

// A copy of the environment with the given variables replaced or added.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const std::string& o : overrides)
            replaced |= entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings)
        p.push_back(&s[0]);
    p.push_back(nullptr);
    return p;
}

// ---- the fixture ----------------------------------------------------------

class Demo : public TempDirTest {
protected:
    static pid_t xvfb;
    static std::string display;

    pid_t demo = -1;
    std::string window; // the window id, in decimal as xdotool prints it

    static void TearDownTestSuite() {
        stop(&xvfb);
        display.clear();
    }

    void SetUp() override {
        TempDirTest::SetUp();
        if (xvfb <= 0)
            startXvfb();
    }

    void TearDown() override {
        stop(&demo);
        if (HasFailure())
            std::fprintf(stderr, "demo's standard error:\n%s\n", readFile("demo.err").c_str());
        TempDirTest::TearDown();
    }

    // Xvfb picks a free display itself and names it on the pipe once it is ready.
    static void startXvfb() {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd",   fd,          "-screen",
                                         "0",    "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv = pointers(args);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        xvfb = pid;
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
            char buf[16];
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start (is it installed?)";
        display = ":" + number.substr(0, number.find('\n'));
        ::setenv("DISPLAY", display.c_str(), 1); // for xdotool and import
    }

    // Starts the demo in the working directory and waits until its console is
    // fully slid in, with the keyboard focus on its window.
    void startDemo(const std::vector<std::string>& options = {}) {
        std::vector<std::string> args = {VORLIK_DEMO_PATH};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<std::string> overrides = {"DISPLAY=" + display,
                                              std::string("LSAN_OPTIONS=suppressions=") +
                                                  VORLIK_LSAN_SUPP + ":print_suppressions=0"};
#ifdef VORLIK_DEMO_PRELOAD
        // The sanitizer build: keep the GL driver loaded until the leak check
        // (see tests/demo/CMakeLists.txt); it is then preloaded ahead of the
        // ASan runtime, which ASan must be told to accept.
        const char* asan = std::getenv("ASAN_OPTIONS");
        overrides.push_back(std::string("LD_PRELOAD=") + VORLIK_DEMO_PRELOAD);
        overrides.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                            ":verify_asan_link_order=0");
#endif
        std::vector<std::string> env = environmentWith(overrides);
        std::vector<char*> argv = pointers(args), envp = pointers(env);
        int out = ::open("demo.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open("demo.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(out, 0);
        ASSERT_GE(err, 0);
        demo = ::fork();
        ASSERT_GE(demo, 0);
        if (demo == 0) {
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out);
        ::close(err);

        std::string found =
            capture("timeout 60 xdotool search --sync --onlyvisible --name '^Vorlik Demo$'");
        window = found.substr(0, found.find('\n'));
        ASSERT_FALSE(window.empty()) << "no window \"Vorlik Demo\" appeared";
        // Without a window manager the focus is set directly.
        xdo("windowfocus " + window);
        waitFor("the band fully slid in", [](const Shot& s) { return isBand(s.at(750, 445)); });
    }

    // Runs xdotool with the given arguments (several commands may be chained).
    void xdo(const std::string& args) {
        ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << "xdotool " << args;
    }
    void type(const std::string& text) {
        xdo("type --delay 10 " + quote(text));
    }
    void key(const std::string& names) {
        xdo("key --delay 10 " + names);
    }

    // A left- or right-button drag downward through the window, `step` pixels per motion event.
    void drag(int button, int step, int steps) {
        std::string cmd =
            "mousemove --window " + window + " 400 100 mousedown " + std::to_string(button);
        for (int i = 1; i <= steps; ++i)
            cmd += " mousemove --window " + window + " 400 " + std::to_string(100 + i * step);
        xdo(cmd + " mouseup " + std::to_string(button));
    }

    Shot shot() {
        Shot s;
        std::string cmd = "import -window " + window + " -depth 8 ppm:shot.ppm 2>/dev/null";
        if (std::system(cmd.c_str()) == 0)
            readPpm(readFile("shot.ppm"), &s);
        return s;
    }

    // Screenshots until the window shows what `ready` looks for (30 s at most).
    Shot waitFor(const char* what, const std::function<bool(const Shot&)>& ready) {
        const auto end = Clock::now() + std::chrono::seconds(30);
        Shot s;
        do {
            s = shot();
            if (s.w == kWidth && s.h == kHeight && ready(s))
                return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (Clock::now() < end);
        ADD_FAILURE() << "timed out waiting for " << what;
        return s;
    }

    // Waits for the demo to end and returns its exit status (-1: killed or hung).
    int exitStatus() {
        int status = 0;
        if (!waitExit(demo, 30, &status)) {
            ADD_FAILURE() << "the demo did not end";
            stop(&demo);
            return -1;
        }
        demo = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The console closed: the scene alone, with the window pixels the triangle covers.
    int closedConsoleCoverage() {
        key("grave");
        Shot s = waitFor("the band gone", [](const Shot& s) { return isBlack(s.at(750, 100)); });
        return s.count(0, 0, kWidth, kHeight, isDrawn);
    }
};

pid_t Demo::xvfb = -1;
std::string Demo::display;

std::string records(const std::string& blend, const std::string& size) {
    return "2 console.overlay 0.750000\n2 console.blend " + blend +
           "\n1 console.max_lines 200\n2 triangle.size " + size + "\n";
}

// ---- the tests ------------------------------------------------------------

// Start-up: the banner alone on standard output, the band over the top three
// quarters of the window; Escape saves every variable in registry order
// ("console." shares the branch of "console.overlay", made first) and exits 0.
TEST_F(Demo, StartsOpenWithBannerAndBandAndSavesOnEscape) {
    startDemo();
    Shot s = shot();
    ASSERT_EQ(s.w, kWidth);
    // Right of the text and the triangle nothing else is drawn.
    EXPECT_EQ(s.count(700, 2, 796, kBandBottom - 2, [](Rgb c) { return !isBand(c); }), 0);
    EXPECT_EQ(s.count(700, kBandBottom + 2, 796, kHeight - 2, [](Rgb c) { return !isBlack(c); }),
              0);
    EXPECT_EQ(readFile("demo.out"), kBanner);

    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), records("0.750000", "1.000000"));
    EXPECT_EQ(readFile("demo.out"), kBanner);
}

// "triangle.size = 2" typed at the prompt is saved, loaded by the next start
// (the triangle grows), and saved again unchanged.
TEST_F(Demo, TypedSizeIsSavedAndLoadedOnTheNextStart) {
    startDemo();
    const int sizeOne = closedConsoleCoverage();
    key("grave"); // opens the console and types the backquote
    key("BackSpace");
    type("triangle.size = 2");
    key("Return Escape");
    ASSERT_EQ(exitStatus(), 0);
    const std::string saved = readFile("cvar.ini");
    EXPECT_EQ(saved, records("0.750000", "2.000000"));

    startDemo();
    EXPECT_EQ(readFile("demo.out"), kBanner);
    const int sizeTwo = closedConsoleCoverage();
    EXPECT_GT(sizeTwo, sizeOne * 2) << "size 1: " << sizeOne << " pixels, size 2: " << sizeTwo;
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), saved);
}

// GLUT ends the process when the window is closed: the console is never
// deleted, so nothing is saved.
TEST_F(Demo, ClosingTheWindowWritesNoCvarIni) {
    startDemo();
    type("triangle.size = 3");
    key("Return");
    ASSERT_TRUE(requestWindowClose(display, std::stoul(window)));
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_FALSE(std::ifstream("cvar.ini").good());
}

// With the console closed, typed keys are dropped (the Backspace would remove
// the backquote the closing key left if it were not), yet Escape still saves.
TEST_F(Demo, EscapeWithTheConsoleClosedStillSaves) {
    startDemo();
    closedConsoleCoverage();
    key("BackSpace");
    type("triangle.size = 3");
    key("Return Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), records("0.750000", "1.000000"));
}

// Tab completes to the common prefix ("con" -> "console.") and to a whole name,
// Backspace removes the last character, Up walks back through the commands.
// The tilde is typed like any character, it does not close the console.
TEST_F(Demo, TabBackspaceAndHistoryEditTheCommandLine) {
    startDemo();
    type("~");
    key("BackSpace");
    type("con");
    key("Tab");
    type("blend = 0.5");
    key("Return");
    type("tri");
    key("Tab");
    type(" = 55");
    key("BackSpace Return");
    type("triangle.size = 9");
    key("Return Up Up Return Escape");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), records("0.500000", "5.000000"));
}

// The first Up brings back "help"; left-button drags of more than a pixel per
// motion event scroll the text, right-button drags and one-pixel steps do not.
TEST_F(Demo, UpRecallsHelpAndOnlyLeftButtonDragsScroll) {
    startDemo();
    const Shot before = shot();
    EXPECT_EQ(commandLineInk(before), 0);

    drag(3, 20, 6);
    key("Up"); // the marker: "help" on the command line
    const Shot recalled =
        waitFor("\"help\" recalled", [](const Shot& s) { return commandLineInk(s) > 10; });
    EXPECT_TRUE(recalled.sameRows(before, kTextTop, kTextBottom)) << "a right-button drag scrolled";

    drag(1, 1, 30);
    key("Down"); // the marker: the empty command line again
    const Shot back =
        waitFor("the command line emptied", [](const Shot& s) { return commandLineInk(s) == 0; });
    EXPECT_TRUE(back.sameRows(before, kTextTop, kTextBottom)) << "one-pixel steps scrolled";

    drag(1, 20, 6);
    waitFor("the text scrolled",
            [&](const Shot& s) { return !s.sameRows(before, kTextTop, kTextBottom); });

    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
}

// ---- editing keys, the clipboard, paging, the history of earlier runs ----

// Each edit ends in an assignment whose value "cvar.ini" then holds: Home,
// Left and Delete, Ctrl-W in the first run; Ctrl-U, Ctrl-K and Ctrl-Y in the second.
TEST_F(Demo, EditingKeysEndInAssignmentsThatAreSaved) {
    startDemo();
    type(" = 0.25"); // a small triangle: a large one would hide the band's colour
    key("Home");
    type("triangle.size");
    key("Return");
    type("console.max_lines = 1500");
    key("Left Left Delete Return");         // "1500" less its first 0
    type("console.overlay = 0.8 and more"); // the blend stays: the next start looks for its colour
    key("ctrl+w ctrl+w Return");
    key("Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), "2 console.overlay 0.800000\n2 console.blend 0.750000\n"
                                    "1 console.max_lines 150\n2 triangle.size 0.250000\n");

    startDemo();
    type("nonsense");
    key("ctrl+u");
    type("triangle.size = 0.5 trailing");
    key("Left Left Left Left Left Left Left Left Left ctrl+k Return");
    type("0.125");
    key("ctrl+u");
    type("console.blend = ");
    key("ctrl+y Return");
    type("console.max_lines = 120");
    key("ctrl+a ctrl+k ctrl+y Return"); // killed whole and yanked back
    key("Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), "2 console.overlay 0.800000\n2 console.blend 0.125000\n"
                                    "1 console.max_lines 120\n2 triangle.size 0.500000\n");
}

// Word moves with Ctrl and Alt, GLUT's modifiers, each ending in a saved assignment.
TEST_F(Demo, WordMovesEndInAssignmentsThatAreSaved) {
    startDemo();
    type("triangle.size 0.75");
    key("ctrl+Left ctrl+Left"); // before "0"
    type("= ");
    key("Return");
    type("console.blend 0.25");
    key("alt+b alt+b");
    type("= ");
    key("Return");
    type("x console.max_lines = 33");
    key("Home alt+f BackSpace Return"); // the "x" gone
    type("console.overlay = 0.7");
    key("Home");
    type("junk ");
    key("Home ctrl+Right Right ctrl+w Return"); // "junk " gone
    key("Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), "2 console.overlay 0.700000\n2 console.blend 0.250000\n"
                                    "1 console.max_lines 33\n2 triangle.size 0.750000\n");
}

// Text that xclip puts on the CLIPBOARD: Ctrl-V pastes two lines, which both
// run; Shift-Insert pastes a line without a break, which Enter then runs.
TEST_F(Demo, CtrlVAndShiftInsertPasteTheClipboard) {
    startDemo();
    writeFile("two-lines", "triangle.size = 6\nconsole.max_lines = 90\n");
    // xclip stays behind to serve the selection, holding none of the test's output.
    ASSERT_EQ(std::system("xclip -selection clipboard -i two-lines </dev/null >/dev/null 2>&1"), 0);
    key("ctrl+v");
    writeFile("one-line", "console.blend = 0.375");
    ASSERT_EQ(std::system("xclip -selection clipboard -i one-line </dev/null >/dev/null 2>&1"), 0);
    key("shift+Insert Return Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("cvar.ini"), "2 console.overlay 0.750000\n2 console.blend 0.375000\n"
                                    "1 console.max_lines 90\n2 triangle.size 6.000000\n");
}

// Page Up and the wheel bring older text into the band; Ctrl-End brings the
// newest back, row for row as it was.
TEST_F(Demo, PageUpAndTheWheelScrollCtrlEndComesBack) {
    startDemo();
    // Thirty lines that differ, so that a scroll of three rows shows too.
    for (int i = 1; i <= 30; ++i) {
        type("add " + std::to_string(i * 111));
        key("Return");
    }
    type("help"); // the marker: on the line once all before it has run
    waitFor("the marker typed", [](const Shot& s) { return commandLineInk(s) > 10; });
    key("ctrl+u");
    const Shot newest =
        waitFor("the marker killed", [](const Shot& s) { return commandLineInk(s) == 0; });
    key("Prior");
    Shot paged = waitFor("Page Up scrolled the text",
                         [&](const Shot& s) { return !s.sameRows(newest, kTextTop, kTextBottom); });
    EXPECT_GT(paged.count(0, kTextTop, kWidth, kTextBottom, isDrawn), 0);
    key("ctrl+End");
    waitFor("Ctrl-End brought the newest lines back",
            [&](const Shot& s) { return s.sameRows(newest, kTextTop, kTextBottom); });
    xdo("mousemove --window " + window + " 400 200 click 4");
    waitFor("the wheel scrolled the text",
            [&](const Shot& s) { return !s.sameRows(newest, kTextTop, kTextBottom); });
    xdo("click 5");
    waitFor("the wheel came back",
            [&](const Shot& s) { return s.sameRows(newest, kTextTop, kTextBottom); });
    xdo("click 4 click 4");
    waitFor("the wheel scrolled the text again",
            [&](const Shot& s) { return !s.sameRows(newest, kTextTop, kTextBottom); });
    key("ctrl+End");
    waitFor("Ctrl-End brought the newest lines back",
            [&](const Shot& s) { return s.sameRows(newest, kTextTop, kTextBottom); });
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
}

// With --extended, Ctrl-R and Up reach the commands typed in the previous run.
TEST_F(Demo, CtrlRAndUpFindThePreviousRunsCommands) {
    startDemo({"--extended"});
    for (const char* line : {"triangle.size = 7", "console.max_lines = 77", "triangle.size = 1",
                             "console.max_lines = 200"}) {
        type(line);
        key("Return");
    }
    key("Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("console_history.txt"),
              "help\ntriangle.size = 7\nconsole.max_lines = 77\ntriangle.size = 1\n"
              "console.max_lines = 200\n");

    startDemo({"--extended"});
    key("ctrl+r");
    type("= 7");
    key("Return"); // runs "console.max_lines = 77", the newest holding "= 7"
    // Up: this run's two commands, then the last run's, newest first.
    key("Up Up Up Up Up Up Return"); // "triangle.size = 7"
    key("Escape");
    ASSERT_EQ(exitStatus(), 0);
    // Extended mode's own variables stand after "console.overlay".
    EXPECT_EQ(readFile("cvar.ini"), "2 console.overlay 0.750000\n1 console.log 0\n"
                                    "1 console.font_size 12\n2 console.blend 0.750000\n"
                                    "1 console.max_lines 77\n2 triangle.size 7.000000\n");
}

} // namespace
