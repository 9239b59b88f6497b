// The terminal on POSIX: termios raw mode, poll(2) for input, TIOCGWINSZ for
// the width. Signals: SIGINT, SIGTERM and SIGHUP ask the loop to stop, and a
// second one ends the process at once with the terminal given back; SIGQUIT
// gives the terminal back and ends the process as it would; SIGTSTP gives
// the terminal back, stops, and takes raw mode again on SIGCONT; SIGWINCH
// marks a new width; SIGPIPE is caught and does nothing, so that a write to
// a closed output fails with EPIPE, which asks for the stop (a host's own
// sockets get EPIPE too, instead of the end of the process). Every handler
// uses only async-signal-safe calls. The flags are lock-free atomics: a
// signal may be handled on any thread, and the loop reads them on its own.
#include "backends/terminal/TerminalIO.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace vorlik {
namespace terminal {

namespace {

static_assert(ATOMIC_INT_LOCK_FREE == 2, "the signal handlers need lock-free flags");

struct termios gSaved;     // the modes before raw mode
std::atomic<int> gRaw{0};  // raw mode is set
std::atomic<int> gStop{0}; // a stop was asked
std::atomic<int> gResized{0};
std::atomic<int> gResumed{0};
std::atomic<int> gPromptShown{0};
std::atomic<int> gOutputClosed{0}; // a write met EPIPE: nothing more is written
int gWake[2] = {-1, -1};           // written once a stop is asked: wakes the waits
bool gAtExit = false;
bool gStopSignals = false;
bool gTerminalSignals = false;
struct sigaction gOldInt, gOldTerm, gOldHup, gOldQuit, gOldTstp, gOldCont, gOldWinch, gOldPipe;

const char kClearRow[] = "\r\x1b[K";
// Bracketed paste: asked for in raw mode, so a paste comes marked as one.
const char kPasteOn[] = "\x1b[?2004h";
const char kPasteOff[] = "\x1b[?2004l";

// Async-signal-safe: the flag, then a byte in the wake pipe (full already is as good).
void askStop() {
    gStop.store(1);
    if (gWake[1] >= 0) {
        const int saved = errno;
        const char byte = 1;
        const ssize_t n = ::write(gWake[1], &byte, 1);
        static_cast<void>(n);
        errno = saved;
    }
}

void openWakePipe() {
    if (gWake[0] >= 0 || ::pipe(gWake) != 0)
        return;
    for (int fd : gWake) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    if (gStop.load())
        askStop(); // asked before the pipe was there
}

// A closed output (EPIPE) ends the loop as SIGTERM does, and is written to no
// more. An output set non-blocking by someone else is waited for a moment.
void writeAll(const char* data, std::size_t size) {
    while (size > 0 && !gOutputClosed.load()) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            struct pollfd p {};
            p.fd = STDOUT_FILENO;
            p.events = POLLOUT;
            if (::poll(&p, 1, 1000) > 0)
                continue;
            return;
        }
        if (n < 0 && errno == EPIPE) {
            gOutputClosed.store(1);
            askStop();
        }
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
    if (!gStop.load()) {
        askStop();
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

void onPipe(int) {} // the write that raised it fails with EPIPE, which is read there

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

InputKind inputKind() {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0)
        return InputKind::None;
    const int mode = ::fcntl(STDIN_FILENO, F_GETFL);
    if (mode < 0 || (mode & O_ACCMODE) == O_WRONLY)
        return InputKind::None; // nohup's: open, but never readable
    if (::isatty(STDIN_FILENO))
        return InputKind::Terminal;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISDIR(st.st_mode))
        return InputKind::None; // /dev/null: a server's standard input, never a command
    return InputKind::Stream;
}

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
    openWakePipe();
    // A host's own SIGPIPE handler, or its choice to ignore it, stays.
    ::sigaction(SIGPIPE, nullptr, &gOldPipe);
    if (gOldPipe.sa_handler == SIG_DFL)
        install(SIGPIPE, onPipe, nullptr);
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
    ::sigaction(SIGPIPE, &gOldPipe, nullptr);
    gStopSignals = false;
}

Input readInput(int timeoutMs, std::string* bytes, bool fromInput) {
    struct pollfd p[2] = {};
    p[0].fd = fromInput ? STDIN_FILENO : -1; // a negative descriptor is not waited on
    p[0].events = POLLIN;
    p[1].fd = gWake[0];
    p[1].events = POLLIN;
    const int ready = ::poll(p, 2, timeoutMs < 0 ? 0 : timeoutMs);
    if (ready < 0) // a signal: its flag is read next
        return errno == EINTR || !fromInput ? Input::Timeout : Input::End;
    if (ready == 0 || !fromInput || !(p[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
        return Input::Timeout; // nothing, or a stop, which the caller reads next
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return Input::Timeout;
    if (n <= 0)
        return Input::End;
    bytes->append(buffer, static_cast<std::size_t>(n));
    return Input::Bytes;
}

void sleepFor(int timeoutMs) {
    if (timeoutMs > 0)
        ::poll(nullptr, 0, timeoutMs);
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
    return gStop.load() != 0;
}

void requestStop() {
    askStop();
}

int wakeDescriptor() {
    openWakePipe();
    return gWake[0];
}

int inputDescriptor() {
    return STDIN_FILENO;
}

bool takeResize() {
    return gResized.exchange(0) != 0;
}

bool takeResume() {
    return gResumed.exchange(0) != 0;
}

void setPromptShown(bool shown) {
    gPromptShown = shown;
}

} // namespace terminal
} // namespace vorlik
