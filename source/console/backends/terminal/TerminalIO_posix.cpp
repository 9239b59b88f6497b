// The terminal on POSIX: termios raw mode, poll(2) for input, TIOCGWINSZ for
// the width. Signals: SIGINT, SIGTERM and SIGHUP ask the loop to stop, and a
// second one ends the process at once with the terminal given back; SIGQUIT
// gives the terminal back and ends the process as it would; SIGTSTP gives
// the terminal back, stops, and takes raw mode again on SIGCONT; SIGWINCH
// marks a new width. Every handler uses only async-signal-safe calls.
#include "backends/terminal/TerminalIO.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vorlik {
namespace terminal {

namespace {

struct termios gSaved;                    // the modes before raw mode
volatile std::sig_atomic_t gRaw = 0;      // raw mode is set
volatile std::sig_atomic_t gStop = 0;     // a stop was asked
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gResumed = 0;
volatile std::sig_atomic_t gPromptShown = 0;
bool gAtExit = false;
bool gStopSignals = false;
bool gTerminalSignals = false;
struct sigaction gOldInt, gOldTerm, gOldHup, gOldQuit, gOldTstp, gOldCont, gOldWinch;

const char kClearRow[] = "\r\x1b[K";
// Bracketed paste: asked for in raw mode, so a paste comes marked as one.
const char kPasteOn[] = "\x1b[?2004h";
const char kPasteOff[] = "\x1b[?2004l";

void writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Raw mode from the saved modes: no line editing, echo, signals from keys
// other than Ctrl-C, Ctrl-\ and Ctrl-Z, flow control or CR translation.
// Output processing stays, so "\n" still begins a new row. Bracketed paste is asked for.
void setRaw() {
    struct termios raw = gSaved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    writeAll(kPasteOn, sizeof kPasteOn - 1);
}

// Async-signal-safe: the prompt row cleared, the saved modes back.
void restore() {
    if (!gRaw)
        return;
    if (gPromptShown)
        writeAll(kClearRow, sizeof kClearRow - 1);
    gPromptShown = 0;
    writeAll(kPasteOff, sizeof kPasteOff - 1);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &gSaved);
    gRaw = 0;
}

void restoreAtExit() {
    restore();
}

void onStop(int sig) {
    if (!gStop) {
        gStop = 1;
        return;
    }
    // Asked twice: the loop is not listening. The terminal back, then the
    // signal's own end of the process.
    const int saved = errno;
    restore();
    std::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = saved;
}

// Ctrl-\ keeps its meaning, an end with a core file, with the terminal given back first.
void onQuit(int sig) {
    const int saved = errno;
    restore();
    std::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = saved;
}

void onTstp(int) {
    const int saved = errno;
    const bool wasRaw = gRaw;
    restore();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP); // stops here; continues on SIGCONT
    struct sigaction sa {};
    sa.sa_handler = onTstp;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTSTP, &sa, nullptr);
    if (wasRaw) {
        setRaw();
        gRaw = 1;
        gResumed = 1;
    }
    errno = saved;
}

void onCont(int) {
    // Stopped by SIGSTOP, the shell may have set its own modes meanwhile.
    const int saved = errno;
    if (gRaw)
        setRaw();
    gResumed = 1;
    errno = saved;
}

void onWinch(int) {
    gResized = 1;
}

void install(int sig, void (*handler)(int), struct sigaction* old) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, old);
}

// The stop signals, unless the process was started to ignore them (nohup,
// a job in the background of a script): then they stay ignored.
void installUnlessIgnored(int sig, void (*handler)(int), struct sigaction* old) {
    ::sigaction(sig, nullptr, old);
    if (old->sa_handler != SIG_IGN)
        install(sig, handler, nullptr);
}

} // namespace

bool enterRaw() {
    if (gRaw)
        return true;
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
        return false;
    const char* term = std::getenv("TERM");
    if (term && std::string(term) == "dumb")
        return false; // no cursor movement to redraw the prompt with
    if (::tcgetattr(STDIN_FILENO, &gSaved) != 0)
        return false;
    if (!gAtExit) {
        std::atexit(restoreAtExit); // "exit" ends the process from inside a key
        gAtExit = true;
    }
    setRaw();
    gRaw = 1;
    install(SIGTSTP, onTstp, &gOldTstp);
    install(SIGCONT, onCont, &gOldCont);
    install(SIGWINCH, onWinch, &gOldWinch);
    gTerminalSignals = true;
    return true;
}

void leaveRaw() {
    if (gTerminalSignals) {
        ::sigaction(SIGTSTP, &gOldTstp, nullptr);
        ::sigaction(SIGCONT, &gOldCont, nullptr);
        ::sigaction(SIGWINCH, &gOldWinch, nullptr);
        gTerminalSignals = false;
    }
    restore();
}

void installStopSignals() {
    if (gStopSignals)
        return;
    installUnlessIgnored(SIGINT, onStop, &gOldInt);
    installUnlessIgnored(SIGTERM, onStop, &gOldTerm);
    installUnlessIgnored(SIGHUP, onStop, &gOldHup); // the terminal went away: save and end
    installUnlessIgnored(SIGQUIT, onQuit, &gOldQuit);
    gStopSignals = true;
}

void removeStopSignals() {
    if (!gStopSignals)
        return;
    ::sigaction(SIGINT, &gOldInt, nullptr);
    ::sigaction(SIGTERM, &gOldTerm, nullptr);
    ::sigaction(SIGHUP, &gOldHup, nullptr);
    ::sigaction(SIGQUIT, &gOldQuit, nullptr);
    gStopSignals = false;
}

Input readInput(int timeoutMs, std::string* bytes) {
    struct pollfd p {};
    p.fd = STDIN_FILENO;
    p.events = POLLIN;
    const int ready = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (ready < 0)
        return errno == EINTR ? Input::Timeout : Input::End; // a signal: its flag is read next
    if (ready == 0)
        return Input::Timeout;
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return Input::Timeout;
    if (n <= 0)
        return Input::End;
    bytes->append(buffer, static_cast<std::size_t>(n));
    return Input::Bytes;
}

void writeOutput(const std::string& bytes) {
    writeAll(bytes.data(), bytes.size());
}

int columns() {
    struct winsize ws {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
        return ws.ws_col;
    return 80;
}

bool stopRequested() {
    return gStop;
}

bool takeResize() {
    const bool r = gResized;
    gResized = 0;
    return r;
}

bool takeResume() {
    const bool r = gResumed;
    gResumed = 0;
    return r;
}

void setPromptShown(bool shown) {
    gPromptShown = shown;
}

} // namespace terminal
} // namespace vorlik
