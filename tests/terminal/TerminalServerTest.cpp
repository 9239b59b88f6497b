// vorlik-tty-demo as a server's console: with no input at all, with its
// output closed, with text that holds control bytes, with wide characters
// and with long pastes. Each test runs in a fresh working directory.
#include "PtyProgram.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vorlik {
namespace {

using test::PtyProgram;
using test::Screen;

#ifdef VORLIK_TTY_DEMO_PATH
const char* const kDemo = VORLIK_TTY_DEMO_PATH;
#else
const char* const kDemo = nullptr;
#endif
const char* const kHost = VORLIK_SERVER_HOST_PATH; // ServerHost.cpp

class TerminalServer : public test::TempDirTest {
protected:
    void SetUp() override {
        if (!kDemo)
            GTEST_SKIP() << "vorlik-tty-demo was not built";
        TempDirTest::SetUp();
    }
};

// What standard input a detached server starts with.
enum class Stdin { DevNull, Closed, WriteOnly, Pipe };

// A program (the demo unless named) in a session of its own (setsid: no
// controlling terminal), its standard output a pipe read here, its standard
// error in "stderr.txt", its standard input as asked.
class Detached {
public:
    explicit Detached(Stdin in, const char* program = kDemo, std::vector<const char*> args = {}) {
        args.insert(args.begin(), program);
        args.push_back(nullptr);
        int out[2], inPipe[2] = {-1, -1};
        if (::pipe(out) != 0 || (in == Stdin::Pipe && ::pipe(inPipe) != 0))
            return;
        pid = ::fork();
        if (pid == 0) {
            ::setsid();
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            if (in == Stdin::Pipe) {
                ::dup2(inPipe[0], 0);
                ::close(inPipe[0]);
                ::close(inPipe[1]);
            } else if (in == Stdin::Closed) {
                ::close(0);
            } else {
                const int fd = ::open("/dev/null", in == Stdin::WriteOnly ? O_WRONLY : O_RDONLY);
                ::dup2(fd, 0);
                if (fd > 0)
                    ::close(fd);
            }
            const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, 2);
            ::execv(program, const_cast<char* const*>(args.data()));
            ::_exit(127);
        }
        ::close(out[1]);
        output = out[0];
        if (in == Stdin::Pipe) {
            ::close(inPipe[0]);
            input = inPipe[1];
        }
    }
    ~Detached() {
        if (pid > 0 && !ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        closeOutput();
        if (input >= 0)
            ::close(input);
    }
    void send(const std::string& bytes) {
        if (::write(input, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            ADD_FAILURE() << "short write";
    }
    void closeInput() {
        if (input >= 0)
            ::close(input);
        input = -1;
    }
    void closeOutput() {
        if (output >= 0)
            ::close(output);
        output = -1;
    }
    // Reads the output until it holds `text`, for ten seconds at most.
    bool waitForText(const std::string& text) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (read.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until || !readSome(50))
                return read.find(text) != std::string::npos;
        }
        return true;
    }
    bool running() { // without reaping it: wait() reads its status and its times
        siginfo_t info{};
        ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        return info.si_pid == 0;
    }
    // The exit status, reading the output meanwhile; -1 after ten seconds.
    int wait() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            readSome(20);
            if (::wait4(pid, &status, WNOHANG, &usage) == pid) {
                ended = true;
                readSome(0);
                return status;
            }
        }
        return -1;
    }
    double cpuSeconds() const {
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }

    pid_t pid = -1;
    std::string read;

private:
    bool readSome(int timeoutMs) {
        if (output < 0)
            return true;
        struct pollfd p {};
        p.fd = output;
        p.events = POLLIN;
        if (::poll(&p, 1, timeoutMs) <= 0)
            return true;
        char buffer[4096];
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        if (n > 0)
            read.append(buffer, static_cast<std::size_t>(n));
        return n != 0 || running();
    }

    int output = -1, input = -1;
    int status = 0;
    bool ended = false;
    struct rusage usage {};
};

// With no input at all the server serves on: a worker's line still reaches
// standard output (plainly), the loop waits instead of spinning, and a stop
// signal ends it with "cvar.ini" saved, the drawing variables not in it.
TEST_F(TerminalServer, ServesWithNoInputUntilAStopSignal) {
    struct Case {
        const char* what;
        Stdin in;
        int signal;
    };
    const Case cases[] = {
        {"/dev/null, SIGTERM", Stdin::DevNull, SIGTERM},
        {"closed, SIGINT", Stdin::Closed, SIGINT},
        {"write-only as nohup leaves it, SIGTERM", Stdin::WriteOnly, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink("cvar.ini");
        test::writeFile("autoexec.cfg", "Player.Name = Anna; server.say hello\n");
        Detached server(c.in);
        ASSERT_TRUE(server.waitForText("[worker] hello\n")) << server.read;
        // A bounded wait: a loop that spins burns it all on the processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_TRUE(server.running());
        ::kill(server.pid, c.signal);
        const int status = server.wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_LT(server.cpuSeconds(), 0.4) << "the loop spun";
        EXPECT_EQ(server.read.find('\x1b'), std::string::npos) << "escapes in plain output";
        const std::string saved = test::readFile("cvar.ini");
        EXPECT_NE(saved.find("4 player.name Anna\n"), std::string::npos) << saved;
        for (const char* drawn : {"console.overlay", "console.font_size", "console.filter"})
            EXPECT_EQ(saved.find(drawn), std::string::npos) << saved;
    }
}

// A host that asks to serve on after its piped commands: they run, and the
// loop then waits (no spinning) until a stop signal, which saves.
TEST_F(TerminalServer, ServeOutlivesPipedInput) {
    Detached server(Stdin::Pipe, kHost, {"serve"});
    server.send("Player.Name = Anna\n");
    server.closeInput();
    ASSERT_TRUE(server.waitForText("player.name: Anna\n")) << server.read;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(server.running());
    ::kill(server.pid, SIGTERM);
    const int status = server.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_LT(server.cpuSeconds(), 0.4) << "the loop spun";
    EXPECT_NE(test::readFile("cvar.ini").find("4 player.name Anna\n"), std::string::npos);
}

// A host with a loop of its own waits on the backend's descriptors: they wake
// it for a line of input and for stop() from another thread, and otherwise
// it sleeps (its loop runs a handful of times, not thousands).
TEST_F(TerminalServer, HostLoopWaitsOnDescriptorsAndStopsFromAThread) {
    Detached server(Stdin::Pipe, kHost, {"ownloop", "serve"});
    server.send("echo hi\n");
    ASSERT_TRUE(server.waitForText("hi\n")) << server.read;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    server.send("host.stop\n");
    const int status = server.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string err = test::readFile("stderr.txt");
    ASSERT_EQ(err.compare(0, 6, "loops "), 0) << err;
    EXPECT_LT(std::stol(err.substr(6)), 20) << err;
    EXPECT_LT(server.cpuSeconds(), 0.4) << "the loop spun";
}

// Threads printing without pause and thousands of piped commands: a signal
// still ends the program (each slice of work between two looks at the stop
// is bounded), with the settings saved.
TEST_F(TerminalServer, PrintFloodEndsOnSignal) {
    Detached server(Stdin::Pipe, kHost, {"flood"});
    std::string lines = "Player.Name = Anna\n";
    for (int i = 0; i < 3000; ++i)
        lines += "echo x\n";
    server.send(lines);
    ASSERT_TRUE(server.waitForText("player.name: Anna\n"));
    ASSERT_TRUE(server.waitForText("flood 1 "));
    ::kill(server.pid, SIGINT);
    const int status = server.wait(); // ten seconds at most
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(test::readFile("cvar.ini").find("4 player.name Anna\n"), std::string::npos);
}

// A closed standard output (`... | head -c1`) ends the loop as SIGTERM does:
// the settings are saved and the program exits, not killed by SIGPIPE.
TEST_F(TerminalServer, ClosedOutputEndsTheLoopAndSaves) {
    Detached server(Stdin::Pipe);
    server.send("Player.Name = Anna\n");
    ASSERT_TRUE(server.waitForText("player.name: Anna\n")) << server.read;
    server.closeOutput();
    server.send("help\n"); // output with no one to read it
    const int status = server.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(test::readFile("cvar.ini").find("4 player.name Anna\n"), std::string::npos);
}

// How many bytes of the output a terminal reads as a C1 control: with UTF-8,
// a byte from 0x80 to 0x9F that no well-formed character holds, and the
// characters U+0080 to U+009F; in an 8-bit locale, every such byte.
std::size_t c1Controls(const std::string& out, bool utf8) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < out.size();) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (!utf8 || c < 0x80) {
            count += c >= 0x80 && c < 0xa0;
            ++i;
            continue;
        }
        const std::size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
        bool whole = n > 0 && i + n <= out.size();
        for (std::size_t k = 1; whole && k < n; ++k)
            whole = (static_cast<unsigned char>(out[i + k]) & 0xc0) == 0x80;
        if (!whole) {
            count += c < 0xa0;
            ++i;
            continue;
        }
        count += c == 0xc2 && static_cast<unsigned char>(out[i + 1]) < 0xa0; // U+0080-U+009F
        i += n;
    }
    return count;
}

// Text holding C1 controls, raw and as UTF-8 (CSI, OSC, ST), from every
// source the terminal prints: a saved value, a script's echo, a pasted and
// recalled command, its echo, in a UTF-8 and in an 8-bit locale.
TEST_F(TerminalServer, NoC1ControlReachesTheTerminal) {
    const std::string c1 = "\x9b"
                           "2J\xc2\x9d"
                           "0,t\x07\xc2\x9c\x90";
    struct Case {
        const char* locale;
        bool utf8;
    };
    for (const Case& c : {Case{"LC_ALL=C.UTF-8", true}, Case{"LC_ALL=C", false}}) {
        SCOPED_TRACE(c.locale);
        test::writeFile("cvar.ini", "4 player.name a\\9b2J\\c2\\9db\n");
        test::writeFile("c1.cfg", "echo x" + c1 + "y\n");
        PtyProgram p(kDemo, 80, 24, {c.locale});
        ASSERT_TRUE(p.waitForCursorRow("] ", 2)) << p.screen().all();
        p.send("player.name\rexec c1.cfg\r");
        ASSERT_TRUE(p.waitForText("y\n")) << p.screen().all();
        p.send("\x1b[200~echo p" + c1 + "q\x1b[201~"); // on the prompt row
        const auto endsInQ = [](const std::string& row) {
            return !row.empty() && row.back() == 'q';
        };
        ASSERT_TRUE(p.waitFor([&](const Screen& s) { return endsInQ(s.cursorRow()); }));
        p.send("\r\x1b[A"); // run, then recalled
        ASSERT_TRUE(p.waitFor([&](const Screen& s) {
            return endsInQ(s.cursorRow()) && endsInQ(s.row(s.cursorRowIndex() - 1));
        })) << p.screen().all();
        EXPECT_EQ(c1Controls(p.output(), c.utf8), 0u) << p.screen().all();
        p.send("\x05\x15\x04");
        p.wait();
    }
    // Piped mode prints the same lines plainly.
    test::writeFile("input.txt", "player.name\nexec c1.cfg\necho p" + c1 + "q\n");
    const std::string command =
        std::string("LC_ALL=C.UTF-8 ") + kDemo + " < input.txt > output.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string out = test::readFile("output.txt");
    EXPECT_NE(out.find("0,t?"), std::string::npos) << out; // the lines are there
    EXPECT_EQ(c1Controls(out, true), 0u) << out;
}

// The cursor stands after the cells of what is before it, and a row of wide
// characters wider than the terminal scrolls sideways instead of wrapping.
TEST_F(TerminalServer, PromptRowCountsCells) {
    PtyProgram p(kDemo, 40, 12, {"LC_ALL=C.UTF-8"});
    ASSERT_TRUE(p.waitForCursorRow("] ", 2)) << p.screen().all();
    struct Case {
        std::string typed;
        std::string row;
        int column;
    };
    const Case cases[] = {
        {"Жук", "] Жук", 5},
        {"日本語", "] 日本語", 8},
        {"日本語\x1b[D", "] 日本語", 6},
        {"e\xcc\x81x", "] e\xcc\x81x", 4}, // a combining acute takes no cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        p.send("\x05\x15" + c.typed);
        EXPECT_TRUE(p.waitForCursorRow(c.row, c.column))
            << p.screen().cursorRow() << " column " << p.screen().cursorColumn();
    }
    p.send("\x05\x15");
    ASSERT_TRUE(p.waitForCursorRow("] ", 2));
    const std::string before = p.screen().all();
    std::string wide;
    for (int i = 0; i < 30; ++i)
        wide += "日";
    p.send(wide);
    // 39 cells show (the last column stays free): the last 19 characters,
    // the cursor after them.
    std::string tail;
    for (int i = 0; i < 19; ++i)
        tail += "日";
    EXPECT_TRUE(p.waitForCursorRow(tail, 38)) << p.screen().all();
    p.send("\x15");
    ASSERT_TRUE(p.waitForCursorRow("] ", 2));
    EXPECT_EQ(p.screen().all(), before) << "rows left behind";
}

// A bracketed paste costs time in proportion to its size: the processor
// time of a ten times longer paste is a bounded multiple (a cost that grew
// with the square would be a hundred times).
TEST_F(TerminalServer, PasteCostIsLinear) {
    auto cost = [](std::size_t bytes) {
        PtyProgram p(kDemo);
        EXPECT_TRUE(p.waitForCursorRow("] ", 2));
        std::string text(bytes, 'a');
        text.replace(bytes - 3, 3, "END");
        p.send("\x1b[200~" + text + "\x1b[201~");
        EXPECT_TRUE(p.waitFor([](const Screen& s) {
            const std::string row = s.cursorRow();
            return row.size() >= 3 && row.compare(row.size() - 3, 3, "END") == 0;
        }));
        p.send("\x15\x04");
        const int status = p.wait();
        EXPECT_TRUE(WIFEXITED(status)) << status;
        const struct rusage& u = p.usage();
        return u.ru_utime.tv_sec + u.ru_stime.tv_sec +
               (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double small = std::max(cost(1 << 20), 0.01), large = cost(10 << 20);
    EXPECT_LT(large / small, 30.0) << small << " s for 1 MiB, " << large << " s for 10 MiB";
}

} // namespace
} // namespace vorlik
