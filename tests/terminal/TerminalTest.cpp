// vorlik-tty-demo on a real pseudo-terminal: the keys edit the prompt row as
// their sequences say, lines land above it, and the terminal gets its modes
// back however the program ends. Each test runs in a fresh working directory.
#include "PtyProgram.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace vorlik {
namespace {

using test::PtyProgram;
using test::Screen;

#ifdef VORLIK_TTY_DEMO_PATH
const char* const kDemo = VORLIK_TTY_DEMO_PATH;
#else
const char* const kDemo = nullptr;
#endif

const std::string kClearLine = "\x05\x15"; // Ctrl-E, Ctrl-U

class TerminalTest : public test::TempDirTest {
protected:
    void SetUp() override {
        if (!kDemo)
            GTEST_SKIP() << "vorlik-tty-demo was not built";
        TempDirTest::SetUp();
    }
};

// The modes a program in raw mode changes and must give back.
bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

bool rawModes(const termios& t) {
    return !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO) && !(t.c_iflag & ICRNL);
}

// The demo started: its prompt row empty, below the help text's last row.
void started(PtyProgram& p) {
    ASSERT_TRUE(p.waitFor([](const Screen& s) {
        const std::string above = s.cursorRowIndex() > 0 ? s.row(s.cursorRowIndex() - 1) : "";
        return s.cursorRow() == "]" && s.cursorColumn() == 2 && above.size() > 4 &&
               above.compare(above.size() - 4, 4, "----") == 0;
    })) << p.screen().all();
}

TEST_F(TerminalTest, EditingKeysFromTheirSequences) {
    PtyProgram p(kDemo);
    started(p);
    struct Case {
        const char* what;
        std::string keys;
        std::string row; // the prompt row after them
        int column;      // the cursor's column on it
    };
    const Case cases[] = {
        {"typing; capitals kept, as extended mode types them", "Ab1 =", "] Ab1 =", 7},
        {"Left, CSI and SS3", "abc\x1b[D\x1bODx", "] axbc", 4},
        {"Right", "abc\x01\x1b[C\x1bOCx", "] abxc", 5},
        {"Home: CSI H, SS3 H, CSI 1~, CSI 7~", "bc\x1b[Ha\x1b[C\x1bOH_\x05\x1b[1~-\x05\x1b[7~+",
         "] +-_abc", 3},
        {"End: CSI F, SS3 F, CSI 4~, CSI 8~", "ab\x01\x1b[Fc\x01\x1bOFd\x01\x1b[4~e\x01\x1b[8~f",
         "] abcdef", 8},
        {"Delete", "abc\x01\x1b[3~", "] bc", 2},
        {"Ctrl-Left, Ctrl-Right", "one two\x1b[1;5Dx\x01\x1b[1;5Cy", "] oney xtwo", 6},
        {"Alt-B, Alt-F",
         "one two\x1b"
         "bx\x01\x1b"
         "fy",
         "] oney xtwo", 6},
        {"Ctrl-A, Ctrl-E", "abc\x01x\x05y", "] xabcy", 7},
        {"Ctrl-K", "abcdef\x01\x1b[C\x1b[C\x0b", "] ab", 4},
        {"Ctrl-U", "abc def\x1b[D\x1b[D\x1b[D\x15", "] def", 2},
        {"Ctrl-W", "one two\x17", "] one ", 6},
        {"Ctrl-Y yanks what Ctrl-W killed", "one two\x17\x01\x19", "] twoone ", 5},
        {"Backspace as 127 and as 8", "abcd\x7f\x08", "] ab", 4},
        {"Ctrl-D on a line deletes", "abc\x01\x04", "] bc", 2},
        {"bracketed paste keeps case, drops control bytes", "\x1b[200~Anna\x1b[D\x1b[201~",
         "] Anna[D", 8},
        {"Escape alone types nothing", "a\x1b", "] a", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.send(kClearLine + c.keys);
        EXPECT_TRUE(p.waitForCursorRow(c.row, c.column))
            << "row \"" << p.screen().cursorRow() << "\" column " << p.screen().cursorColumn();
    }
}

TEST_F(TerminalTest, TabUpReverseSearchAndLinesAbovePrompt) {
    PtyProgram p(kDemo);
    started(p);

    // An assignment: its line above, the prompt row empty below it.
    p.send("player.name = anna\r");
    ASSERT_TRUE(p.waitForText("player.name: anna"));
    ASSERT_TRUE(p.waitForCursorRow("] ", 2));
    const Screen& s = p.screen();
    const int promptRow = s.cursorRowIndex();
    EXPECT_EQ(s.row(promptRow - 1), "player.name: anna");
    EXPECT_EQ(s.row(promptRow - 2), "] player.name = anna"); // the command as typed

    // Tab: one match completes, several are listed above the prompt.
    p.send("pl\t");
    EXPECT_TRUE(p.waitForCursorRow("] player.name", 13));
    p.send(kClearLine + "server.\t");
    ASSERT_TRUE(p.waitForCursorRow("] server.", 9));
    EXPECT_EQ(s.row(s.cursorRowIndex() - 2), "Suggestions: server.tick_rate server.gravity");
    EXPECT_EQ(s.row(s.cursorRowIndex() - 1), "server.say");

    // Up and Down walk the commands, newest first; the start-up "help" is none.
    p.send(kClearLine + "echo one\r");
    ASSERT_TRUE(p.waitForCursorRow("] ", 2));
    p.send("\x1b[A");
    EXPECT_TRUE(p.waitForCursorRow("] echo one"));
    p.send("\x1b[A");
    EXPECT_TRUE(p.waitForCursorRow("] player.name = anna"));
    p.send("\x1b[A");
    EXPECT_TRUE(p.waitForCursorRow("] player.name = anna")) << "the oldest";
    p.send("\x1b[B\x1b[B\x1b[B");
    EXPECT_TRUE(p.waitForCursorRow("] ", 2));

    // Ctrl-R finds the assignment; Enter runs it again.
    p.send("\x12nam");
    EXPECT_TRUE(p.waitForCursorRow("(reverse-i-search)`nam': player.name = anna", 32));
    p.send("\r");
    ASSERT_TRUE(p.waitFor([](const Screen& screen) {
        return screen.cursorRow() == "]" && screen.row(screen.cursorRowIndex() - 2) == "] player.name = anna";
    })) << s.all();
    EXPECT_EQ(s.row(s.cursorRowIndex() - 1), "player.name: anna");
    // Ctrl-G gives a search up, the line as it was.
    p.send("abc\x12he\x07");
    EXPECT_TRUE(p.waitForCursorRow("] abc", 5));

    // A line printed by another thread shows with no key pressed, above the
    // prompt row, which keeps what was typed.
    p.send(kClearLine + "server.say hello\rplay");
    EXPECT_TRUE(p.waitFor([](const Screen& screen) {
        return screen.cursorRow() == "] play" &&
               screen.row(screen.cursorRowIndex() - 1) == "[worker] hello";
    })) << s.all();
}

TEST_F(TerminalTest, LongLineScrollsSideways) {
    PtyProgram p(kDemo, 20, 10);
    started(p);
    // 19 columns show; the cursor stays in view at the end and at the start.
    p.send("abcdefghijklmnopqrstuvwxyz");
    EXPECT_TRUE(p.waitForCursorRow("ijklmnopqrstuvwxyz", 18));
    p.send("\x01");
    EXPECT_TRUE(p.waitForCursorRow("] abcdefghijklmnopq", 2));
    std::string right;
    for (int i = 0; i < 17; ++i)
        right += "\x1b[C";
    p.send(right); // one past the right edge: the row moves by one
    EXPECT_TRUE(p.waitForCursorRow(" abcdefghijklmnopqr", 18));
}

TEST_F(TerminalTest, NoTextCanDriveTheTerminal) {
    // A saved value holding an erase sequence and a line break: the sequence
    // read and dropped, as extended mode's styled text drops it, so the erase
    // never reaches the terminal, and the break as a new row.
    test::writeFile("cvar.ini", "4 player.name a\\1b[2Jb\\0ac\n");
    PtyProgram p(kDemo);
    started(p);
    p.send("player.name\r");
    ASSERT_TRUE(p.waitForText("\nc\n"));
    ASSERT_TRUE(p.waitForCursorRow("] ", 2));
    const Screen& s = p.screen();
    EXPECT_EQ(s.row(s.cursorRowIndex() - 2), "player.name: ab") << s.all();
    EXPECT_EQ(p.output().find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(s.row(s.cursorRowIndex() - 1), "c");
}

// However the program ends, the terminal has the modes it had before, and
// "cvar.ini" has been written.
TEST_F(TerminalTest, ModesComeBackOnEveryEnd) {
    struct Case {
        const char* what;
        std::string keys; // sent after the assignment
        int signal;       // then sent, if not 0
    };
    const Case cases[] = {
        {"Ctrl-D on an empty line", "\x04", 0},
        {"quit", "quit\r", 0},
        {"exit", "exit\r", 0},
        {"Ctrl-C", "\x03", 0},
        {"SIGTERM", "", SIGTERM},
        {"SIGINT", "", SIGINT},
        {"SIGHUP", "", SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink("cvar.ini");
        PtyProgram p(kDemo);
        started(p);
        EXPECT_TRUE(rawModes(p.modes()));
        p.send("player.name = anna\r");
        ASSERT_TRUE(p.waitForText("player.name: anna"));
        p.send(c.keys);
        if (c.signal)
            ::kill(p.pid(), c.signal);
        const int status = p.wait();
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(sameModes(p.modes(), p.initialModes()));
        // Bracketed paste was asked for, and is off again at the end.
        const std::size_t on = p.output().rfind("\x1b[?2004h"), off = p.output().rfind("\x1b[?2004l");
        EXPECT_NE(on, std::string::npos);
        EXPECT_TRUE(off != std::string::npos && off > on);
        EXPECT_NE(test::readFile("cvar.ini").find("4 player.name anna\n"), std::string::npos);
    }
}

TEST_F(TerminalTest, ModesComeBackWhenKilledBySecondSignal) {
    // Two signals before the loop can answer the first: the second ends the
    // process itself, with the terminal given back first.
    PtyProgram p(kDemo);
    started(p);
    ::kill(p.pid(), SIGSTOP);
    ::kill(p.pid(), SIGTERM);
    ::kill(p.pid(), SIGTERM);
    ::kill(p.pid(), SIGCONT);
    const int status = p.wait();
    ASSERT_NE(status, -1);
    // Pending signals merge: one SIGTERM may arrive, and the program then ends as asked.
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << status;
    EXPECT_TRUE(sameModes(p.modes(), p.initialModes()));
}

TEST_F(TerminalTest, ModesComeBackOnQuitSignal) {
    // Ctrl-\ ends the process as it always does, the terminal given back first.
    PtyProgram p(kDemo);
    started(p);
    p.send("\x1c");
    const int status = p.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT) << status;
    EXPECT_TRUE(sameModes(p.modes(), p.initialModes()));
}

TEST_F(TerminalTest, NewWidthAfterResize) {
    PtyProgram p(kDemo);
    started(p);
    const std::string line(50, 'a');
    p.send(line);
    ASSERT_TRUE(p.waitForCursorRow("] " + line, 52));
    p.resize(30, 24); // 29 columns show: the end of the line and the cursor
    EXPECT_TRUE(p.waitForCursorRow(std::string(28, 'a'), 28)) << p.screen().cursorRow();
}

// The process has stopped (state T in /proc), not only given the modes back:
// a SIGCONT sent between the two would be lost before the stop.
bool jobStopped(pid_t job) {
    std::ifstream stat("/proc/" + std::to_string(job) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T';
}

TEST_F(TerminalTest, CtrlZGivesTheTerminalBackUntilContinued) {
    PtyProgram p(kDemo, 80, 24, {}, true);
    started(p);
    p.send("abc");
    ASSERT_TRUE(p.waitForCursorRow("] abc", 5));
    p.send("\x1a"); // Ctrl-Z: the job stops, the shell's modes are back
    EXPECT_TRUE(p.waitFor([&p](const Screen&) { return sameModes(p.modes(), p.initialModes()); }));
    EXPECT_TRUE(p.waitFor([&p](const Screen&) { return jobStopped(p.job()); }));
    ::kill(-p.job(), SIGCONT); // fg
    EXPECT_TRUE(p.waitFor([&p](const Screen&) { return rawModes(p.modes()); }));
    p.send("d");
    EXPECT_TRUE(p.waitForCursorRow("] abcd", 6)) << p.screen().all();
    p.send("\x05\x15\x04");
    const int status = p.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(sameModes(p.modes(), p.initialModes()));
}

TEST_F(TerminalTest, DumbTerminalGetsPlainLines) {
    // TERM=dumb cannot redraw a row: lines as from a pipe, the modes untouched.
    PtyProgram p(kDemo, 80, 24, {"TERM=dumb"});
    ASSERT_TRUE(p.waitForText("or between A and B\n----------------- HELP -----------------\n"))
        << p.screen().all();
    EXPECT_TRUE(sameModes(p.modes(), p.initialModes()));
    // Extended mode's help: the host's own lines, then every command, the
    // program's among them; nothing of a window's keys or pointer.
    const std::string help = p.screen().all();
    for (const char* line :
         {"\nVorlik terminal example: a server's console on its terminal\n", "\nCommands:\n",
          "\n  server.say WORDS: a worker thread prints the words\n",
          "\n  quit: saves the variables and ends the program\n"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
    for (const char* absent : {"~ key", "mouse", "  add"})
        EXPECT_EQ(help.find(absent), std::string::npos) << absent;
    p.send("server.gravity = 2\n");
    EXPECT_TRUE(p.waitForText("server.gravity: 2.000000\n"));
    EXPECT_EQ(p.screen().all().find("\n] "), std::string::npos);
    p.send("\x04"); // the end of input, as the terminal's line discipline gives it
    const int status = p.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(TerminalTest, RawModeAgainAfterContinue) {
    // Stopped, a shell sets its own modes; on SIGCONT the program takes raw mode back.
    PtyProgram p(kDemo);
    started(p);
    ::kill(p.pid(), SIGSTOP);
    int status = 0;
    ASSERT_EQ(::waitpid(p.pid(), &status, WUNTRACED), p.pid());
    ASSERT_TRUE(WIFSTOPPED(status));
    p.setModes(p.initialModes());
    ASSERT_FALSE(rawModes(p.modes()));
    ::kill(p.pid(), SIGCONT);
    EXPECT_TRUE(p.waitFor([&p](const Screen&) { return rawModes(p.modes()); }));
    p.send("abc"); // unechoed by the terminal: the prompt row shows it
    EXPECT_TRUE(p.waitForCursorRow("] abc", 5));
}

// The row over the prompt: the typed command's signature with the argument
// being typed marked, gone again with the line, and never left behind above
// the lines printed after it.
TEST_F(TerminalTest, SignatureRowOverThePrompt) {
    PtyProgram p(kDemo);
    started(p);
    const Screen& s = p.screen();
    const auto above = [&s] { return s.row(s.cursorRowIndex() - 1); };
    const struct Step {
        const char* keys;
        const char* prompt; // up to trailing spaces
        const char* row;    // null: what was there before the line
    } steps[] = {
        {"map ", "] map", "map *<name:enum>* [players:int=8]   name: dm1|dm2|ctf1"},
        {"dm1 ", "] map dm1", "map <name:enum> *[players:int=8]*   players: 1..64"},
        {"\x05\x15", "]", nullptr},
        {"map c\t", "] map ctf1", "map *<name:enum>* [players:int=8]   name: dm1|dm2|ctf1"},
        {"\x05\x15" "echo hi; MAP", "] echo hi; MAP", "map <name:enum> [players:int=8]"},
    };
    const std::string before = above();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        p.send(step.keys);
        const std::string row = step.row ? step.row : before;
        EXPECT_TRUE(p.waitFor([&](const Screen&) {
            return s.cursorRow() == step.prompt && above() == row;
        })) << s.all();
    }
    p.send(" dm2 99\r");
    ASSERT_TRUE(p.waitFor([&](const Screen&) {
        return s.cursorRow() == "]" &&
               above() == "map dm2 99: players: '99' is out of range (1..64)";
    })) << s.all();
    EXPECT_EQ(s.row(s.cursorRowIndex() - 2), "hi");
    for (const char* left : {"*<name:enum>*", "*[players:int=8]*", "\nmap <name:enum> [players:int=8]\n"})
        EXPECT_EQ(s.all().find(left), std::string::npos) << left << s.all();
}

// A row narrower than the signature shows what fits, the last column free.
TEST_F(TerminalTest, SignatureRowIsCutToTheWidth) {
    PtyProgram p(kDemo, 30, 12);
    started(p);
    p.send("map ");
    const Screen& s = p.screen();
    EXPECT_TRUE(p.waitFor([&](const Screen&) {
        return s.cursorRow() == "] map" && s.row(s.cursorRowIndex() - 1) == "map *<name:enum>* [players:in";
    })) << s.all();
}

TEST_F(TerminalTest, PipedLinesRunAndPrintPlainly) {
    // Not a terminal: every line runs as typed, case kept, the last one even
    // without its line break; the output holds the lines and nothing else.
    test::writeFile("input.txt", "Player.Name = Bob\r\nserver.gravity\nfoo\nserver.tick_rate = 5");
    const std::string command = std::string(kDemo) + " < input.txt > output.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string out = test::readFile("output.txt");
    const std::string expected = "player.name: Bob\n"
                                 "server.gravity: 9.810000\n"
                                 "Syntax Error: invalid command/function ('help' for help)\n"
                                 "server.tick_rate: 5\n";
    ASSERT_GE(out.size(), expected.size()) << out;
    EXPECT_EQ(out.substr(out.size() - expected.size()), expected);
    EXPECT_EQ(("\n" + out).find("\n] "), std::string::npos); // no prompt, no echoes
    EXPECT_EQ(out.find('\x1b'), std::string::npos); // no escape sequences
    const std::string saved = test::readFile("cvar.ini");
    EXPECT_NE(saved.find("4 player.name Bob\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("1 server.tick_rate 5\n"), std::string::npos) << saved;
}

} // namespace
} // namespace vorlik
