// The console's files against links, pipes, devices and huge files (POSIX: the
// cases make links and pipes and limit a child's address space). The working
// folder is "inside", a folder of the test's temporary directory, and
// "secret.cfg" lies beside it, outside.
#include "ChildProcess.h"
#include "TestSupport.h"

#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORLIK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VORLIK_SANITIZED 1
#endif
#endif

// The texts of the lines the action added to gConsole's scrollback, oldest first.
std::vector<std::string> linesAddedBy(const std::function<void()>& action) {
    const ConsoleLine* newestBefore =
        gConsole->scrollback.empty() ? nullptr : &gConsole->scrollback.front();
    action();
    std::vector<std::string> added;
    for (const ConsoleLine& line : gConsole->scrollback) {
        if (&line == newestBefore)
            break;
        if (!(line.flags & LINE_ECHO)) // extended mode draws each command again
            added.insert(added.begin(), line.text);
    }
    return added;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

Console* newConsole() {
    return new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
}

// What Enter on `line` added after the command line (and its drawn echo).
std::vector<std::string> run(const std::string& line) {
    gConsole->commandLine = line;
    std::vector<std::string> added = linesAddedBy([] { gConsole->processKey(13); });
    if (!added.empty())
        added.erase(added.begin());
    return added;
}

// The texts of every line in gConsole's scrollback, oldest first.
std::vector<std::string> allLines() {
    std::vector<std::string> lines;
    for (const ConsoleLine& line : gConsole->scrollback)
        lines.insert(lines.begin(), line.text);
    return lines;
}

bool isFifo(const char* path) {
    struct stat st;
    return ::lstat(path, &st) == 0 && S_ISFIFO(st.st_mode);
}

std::string linkTarget(const char* path) {
    std::error_code ec;
    return std::filesystem::read_symlink(path, ec).string();
}

class Files : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        writeFile("secret.cfg", "echo secret");
        std::filesystem::create_directory("inside");
        ASSERT_EQ(::chdir("inside"), 0);
        inside = dir + "/inside";
    }
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }
    std::string inside;
};

//-----------------------------------------------------------------------------
// exec and its links
//-----------------------------------------------------------------------------

TEST_F(Files, ExecRunsOnlyWhatStaysInsideTheWorkingFolder) {
    std::filesystem::create_directory("sub");
    writeFile("sub/x.cfg", "echo inside");
    const struct {
        const char* name;
        std::string target;
    } links[] = {
        {"file.cfg", "../secret.cfg"},       // a file link out
        {"abs.cfg", dir + "/secret.cfg"},    // the same, absolute
        {"up", ".."},                        // a folder link out
        {"root", "/"},                       // the root
        {"same.cfg", "sub/x.cfg"},           // a file link that stays inside
        {"absin.cfg", inside + "/sub/x.cfg"}, // absolute, and inside
        {"subdir", "sub"},                   // a folder link that stays inside
        {"round.cfg", "../inside/sub/x.cfg"}, // out and back in
    };
    for (const auto& link : links)
        ASSERT_EQ(::symlink(link.target.c_str(), link.name), 0) << link.name;
    newConsole()->enableExtendedMode();

    const std::string out = "Function 'exec' Error: '";
    const struct {
        const char* line;
        std::vector<std::string> lines;
    } cases[] = {
        {"exec file.cfg", {out + "file.cfg' leads outside the working folder"}},
        {"exec abs.cfg", {out + "abs.cfg' leads outside the working folder"}},
        {"exec up/secret.cfg", {out + "up/secret.cfg' leads outside the working folder"}},
        {"exec root/etc/passwd", {out + "root/etc/passwd' leads outside the working folder"}},
        {"exec same.cfg", {"inside"}},
        {"exec absin.cfg", {"inside"}},
        {"exec subdir/x.cfg", {"inside"}},
        {"exec round.cfg", {"inside"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), c.lines);
    }
}

TEST_F(Files, TabAfterExecOffersOnlyWhatExecRuns) {
    writeFile("plain.cfg", "");
    ASSERT_EQ(::symlink("plain.cfg", "near.cfg"), 0);
    ASSERT_EQ(::symlink("../secret.cfg", "far.cfg"), 0);
    ASSERT_EQ(::symlink((dir + "/secret.cfg").c_str(), "farther.cfg"), 0);
    ASSERT_EQ(::mkfifo("fifo.cfg", 0600), 0);
    newConsole()->enableExtendedMode();
    gConsole->commandLine = "exec ";
    EXPECT_EQ(linesAddedBy([] { gConsole->complete(); }),
              std::vector<std::string>{"Suggestions: near.cfg plain.cfg "});
    gConsole->commandLine = "exec fa";
    EXPECT_EQ(linesAddedBy([] { gConsole->complete(); }), std::vector<std::string>{});
    EXPECT_EQ(gConsole->commandLine, "exec fa");
}

//-----------------------------------------------------------------------------
// Pipes and devices under the names of the console's files
//-----------------------------------------------------------------------------

// Each case runs in a child that an alarm ends if it hangs; the child reports
// the lines the console showed.
TEST_F(Files, PipesAndDevicesAreRefusedInOneLineAndLeftAlone) {
    const std::string notCvar =
        "cvar.ini is not a plain file: the variables were not loaded and will not be saved";
    const std::string notHistory =
        "console_history.txt is not a plain file: the history is neither read nor saved";
    const std::string logPipe =
        "Log Error: vorlik.log is a pipe, which would hold the console up; the log is off";
    const struct {
        const char* what;
        const char* name;   // made a pipe, or a link to /dev/zero
        bool pipe;
        const char* saved;  // the "cvar.ini" beside it, if any
        std::function<void()> action;
        std::string line;
    } cases[] = {
        {"cvar.ini a pipe", "cvar.ini", true, nullptr, [] { newConsole(); }, notCvar},
        {"cvar.ini /dev/zero", "cvar.ini", false, nullptr, [] { newConsole(); }, notCvar},
        {"history a pipe", "console_history.txt", true, nullptr,
         [] { newConsole()->enableExtendedMode(); }, notHistory},
        {"history /dev/zero", "console_history.txt", false, nullptr,
         [] { newConsole()->enableExtendedMode(); }, notHistory},
        {"the log a pipe", "vorlik.log", true, nullptr,
         [] { newConsole()->setLogFile(true); }, logPipe},
        {"the log a pipe, turned on by cvar.ini", "vorlik.log", true, "1 console.log 1\n",
         [] { newConsole()->enableExtendedMode(); }, logPipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(c.name);
        if (c.pipe)
            ASSERT_EQ(::mkfifo(c.name, 0600), 0);
        else
            ASSERT_EQ(::symlink("/dev/zero", c.name), 0);
        if (c.saved)
            writeFile("cvar.ini", c.saved);
        ChildResult child = runInChild([&](int fd) {
            ::alarm(10);
            c.action();
            std::vector<std::string> lines = allLines();
            run("echo entered"); // the history saves here
            delete gConsole;     // and everything saves here
            writeAll(fd, joined(lines));
            return 0;
        });
        EXPECT_EQ(child.status, 0) << "the child hung (142) or crashed";
        if (child.status == 0) {
            EXPECT_NE(child.output.find(c.line + "\n"), std::string::npos) << child.output;
            if (c.pipe)
                EXPECT_TRUE(isFifo(c.name)) << "the pipe was replaced";
            else
                EXPECT_EQ(linkTarget(c.name), "/dev/zero") << "the link was replaced";
        }
        std::filesystem::remove(c.name);
        std::filesystem::remove("cvar.ini");
    }
}

//-----------------------------------------------------------------------------
// Files far larger than what is kept
//-----------------------------------------------------------------------------

#if defined(VORLIK_SANITIZED)
TEST_F(Files, HugeFilesLoadWithinASmallAddressSpace) {
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
}
#else
// A file of `size` bytes that takes no room on disk: NUL bytes but for the
// text written at its start and at its end.
void writeSparse(const char* path, const std::string& head, long long size,
                 const std::string& tail) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - static_cast<long long>(tail.size())),
              static_cast<ssize_t>(tail.size()));
    ::close(fd);
}

// The child's address space may grow by this much past what it has mapped.
const long long kRoom = 96ll << 20;

bool limitAddressSpace() {
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    if (pages <= 0)
        return false;
    const rlim_t limit = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + kRoom;
    struct rlimit r = {limit, limit};
    return ::setrlimit(RLIMIT_AS, &r) == 0;
}

TEST_F(Files, HugeFilesLoadWithinASmallAddressSpace) {
    const long long kName = 256ll << 20, kHistory = 1ll << 30, kScript = 1ll << 30;
    const struct {
        const char* what;
        const char* file;
        std::string head;
        long long size;
        std::string tail;
        std::function<std::string()> action; // in the child, under the limit
        std::string expected;
    } cases[] = {
        {"cvar.ini with a name of 256 MiB", "cvar.ini", "1 ", kName, " 5\n1 b.i 6\n",
         [] {
             newConsole();
             std::string report = std::to_string(CVar("b.i", 0).getInt()) + " ";
             delete gConsole; // saves, without the name it skipped
             return report + std::to_string(readFile("cvar.ini").size() < 4096);
         },
         "6 1"},
        {"a history file of 1 GiB, one entry", "console_history.txt", "", kHistory,
         "\nkept\n",
         [] {
             newConsole()->enableExtendedMode();
             run("after");
             return readFile("console_history.txt"); // cut to what it keeps
         },
         "kept\nafter\n"},
        {"a script of 1 GiB, one line", "big.cfg", "", kScript, "\necho after\n",
         [] {
             newConsole()->enableExtendedMode();
             return joined(run("exec big.cfg"));
         },
         "'big.cfg' line 1 is longer than 1 MiB: not run\nafter\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeSparse(c.file, c.head, c.size, c.tail);
        ChildResult child = runInChild([&](int fd) {
            if (!limitAddressSpace())
                return 2;
            try {
                writeAll(fd, c.action());
            } catch (const std::bad_alloc&) {
                return 3;
            }
            return 0;
        });
        std::filesystem::remove(c.file);
        std::filesystem::remove("cvar.ini");
        EXPECT_EQ(child.status, 0) << "ran out of memory (3) or crashed";
        if (child.status == 0) {
            EXPECT_EQ(child.output, c.expected);
        }
    }
}
#endif

//-----------------------------------------------------------------------------
// The start-up script
//-----------------------------------------------------------------------------

TEST_F(Files, TheStartupScriptSaysWhereItWasCut) {
    std::string lines;
    for (int i = 0; i < 10001; ++i)
        lines += "cut.i = " + std::to_string(i) + "\n";
    writeFile("autoexec.cfg", lines);
    CVar cut("cut.i", -1);
    newConsole();
    std::vector<std::string> shown = linesAddedBy([] { gConsole->enableExtendedMode(); });
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(),
              "autoexec.cfg: stopped after 10000 script lines: do the scripts run each other?");
    EXPECT_EQ(cut.getInt(), 9999);
    std::vector<std::string> exec = run("exec autoexec.cfg");
    ASSERT_FALSE(exec.empty());
    EXPECT_EQ(exec.back(),
              "Function 'exec' Error: stopped after 10000 script lines: do the scripts run each "
              "other?");
}

TEST_F(Files, AStartupScriptThatLeadsOutsideIsNotRun) {
    ASSERT_EQ(::symlink("../secret.cfg", "autoexec.cfg"), 0);
    newConsole();
    EXPECT_EQ(linesAddedBy([] { gConsole->enableExtendedMode(); }),
              std::vector<std::string>{"autoexec.cfg leads outside the working folder: not run"});
}

//-----------------------------------------------------------------------------
// The history file, appended to
//-----------------------------------------------------------------------------

// A save adds the new entries to the file, whatever another program did to
// it meanwhile: its entries stay, and a file it replaced or removed is not
// written whole again over its work.
TEST_F(Files, TheHistoryFileAlwaysHoldsTheHistory) {
    const char* const kFile = "console_history.txt";
    writeFile(kFile, "old\n");
    newConsole()->enableExtendedMode();
    const struct {
        const char* what;
        std::function<void()> before;
        const char* line;
        std::string file;
    } steps[] = {
        {"the first save", [] {}, "a", "old\na\n"},
        {"appended", [] {}, "b", "old\na\nb\n"},
        {"a repeat", [] {}, "b", "old\na\nb\n"},
        {"replaced by another program", [&] { writeFile(kFile, "other\n"); }, "c", "other\nc\n"},
        {"grown by another program", [&] { writeFile(kFile, readFile(kFile) + "x\n"); }, "d",
         "other\nc\nx\nd\n"},
        {"removed", [&] { std::filesystem::remove(kFile); }, "e", "e\n"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        run(step.line);
        EXPECT_EQ(readFile(kFile), step.file);
    }
}

} // namespace
