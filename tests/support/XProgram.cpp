/*
 * Runs a real program under a private Xvfb server, drives it with xdotool and judges it by
 * screenshots. One server serves a whole test suite, while each test starts its own program in its
 * own temporary directory. startProgram has to come first, because it records the process and the
 * window that input, screenshots and exitStatus rely on. Screenshots pass from the import tool
 * through a PPM file into a Shot, and waitFor polls them until a condition on the pixels holds.
 */
#include "XProgram.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vorlik {
namespace test {

// ---- screenshots ----------------------------------------------------------

Rgb Shot::at(int x, int y) const {
    // There is no range check here, unlike Pixels::at, and row 0 is the first row of the file, the
    // top of the picture.
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
    return Rgb{p[0], p[1], p[2]};
}

bool Shot::sameRows(const Shot& o, int y0, int y1) const {
    std::size_t row = static_cast<std::size_t>(w) * 3;
    // Equal widths make the row offsets agree in both shots. Heights are not compared, so both
    // shots must have at least y1 rows.
    return w == o.w &&
           std::equal(rgb.begin() + y0 * row, rgb.begin() + y1 * row, o.rgb.begin() + y0 * row);
}

int Shot::count(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += pred(at(x, y)) ? 1 : 0;
    return n;
}

// Parses a binary PPM with 8 or 16 bits per sample. On false *shot is left as it was, since it is
// written only after every check has passed.
bool readPpm(const std::string& bytes, Shot* shot) {
    std::size_t pos = 0;
    // Returns the next header word, skipping white space and comments that run from # to the line
    // end. It stops on the byte after the word and gives an empty string at the end of the input.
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
    // The declarators are evaluated left to right, so the width is read before the height, as the
    // format orders them.
    int w = std::atoi(token().c_str()), h = std::atoi(token().c_str());
    int max = std::atoi(token().c_str());
    ++pos; // the single white-space byte before the samples
    // A 16-bit sample is stored high byte first, so keeping the first byte of each pair scales it
    // to 8 bits: 0x9926 becomes 0x99, or 153.
    const std::size_t sampleBytes = max > 255 ? 2 : 1;
    const std::size_t n = static_cast<std::size_t>(w) * h * 3;
    // The size tests come before n is used, because a negative width or height would have turned
    // into a huge count.
    if (w <= 0 || h <= 0 || (max != 255 && max != 65535) || bytes.size() < pos + n * sampleBytes)
        return false;
    shot->w = w;
    shot->h = h;
    shot->rgb.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        shot->rgb[i] = static_cast<unsigned char>(bytes[pos + i * sampleBytes]); // high byte
    return true;
}

// The tolerance applies to each channel separately and is inclusive: isBand, with 4, takes red
// from 149 to 157.
bool near(Rgb c, Rgb want, int tolerance) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

bool isBand(Rgb c) {
    const Rgb kBand{153, 38, 57};
    return near(c, kBand, 4);
}
bool isBlack(Rgb c) {
    return c.r < 8 && c.g < 8 && c.b < 8;
}
// Stricter than the opposite of isBlack: a pixel whose brightest channel is between 8 and 24 is
// neither black nor drawn.
bool isDrawn(Rgb c) {
    return std::max({c.r, c.g, c.b}) > 24;
}
bool isWhite(Rgb c) {
    return c.r > 180 && c.g > 180 && c.b > 180;
}

bool isError(Rgb c) {
    return near(c, Rgb{255, 128, 64}, 24);
}

// ---- processes ------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

// Collects standard output only. The exit status is dropped, so a command that fails without
// output looks the same as one that printed nothing.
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
        // A negative result means there is no such child to wait for. The deadline is tested after
        // waitpid, so a child that ended during the last sleep is still reported.
        if (r < 0 || Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The guard matters: kill() with 0 signals the whole process group, and with -1 every process it
// may. Setting the pid to -1 after reaping makes a second call harmless.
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
        // Compares the name together with its equals sign: for "DISPLAY=:5" the first 8
        // characters, so a variable whose name merely starts with DISPLAY is kept.
        for (const std::string& o : overrides)
            replaced |= entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

// The pointers lead into the strings themselves, so the vector must outlive the result and stay
// unchanged. The closing null is what the exec calls need to find the end.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings)
        p.push_back(&s[0]);
    p.push_back(nullptr);
    return p;
}

} // namespace

// Makes one shell word. A single quote cannot be escaped inside single quotes, so the word is
// closed, an escaped quote added and the word reopened: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// ---- the fixture ----------------------------------------------------------

pid_t XProgramTest::xvfb = -1;
std::string XProgramTest::display;

// With the pid at -1, the next suite's first SetUp starts a server of its own.
void XProgramTest::TearDownTestSuite() {
    stop(&xvfb);
    display.clear();
}

void XProgramTest::SetUp() {
    TempDirTest::SetUp();
    if (xvfb <= 0)
        startXvfb();
}

void XProgramTest::TearDown() {
    // The program is stopped before its error output is read and its directory removed. The file
    // name is relative, so it must be read while the temporary directory is still the working
    // directory.
    stop(&program);
    if (HasFailure())
        std::fprintf(stderr, "the program's standard error:\n%s\n", readFile("demo.err").c_str());
    TempDirTest::TearDown();
}

// Xvfb picks a free display itself and names it on the pipe once it is ready.
void XProgramTest::startXvfb() {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The child inherits the write end under the same number, so the number can be passed as an
    // argument.
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd",   fd,          "-screen",
                                     "0",    "1280x1024x24", "-nolisten", "tcp"};
    // Built before the fork, so the child needs no allocation before exec.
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
    // The number may arrive in pieces, so reading goes on up to the newline, with up to 20 seconds
    // for each piece. The parent has closed its own write end, so read returns 0 if Xvfb exits
    // early.
    while (number.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
        char buf[16];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start (is it installed?)";
    // A reply of "99" and a newline gives the display ":99".
    display = ":" + number.substr(0, number.find('\n'));
    ::setenv("DISPLAY", display.c_str(), 1); // for xdotool and import
}

// Starts the program and returns once its window is visible. execve does not search PATH, and the
// working directory is the temporary one, so the path should be absolute.
void XProgramTest::startProgram(const std::string& path, const std::string& title,
                                const std::vector<std::string>& extraArgs) {
    std::vector<std::string> args = {path};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<std::string> overrides = {"DISPLAY=" + display,
                                          std::string("LSAN_OPTIONS=suppressions=") +
                                              VORLIK_LSAN_SUPP + ":print_suppressions=0"};
#ifdef VORLIK_DEMO_PRELOAD
    // The sanitizer build: keep the GL driver loaded until the leak check
    // (see tests/support/CMakeLists.txt); it is then preloaded ahead of the
    // ASan runtime, which ASan must be told to accept.
    const char* asan = std::getenv("ASAN_OPTIONS");
    overrides.push_back(std::string("LD_PRELOAD=") + VORLIK_DEMO_PRELOAD);
    // Options already set by the caller are kept, and the new one is appended after a colon.
    overrides.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                        ":verify_asan_link_order=0");
#endif
    std::vector<std::string> env = environmentWith(overrides);
    // Both arrays point into args and env, which have to live until the fork.
    std::vector<char*> argv = pointers(args), envp = pointers(env);
    int out = ::open("demo.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open("demo.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(out, 0);
    ASSERT_GE(err, 0);
    program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);

    // The search blocks until a window shows up, and timeout ends it after 60 seconds. The title
    // is used as a regular expression anchored at both ends, so special characters in it keep
    // their meaning.
    std::string found = capture("timeout 60 xdotool search --sync --onlyvisible --name " +
                                quote("^" + title + "$"));
    // Of several matches the first line is taken; no output leaves the id empty.
    window = found.substr(0, found.find('\n'));
    ASSERT_FALSE(window.empty()) << "no window \"" << title << "\" appeared";
    // Without a window manager the focus is set directly.
    xdo("windowfocus " + window);
}

// A failed ASSERT leaves only this function, so the calling helper carries on while the test is
// marked as failed.
void XProgramTest::xdo(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << "xdotool " << args;
}

void XProgramTest::type(const std::string& text) {
    xdo("type --delay 10 " + quote(text));
}

void XProgramTest::key(const std::string& names) {
    xdo("key --delay 10 " + names);
}

// Everything goes into one xdotool command, so the button stays down throughout. With step 10 and
// 3 steps the pointer goes from y 100 to 110, 120 and 130 at x 400.
void XProgramTest::drag(int button, int step, int steps) {
    std::string cmd =
        "mousemove --window " + window + " 400 100 mousedown " + std::to_string(button);
    for (int i = 1; i <= steps; ++i)
        cmd += " mousemove --window " + window + " 400 " + std::to_string(100 + i * step);
    xdo(cmd + " mouseup " + std::to_string(button));
}

// When the capture or the parse fails, the Shot comes back as constructed, with no failure
// recorded.
Shot XProgramTest::shot() {
    Shot s;
    std::string cmd = "import -window " + window + " -depth 8 ppm:shot.ppm 2>/dev/null";
    if (std::system(cmd.c_str()) == 0)
        readPpm(readFile("shot.ppm"), &s);
    return s;
}

Shot XProgramTest::waitFor(const char* what, const std::function<bool(const Shot&)>& ready) {
    const auto end = Clock::now() + std::chrono::seconds(30);
    Shot s;
    do {
        s = shot();
        // The size is checked first, so ready may look at any pixel within 800x600.
        if (s.w == kWidth && s.h == kHeight && ready(s))
            return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < end);
    // The failure is not fatal: the caller still gets the last shot taken.
    ADD_FAILURE() << "timed out waiting for " << what;
    return s;
}

int XProgramTest::exitStatus() {
    int status = 0;
    if (!waitExit(program, 30, &status)) {
        ADD_FAILURE() << "the program did not end";
        stop(&program);
        return -1;
    }
    // The child has been reaped, so its pid may be reused; clearing it keeps TearDown from killing
    // a stranger.
    program = -1;
    // A program ended by a signal gives -1, the same as one that ran past the 30 seconds.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void XProgramTest::waitForOpenBand() {
    waitFor("the band fully slid in", [](const Shot& s) { return isBand(s.at(750, 445)); });
}

// Presses grave, waits until (750, 100) is black, then counts the pixels still drawn anywhere in
// that same shot.
int XProgramTest::closedConsoleCoverage() {
    key("grave");
    Shot s = waitFor("the band gone", [](const Shot& s) { return isBlack(s.at(750, 100)); });
    return s.count(0, 0, kWidth, kHeight, isDrawn);
}

} // namespace test
} // namespace vorlik
