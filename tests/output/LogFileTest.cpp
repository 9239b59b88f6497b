// The log file "vorlik.log": what goes in, when it rotates, and what happens
// when it cannot be written.
#include "ConsoleFixture.h"
#include "output/LogFile.h"

#include <vorlik/CVarTrie.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// The log file is binary: read it as bytes on every platform.
std::string logBytes(const char* path = LogFile::kName) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path, "rb")) {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

int errorLinesStartingWith(const std::string& prefix) {
    int count = 0;
    for (const ConsoleLine& line : gConsole->scrollback)
        if (line.text.rfind(prefix, 0) == 0) {
            EXPECT_EQ(line.flags, LINE_ERROR);
            ++count;
        }
    return count;
}

// One line of exactly 1,000 bytes in the file, numbered.
std::string numbered(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%06d ", i);
    return text + std::string(992, 'x');
}

} // namespace

class LogFileTest : public ConsoleTest {
protected:
    void enter(const std::string& line) {
        console->commandLine = line;
        console->processKey(13);
    }
};

// Shown lines as they are, an executed command as the prompt showed it, a
// hidden line that is no command not at all; nothing before the log was on
// or after it was off.
TEST_F(LogFileTest, EveryLineOfASessionReadsLikeTheScreen) {
    console->print("before the log");
    ASSERT_TRUE(console->setLogFile(true));
    console->print("hello %d", 1);
    enter("add 1 2");
    enter("nosuch");
    console->addLine("a hidden note", LINE_HIDDEN);
    console->addLine("two\nrows", LINE_FUNCTION);
    enter("console.overlay");
    console->addLine("", LINE_TEXT);
    EXPECT_TRUE(console->setLogFile(false));
    console->print("after the log");
    delete console;
    console = newConsole();
    EXPECT_EQ(logBytes(), "hello 1\n"
                          "] add 1 2\n"
                          "Sum: 3.000000\n"
                          "] nosuch\n"
                          "Syntax Error: invalid command/function ('help' for help)\n"
                          "two\nrows\n"
                          "] console.overlay\n"
                          "console.overlay: 0.750000\n"
                          "\n");
}

// A log from an earlier run is continued, not replaced; lines are on disk as
// soon as they are shown.
TEST_F(LogFileTest, AppendsAndWritesEachLineAsItArrives) {
    writeFile(LogFile::kName, "an earlier run\n");
    ASSERT_TRUE(console->setLogFile(true));
    console->print("this run");
    EXPECT_EQ(logBytes(), "an earlier run\nthis run\n");
    enter("add 2 2");
    EXPECT_EQ(logBytes(), "an earlier run\nthis run\n] add 2 2\nSum: 4.000000\n");
}

// Past the cap the log becomes the one rotated file, replacing the one before,
// and a new log starts; between them they hold the newest lines, in order.
TEST_F(LogFileTest, RotatesOnceAtTheCap) {
    writeFile(LogFile::kRotatedName, "a rotation of long ago\n");
    ASSERT_TRUE(console->setLogFile(true));
    const int perFile = static_cast<int>(LogFile::kCap / 1000); // whole lines under the cap
    const int total = 2 * perFile + 10;
    for (int i = 0; i < total; ++i)
        console->addLine(numbered(i).c_str(), LINE_TEXT);
    std::string expectRotated, expectLog;
    for (int i = perFile; i < 2 * perFile; ++i)
        expectRotated += numbered(i) + "\n";
    for (int i = 2 * perFile; i < total; ++i)
        expectLog += numbered(i) + "\n";
    EXPECT_TRUE(logBytes(LogFile::kRotatedName) == expectRotated) << "rotated file differs";
    EXPECT_TRUE(logBytes() == expectLog) << "log differs";
    EXPECT_FALSE(std::filesystem::exists("vorlik.log.2"));
    EXPECT_EQ(errorLinesStartingWith("Log Error"), 0);
}

// A log already at the cap from an earlier run rotates at the first line.
TEST_F(LogFileTest, ALogAlreadyFullRotatesAtTheFirstLine) {
    const std::string full(static_cast<std::size_t>(LogFile::kCap), 'o');
    {
        std::FILE* f = std::fopen(LogFile::kName, "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(full.data(), 1, full.size(), f);
        std::fclose(f);
    }
    ASSERT_TRUE(console->setLogFile(true));
    console->print("first");
    EXPECT_TRUE(logBytes(LogFile::kRotatedName) == full);
    EXPECT_EQ(logBytes(), "first\n");
}

// The log cannot be opened: one error line, the console goes on, and no
// further line says it again until the host turns the log on once more.
TEST_F(LogFileTest, AFileThatCannotBeOpenedIsSaidOnce) {
    struct Case {
        const char* name;
        bool (*block)(); // false: this machine cannot show the case
    };
    const Case cases[] = {
        {"a directory in the log's place",
         [] { return std::filesystem::create_directory(LogFile::kName); }},
        {"a working directory without write permission",
         [] {
             std::filesystem::permissions(".", std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_exec);
             std::FILE* probe = std::fopen("probe", "w"); // root, or Windows, writes anyway
             if (probe)
                 std::fclose(probe);
             return probe == nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.block()) {
            std::filesystem::permissions(".", std::filesystem::perms::owner_all);
            continue;
        }
        EXPECT_FALSE(console->setLogFile(true));
        EXPECT_EQ(console->scrollback.front().text.rfind("Log Error: cannot open vorlik.log", 0),
                  0u)
            << console->scrollback.front().text;
        EXPECT_EQ(
            console->scrollback.front().text.substr(console->scrollback.front().text.size() - 16),
            "; the log is off");
        enter("add 1 2");
        console->print("goes on");
        console->render();
        EXPECT_EQ(console->scrollback[1].text, "Sum: 3.000000\n");
        EXPECT_EQ(errorLinesStartingWith("Log Error"), 1);
        EXPECT_FALSE(console->setLogFile(true));
        EXPECT_EQ(errorLinesStartingWith("Log Error"), 2);
        std::filesystem::permissions(".", std::filesystem::perms::owner_all);
        std::filesystem::remove(LogFile::kName);
        console->scrollback.clear();
    }
}

// A write that fails part-way through a session: said once, the log is off,
// the console goes on.
TEST_F(LogFileTest, AWriteThatFailsIsSaidOnce) {
#if defined(_WIN32)
    GTEST_SKIP() << "no /dev/full";
#else
    std::filesystem::create_symlink("/dev/full", LogFile::kName);
    ASSERT_TRUE(console->setLogFile(true)); // opens; the disk is full at the first line
    console->print("lost");
    ASSERT_GE(console->scrollback.size(), 2u);
    EXPECT_EQ(console->scrollback[1].text, "lost");
    EXPECT_EQ(console->scrollback[0].text,
              "Log Error: cannot write vorlik.log (No space left on device); the log is off");
    for (int i = 0; i < 5; ++i)
        console->print("more");
    enter("help");
    EXPECT_EQ(errorLinesStartingWith("Log Error"), 1);
#endif
}

class LogFileVariable : public LogFileTest {
protected:
    void SetUp() override {
        LogFileTest::SetUp();
        console->enableExtendedMode();
    }
    void TearDown() override {
        console->setLogFile(false); // the registry outlives the test: "console.log" back to 0
        LogFileTest::TearDown();
    }
    int logVariable() { return gCVarTrie.findLeaf("console.log")->cvar->value->i; }
};

// "console.log = 1" at the prompt starts the log with its own echo and result
// line; "console.log = 0" stops it after its result.
TEST_F(LogFileVariable, TheVariableTurnsTheLogOnAndOff) {
    enter("console.log = 1");
    console->print("through the variable");
    enter("console.log = 0");
    console->print("not logged");
    EXPECT_EQ(logBytes(), "] console.log = 1\nconsole.log: 1\nthrough the variable\n"
                          "] console.log = 0\nconsole.log: 0\n");
}

// Extended mode logs exactly what is drawn, in order: each command's echo
// before its output, from the echo of the command that turned the log on to
// the last line of the one that turned it off, whatever turned it.
TEST_F(LogFileVariable, ASessionLogsTheDrawnLinesWholeCommandsAtATime) {
    writeFile("off.cfg", "console.log = 0\necho In The Script\n");
    type("echo not yet\r");
    type("toggle console.log\r");
    type("Echo Mixed Case\r");
    type("nosuch; echo after\r");
    console->historyBack(); // recalled and run again: echoed again
    console->processKey(13);
    console->executeQuietly("echo quiet");
    console->print("printed");
    type("exec off.cfg\r");
    type("echo unlogged\r");
    type("console.log = 1\r");
    type("toggle console.log\r");
    EXPECT_EQ(logBytes(), "] toggle console.log\n"
                          "console.log: 1\n"
                          "] Echo Mixed Case\n"
                          "Mixed Case\n"
                          "] nosuch; echo after\n"
                          "Syntax Error: invalid command/function ('help' for help)\n"
                          "after\n"
                          "] nosuch; echo after\n"
                          "Syntax Error: invalid command/function ('help' for help)\n"
                          "after\n"
                          "quiet\n"
                          "printed\n"
                          "] exec off.cfg\n"
                          "console.log: 0\n"
                          "In The Script\n"
                          "] console.log = 1\n"
                          "console.log: 1\n"
                          "] toggle console.log\n"
                          "console.log: 0\n");
}

// A command that turns the log on and then deletes the console is logged whole.
const char* deleteConsole(std::vector<std::string>*) {
    delete gConsole;
    return "";
}

TEST_F(LogFileVariable, ACommandThatEndsTheConsoleIsLoggedWhole) {
    CVar("log.bye", deleteConsole);
    type("console.log = 1; log.bye\r");
    EXPECT_EQ(gConsole, nullptr);
    EXPECT_EQ(logBytes(), "] console.log = 1; log.bye\nconsole.log: 1\n");
    // A paste stops at the line that deleted the console.
    console = newConsole();
    console->enableExtendedMode();
    console->paste("log.bye\nconsole.log = 0\n");
    EXPECT_EQ(gConsole, nullptr);
    console = newConsole();
    console->enableExtendedMode();
}

// The variable tells the truth: the host's call sets it, a failure clears it,
// and it is saved as the console's other variables are.
TEST_F(LogFileVariable, TheVariableFollowsTheHostAndFailures) {
    ASSERT_TRUE(console->setLogFile(true));
    EXPECT_EQ(logVariable(), 1);
    console->setLogFile(false);
    EXPECT_EQ(logVariable(), 0);
    std::filesystem::remove(LogFile::kName);
    std::filesystem::create_directory(LogFile::kName);
    enter("console.log = 1");
    EXPECT_EQ(logVariable(), 0);
    EXPECT_EQ(errorLinesStartingWith("Log Error: cannot open vorlik.log"), 1);
    std::filesystem::remove(LogFile::kName);
    enter("console.log = 1");
    delete console;
    EXPECT_NE(readFile("cvar.ini").find("1 console.log 1\n"), std::string::npos);
    // A saved "console.log 1" starts the log as extended mode begins.
    console = newConsole();
    console->enableExtendedMode();
    console->print("next run");
    EXPECT_EQ(logBytes(), "] console.log = 1\nconsole.log: 1\nnext run\n");
}

class LogFileClassicMode : public TempDirTest {};

// Without extended mode the console registers and saves no variable of its
// output, whatever the host turns on. A fresh process, so that no other test
// has registered them.
TEST_F(LogFileClassicMode, SavesNoVariableOfItsOwn) {
    EXPECT_EXIT(
        {
            Console* console = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
            console->setLogFile(true);
            console->setFontSize(20);
            console->render();
            delete console;
            const std::string saved = readFile("cvar.ini");
            const bool clean = saved.find("console.log") == std::string::npos &&
                               saved.find("console.font_size") == std::string::npos &&
                               !cvarExists("console.log") && !cvarExists("console.font_size");
            std::exit(clean ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
