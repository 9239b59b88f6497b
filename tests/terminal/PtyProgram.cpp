/*
 * Runs a child program on a pseudo-terminal and replays what it writes into a grid of cells that
 * tests can question. The constructor opens the terminal pair and forks; after that, sending and
 * waiting pump the output through readSome, which logs the raw bytes and feeds the screen, so the
 * screen advances only during those calls. Parser state and half-read characters persist between
 * reads, so a sequence split over two reads is still understood.
 */
#include "PtyProgram.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cwchar>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlik {
namespace test {

Screen::Screen(int columns, int rowCount)
    : width(columns), height(rowCount), rows(rowCount, std::vector<std::string>(columns, " ")) {}

void Screen::feed(const std::string& bytes) {
    for (char c : bytes) {
        switch (state) {
        case State::Text:
            if (c == '\x1b')
                state = State::Escape;
            else
                put(c);
            break;
        case State::Escape:
            state = c == '[' ? State::Csi : State::Text;
            params.clear();
            break;
        case State::Csi:
            // The first byte that is no parameter is the final one: ESC [ 1 2 C collects "12" and
            // calls control('C', "12").
            if ((c >= '0' && c <= '9') || c == ';' || c == '?') {
                params += c;
            } else {
                control(c, params);
                state = State::Text;
            }
            break;
        }
    }
}

void Screen::resize(int columns) {
    width = columns;
    for (std::vector<std::string>& r : rows)
        r.resize(width, " ");
    cursorX = std::min(cursorX, width - 1);
}

namespace {

// The cells of a UTF-8 character as a UTF-8 terminal gives them: wcwidth
// under a UTF-8 locale, one for what it does not know.
int cellsOf(const std::string& bytes) {
    static locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!utf8)
        return 1;
    const locale_t before = ::uselocale(utf8);
    wchar_t wide = 0;
    std::mbstate_t state{};
    const std::size_t n = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
    // For a malformed or cut sequence mbrtowc returns a huge error value that never equals the
    // size, so it takes one cell.
    const int cells = n == bytes.size() ? ::wcwidth(wide) : 1;
    ::uselocale(before);
    return cells < 0 ? 1 : cells;
}

std::size_t sequenceLength(unsigned char lead) {
    return lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
}

} // namespace

void Screen::putCharacter(const std::string& bytes) {
    const int cells = cellsOf(bytes);
    if (cells == 0) { // a mark joins the character before it
        // In column 0 there is no cell to join and the mark is dropped. After a wide character it
        // lands in the empty right cell, which row() still joins in order.
        if (cursorX > 0)
            rows[cursorY][cursorX - 1] += bytes;
        return;
    }
    // The wrap waits for the next character: 80 letters on 80 columns leave cursorX at 80 on the
    // same row, and the 81st moves down. A wide character at column 79 wraps too, as 79 + 2 > 80.
    if (cursorX + cells > width) { // wraps, as the terminal does
        cursorX = 0;
        lineFeed();
    }
    rows[cursorY][cursorX++] = bytes;
    if (cells == 2 && cursorX < width)
        rows[cursorY][cursorX++] = "";
}

void Screen::put(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // A lead byte drops an unfinished sequence and starts afresh; an ASCII byte drops it and is
    // handled below. After a lead of 0xe6, the third byte draws the character.
    if (!partial.empty() || byte >= 0xc0) {
        if (byte >= 0xc0)
            partial.clear();
        if (byte >= 0x80) {
            partial += c;
            if (partial.size() < sequenceLength(static_cast<unsigned char>(partial[0])))
                return;
            putCharacter(partial);
            partial.clear();
            return;
        }
        partial.clear();
    }
    if (byte >= 0x80) {
        putCharacter(std::string(1, c)); // a stray byte: one cell, as a replacement
        return;
    }
    if (c == '\r') {
        cursorX = 0;
    } else if (c == '\n') {
        lineFeed();
    } else if (c == '\b') {
        cursorX = cursorX > 0 ? cursorX - 1 : 0;
    } else if (byte >= 32) {
        putCharacter(std::string(1, c));
    }
}

void Screen::lineFeed() {
    if (cursorY + 1 < height) {
        ++cursorY;
        return;
    }
    // On the bottom row the top one is saved before it is erased; cursorY stays, now on the fresh
    // blank row.
    scrolled.push_back(row(0));
    rows.erase(rows.begin());
    rows.push_back(std::vector<std::string>(width, " "));
}

void Screen::control(char final, const std::string& p) {
    // No parameter counts as 1, and atoi stops at the first non-digit, so "3;4" gives 3.
    const int n = p.empty() ? 1 : std::atoi(p.c_str());
    if (final == 'K')
        for (int x = cursorX; x < width; ++x)
            rows[cursorY][x] = " ";
    else if (final == 'C')
        cursorX = std::min(width - 1, cursorX + n);
    else if (final == 'D')
        cursorX = std::max(0, cursorX - n);
    else if (final == 'A')
        cursorY = std::max(0, cursorY - n);
    else if (final == 'B')
        cursorY = std::min(height - 1, cursorY + n);
}

std::string Screen::row(int r) const {
    std::string s;
    for (const std::string& cell : rows[r])
        s += cell;
    // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole string goes.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string Screen::all() const {
    std::string out;
    for (const std::string& s : scrolled)
        out += s + "\n";
    for (int r = 0; r < height; ++r)
        out += row(r) + "\n";
    return out;
}

namespace {

// The shell of a job-control run: the program in a process group of its own,
// in the foreground; the shell waits (through stops) and ends as it ended.
[[noreturn]] void runAsJob(const std::string& path, int terminal) {
    const pid_t job = ::fork();
    if (job == 0) {
        ::setpgid(0, 0);
        ::signal(SIGTTOU, SIG_DFL);
        ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(job, job);
    ::signal(SIGTTOU, SIG_IGN); // the shell hands the terminal on from outside the foreground
    ::tcsetpgrp(terminal, job);
    int status = 0;
    // Stops and continuations also wake this wait; they match neither test below, so the loop goes
    // on.
    while (::waitpid(job, &status, WUNTRACED | WCONTINUED) == job) {
        if (WIFEXITED(status))
            ::_exit(WEXITSTATUS(status));
        // The shell dies of the job's own signal, so the outer wait sees the same status. The
        // fallback exit code is 128 plus the signal, 143 for SIGTERM.
        if (WIFSIGNALED(status)) {
            ::signal(WTERMSIG(status), SIG_DFL);
            ::kill(::getpid(), WTERMSIG(status));
            ::_exit(128 + WTERMSIG(status));
        }
    }
    ::_exit(126);
}

} // namespace

PtyProgram::PtyProgram(const std::string& path, int columns, int rowCount,
                       const std::vector<std::string>& environment, bool jobControl)
    : screen_(columns, rowCount) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rowCount);
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0)
        return;
    ::tcgetattr(slave, &initial);
    pid_ = ::fork();
    // setsid comes first, since only a session leader can take a controlling terminal.
    if (pid_ == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::close(master);
        // The slave may itself be 0, 1 or 2 if that descriptor was free; closing it would then
        // take a standard stream away.
        if (slave > 2)
            ::close(slave);
        ::setenv("TERM", "xterm", 1);
        ::unsetenv("NO_COLOR");
        // putenv keeps the pointer, so the strings must live until exec. Coming last, an entry can
        // override TERM or bring NO_COLOR back.
        for (const std::string& e : environment)
            ::putenv(const_cast<char*>(e.c_str()));
        if (jobControl)
            runAsJob(path, 0);
        ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The slave stays open here: its modes can be read after the program ends.
}

PtyProgram::~PtyProgram() {
    const pid_t foreground = job();
    // Under job control the job has its own group, which killing the shell alone could leave
    // running; the negative number reaches the whole group.
    if (foreground > 0 && foreground != pid_ && !exited)
        ::kill(-foreground, SIGKILL);
    if (pid_ > 0 && !exited) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master >= 0)
        ::close(master);
    if (slave >= 0)
        ::close(slave);
}

// While the terminal's input is full, the program's output is read: a long
// paste never leaves both sides waiting on each other.
void PtyProgram::send(const std::string& bytes) {
    const int flags = ::fcntl(master, F_GETFL);
    ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            readSome(10);
            continue;
        }
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::fcntl(master, F_SETFL, flags);
}

void PtyProgram::readSome(int timeoutMs) {
    struct pollfd p {};
    p.fd = master;
    p.events = POLLIN;
    if (::poll(&p, 1, timeoutMs) <= 0)
        return;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
        output_.append(buffer, static_cast<std::size_t>(n));
        screen_.feed(std::string(buffer, static_cast<std::size_t>(n)));
    }
}

bool PtyProgram::waitFor(const std::function<bool(const Screen&)>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done(screen_)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        readSome(50);
    }
    return true;
}

bool PtyProgram::waitForCursorRow(const std::string& text, int column) {
    // A terminal keeps no trailing spaces: the column tells them.
    std::string shown = text;
    // row() is trimmed alike: "] " becomes "]", and a column of 2 tells that the space is there.
    shown.erase(shown.find_last_not_of(' ') + 1);
    return waitFor([&](const Screen& s) {
        return s.cursorRow() == shown && (column < 0 || s.cursorColumn() == column);
    });
}

bool PtyProgram::waitForText(const std::string& text) {
    // Rows are joined by newlines, so text that wrapped is not found in one piece.
    return waitFor([&](const Screen& s) { return s.all().find(text) != std::string::npos; });
}

int PtyProgram::wait() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!exited && std::chrono::steady_clock::now() < until) {
        // A program blocked on a full terminal could not exit, so its output is drained while
        // waiting.
        readSome(20);
        // Reaping fills status and usage_ together; exited then keeps a later call from waiting
        // for the same child again.
        if (::wait4(pid_, &status, WNOHANG, &usage_) == pid_)
            exited = true;
    }
    readSome(0);
    return exited ? status : -1;
}

struct termios PtyProgram::modes() const {
    struct termios t {};
    ::tcgetattr(slave, &t);
    return t;
}

void PtyProgram::resize(int columns, int rowCount) {
    // The grid changes before the kernel is told, so a redraw prompted by SIGWINCH lands on rows
    // of the new width.
    screen_.resize(columns);
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rowCount);
    ::ioctl(master, TIOCSWINSZ, &size);
}

pid_t PtyProgram::job() const {
    return ::tcgetpgrp(master);
}

void PtyProgram::setModes(const struct termios& t) {
    ::tcsetattr(slave, TCSANOW, &t);
}

} // namespace test
} // namespace vorlik
