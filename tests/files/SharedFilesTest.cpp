// Files that two programs share, or that a kill cuts: the history appended by
// both and cut part-way, "cvar.ini" saved by both, a folder swapped for a link
// while scripts run, "vorlik.log" linked out, files past their bounds (POSIX:
// the cases fork, make links and swap folders). The working folder is
// "inside", a folder of the test's temporary directory; "outside" lies beside it.
#include "ChildProcess.h"
#include "TestSupport.h"

#include "language/ExtendedBuiltins.h"
#include "prompt/CommandHistory.h"
#include "registry/CVarInfo.h"

#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__linux__)
#include <linux/fs.h> // RENAME_EXCHANGE
#endif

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

const char* const kHistory = "console_history.txt";

Console* newConsole() {
    return new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
}

// The lines an action added to the scrollback, oldest first.
std::vector<std::string> linesAddedBy(const std::function<void()>& action) {
    const ConsoleLine* before =
        gConsole->scrollback.empty() ? nullptr : &gConsole->scrollback.front();
    action();
    std::vector<std::string> added;
    for (const ConsoleLine& shown : gConsole->scrollback) {
        if (&shown == before)
            break;
        if (!(shown.flags & LINE_ECHO))
            added.insert(added.begin(), shown.text);
    }
    return added;
}

// The lines Enter on `line` added after its echo, oldest first.
std::vector<std::string> run(const std::string& line) {
    gConsole->commandLine = line;
    std::vector<std::string> added = linesAddedBy([] { gConsole->processKey(13); });
    if (!added.empty())
        added.erase(added.begin()); // the command as typed
    return added;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Children that start their work together: each says it is ready and waits
// until the parent has heard from all of them.
class Barrier {
public:
    Barrier() {
        if (::pipe(ready_) != 0 || ::pipe(go_) != 0)
            ready_[0] = -1;
    }
    ~Barrier() {
        for (int fd : {ready_[0], ready_[1], go_[0], go_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    bool ok() const { return ready_[0] >= 0; }
    void arrive() { // in a child, which closes its copy of the end the parent closes
        ::close(go_[1]);
        go_[1] = -1;
        char c = 1;
        if (::write(ready_[1], &c, 1) != 1)
            return;
        while (::read(go_[0], &c, 1) < 0 && errno == EINTR) {
        }
    }
    void release(int children) { // in the parent
        char c;
        for (int i = 0; i < children; ++i)
            while (::read(ready_[0], &c, 1) < 0 && errno == EINTR) {
            }
        ::close(go_[1]); // every child's read ends
        go_[1] = -1;
    }

private:
    int ready_[2] = {-1, -1}, go_[2] = {-1, -1};
};

pid_t spawn(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    return pid;
}

int exitCode(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class SharedFiles : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        std::filesystem::create_directory("outside");
        writeFile("outside/x.cfg", "echo outside");
        writeFile("outside/victim", "untouched\n");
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
// The history file
//-----------------------------------------------------------------------------

// An append cut short leaves NUL bytes where its end would be: the loader
// drops that last line, and the next save cuts it off before appending. A
// last line without its line feed but no NUL was written by hand and stays.
TEST_F(SharedFiles, AHistoryAppendCutShortIsDroppedAndNeverWrittenBack) {
    using namespace std::string_literals;
    const struct {
        const char* what;
        std::string file;
        std::vector<std::string> loaded; // oldest first
        std::string saved;               // after "d" is entered
    } cases[] = {
        {"cut inside the entry", "a\nb\ncc\0\0\0"s, {"a", "b"}, "a\nb\nd\n"},
        {"cut before its first byte", "a\nb\n\0\0\0\0"s, {"a", "b"}, "a\nb\nd\n"},
        {"cut after an escape", "a\nb\nx\\n\0"s, {"a", "b"}, "a\nb\nd\n"},
        {"nothing but the cut", "\0\0"s, {}, "d\n"},
        {"a last line edited by hand", "a\nb", {"a", "b"}, "a\nb\nd\n"},
        {"NUL inside a whole entry", "a\0b\n"s, {"a\0b"s}, "a\0b\nd\n"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(kHistory, c.file);
        CommandHistory history;
        history.load(kHistory);
        std::vector<std::string> loaded;
        for (std::size_t i = 0; i < history.size(); ++i)
            loaded.push_back(history.oldestFirst(i));
        EXPECT_EQ(loaded, c.loaded);
        history.add("d", 1);
        ASSERT_TRUE(history.save(kHistory));
        EXPECT_EQ(readFile(kHistory), c.saved);
    }
}

// With a full history each Enter appends its entry to the same file; only
// once the file holds twice the bound is it replaced by the newest entries.
TEST_F(SharedFiles, AFullHistoryAppendsAndCompactsRarely) {
    std::string file;
    for (std::size_t i = 0; i < CommandHistory::kMaxEntries; ++i)
        file += "old" + std::to_string(i) + "\n";
    writeFile(kHistory, file);
    CommandHistory history;
    ASSERT_TRUE(history.load(kHistory));
    struct stat before;
    ASSERT_EQ(::stat(kHistory, &before), 0);
    int replaced = 0;
    ino_t last = before.st_ino;
    for (std::size_t i = 0; i < 2 * CommandHistory::kMaxEntries; ++i) {
        const long long size = static_cast<long long>(std::filesystem::file_size(kHistory));
        const std::string entry = "new" + std::to_string(i);
        history.add(entry, i + 1);
        ASSERT_TRUE(history.save(kHistory));
        struct stat now;
        ASSERT_EQ(::stat(kHistory, &now), 0);
        if (now.st_ino != last) {
            ++replaced;
            last = now.st_ino;
        } else {
            ASSERT_EQ(now.st_size, size + static_cast<long long>(entry.size()) + 1)
                << "appended one entry at " << i;
        }
    }
    EXPECT_GE(replaced, 1) << "the file is compacted";
    EXPECT_LE(replaced, 2) << "and not at every Enter";
    EXPECT_LE(lines(readFile(kHistory)).size(), 2 * CommandHistory::kMaxEntries);
    CommandHistory loaded;
    ASSERT_TRUE(loaded.load(kHistory));
    ASSERT_EQ(loaded.size(), CommandHistory::kMaxEntries);
    EXPECT_EQ(loaded.newest(0), "new1999");
    EXPECT_EQ(loaded.newest(999), "new1000");
}

// A child appends entries of 200 KB (fsync'd, several pages each) until it is
// killed; after every kill each loaded entry is whole, and so is the file
// the next append leaves (it cuts off what the kill left).
TEST_F(SharedFiles, KilledWhileAppendingTheHistoryLeavesOnlyWholeEntries) {
    const int kKills = 40;
    const std::size_t kEntry = 200 * 1000;
    auto whole = [&](const std::string& entry) {
        return entry.compare(0, 5, "after") == 0 ||
               (entry.size() == kEntry && entry.find_first_not_of(entry[0]) == std::string::npos);
    };
    std::mt19937 random(2027);
    std::uniform_int_distribution<long> delay(500, 40000);
    for (int kill = 0; kill < kKills; ++kill) {
        ASSERT_TRUE(killWhileRunning(
            [&] {
                CommandHistory history;
                history.load(kHistory);
                for (int i = kill;; ++i) {
                    history.add(std::string(kEntry, static_cast<char>('a' + i % 26)), 0);
                    history.save(kHistory);
                }
            },
            delay(random)));
        CommandHistory loaded;
        loaded.load(kHistory);
        for (std::size_t i = 0; i < loaded.size(); ++i)
            ASSERT_TRUE(whole(loaded.oldestFirst(i)))
                << "after kill " << kill << ": entry " << i << " of "
                << loaded.oldestFirst(i).size() << " bytes";
        loaded.add("after" + std::to_string(kill), 1); // new, so the save appends
        ASSERT_TRUE(loaded.save(kHistory));
        for (const std::string& line : lines(readFile(kHistory)))
            ASSERT_TRUE(whole(line)) << "after kill " << kill << ": a line of " << line.size();
    }
}

// Two programs that loaded the same history each append 300 entries at once:
// the file keeps all 600, each whole.
TEST_F(SharedFiles, TwoProgramsAppendingTheHistoryKeepEveryEntry) {
    writeFile(kHistory, "start\n");
    Barrier barrier;
    ASSERT_TRUE(barrier.ok());
    auto program = [&](char tag) {
        return spawn([&barrier, tag] {
            CommandHistory history;
            history.load(kHistory);
            barrier.arrive();
            for (int i = 0; i < 300; ++i) {
                history.add(std::string(1, tag) + std::to_string(i), 0);
                if (!history.save(kHistory))
                    return 1;
            }
            return 0;
        });
    };
    const pid_t a = program('a'), b = program('b');
    barrier.release(2);
    EXPECT_EQ(exitCode(a), 0);
    EXPECT_EQ(exitCode(b), 0);
    int fromA = 0, fromB = 0;
    for (const std::string& line : lines(readFile(kHistory))) {
        ASSERT_TRUE(line == "start" || line[0] == 'a' || line[0] == 'b') << line;
        (line[0] == 'a' ? fromA : line[0] == 'b' ? fromB : fromA) += line != "start";
    }
    EXPECT_EQ(fromA, 300);
    EXPECT_EQ(fromB, 300);
}

//-----------------------------------------------------------------------------
// "cvar.ini" saved by two programs
//-----------------------------------------------------------------------------

// The same program run twice in one folder: each sets its own variable (one
// through the registry, one by writing the cell) and exits. Whichever saves
// last, both values are in the file, and a variable only the first one knows
// survives the second's save.
TEST_F(SharedFiles, TwoProgramsSavingCvarIniKeepWhatEachSet) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove("cvar.ini");
        Barrier barrier;
        ASSERT_TRUE(barrier.ok());
        auto program = [&](const char* mine, bool alone) {
            return spawn([&barrier, mine, alone] {
                CVar a("a.only", 0), b("b.only", 0);
                CVar lonely(alone ? "a.alone" : "b.unset", 0);
                loadCVars();
                barrier.arrive();
                CVar own(mine, 0);
                if (alone) {
                    own.value->i = 7; // code that writes the cell, past the registry
                    if (!cvarSetFromText(&lonely, "3"))
                        return 1;
                } else if (!cvarSetFromText(&own, "7")) {
                    return 1;
                }
                saveCVars();
                return 0;
            });
        };
        const pid_t first = program("a.only", true), second = program("b.only", false);
        barrier.release(2);
        EXPECT_EQ(exitCode(first), 0);
        EXPECT_EQ(exitCode(second), 0);
        const std::string file = readFile("cvar.ini");
        EXPECT_NE(file.find("1 a.only 7\n"), std::string::npos) << file;
        EXPECT_NE(file.find("1 b.only 7\n"), std::string::npos) << file;
        EXPECT_NE(file.find("1 a.alone 3\n"), std::string::npos) << file;
    }
}

// With one program the merge changes nothing: the file is its registry in
// order, and a record it loaded but no longer saves is gone as before.
TEST_F(SharedFiles, OneProgramWritesTheSameCvarIniBytes) {
    writeFile("cvar.ini", "1 solo.b 2\n2 solo.a 0.5\n1 solo.gone 9\n");
    ChildResult child = runInChild([](int fd) {
        CVar b("solo.b", 0), a("solo.a", 0.0f), gone("solo.gone", 0, CVarOptions().noSave());
        loadCVars();
        cvarSetFromText(&b, "4");
        saveCVars();
        const std::string once = readFile("cvar.ini");
        saveCVars();
        writeAll(fd, once == readFile("cvar.ini") ? once : "changed at the second save");
        return 0;
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, "1 solo.b 4\n2 solo.a 0.500000\n");
}

// Two programs save "cvar.ini" over and over while the parent reads it: a
// reader sees a whole file every time, and no temporary file stays.
TEST_F(SharedFiles, AReaderNeverSeesAnEmptyOrPartialCvarIni) {
    const int kVariables = 300, kSaves = 150, kReads = 3000;
    auto program = [&](int seed) {
        return spawn([seed] {
            std::vector<CVar> variables;
            for (int i = 0; i < kVariables; ++i)
                variables.emplace_back("many." + std::to_string(i), seed * 1000 + i);
            loadCVars();
            for (int i = 0; i < kSaves; ++i)
                saveCVars();
            return 0;
        });
    };
    ChildResult first = runInChild([&](int) {
        for (int i = 0; i < kVariables; ++i)
            CVar("many." + std::to_string(i), i);
        saveCVars();
        return 0;
    });
    ASSERT_EQ(first.status, 0);
    const pid_t a = program(1), b = program(2);
    int bad = 0;
    for (int i = 0; i < kReads; ++i) {
        const std::string file = readFile("cvar.ini");
        const std::vector<std::string> records = lines(file);
        if (file.empty() || file.back() != '\n' || records.size() != kVariables)
            ++bad;
    }
    EXPECT_EQ(exitCode(a), 0);
    EXPECT_EQ(exitCode(b), 0);
    EXPECT_EQ(bad, 0) << "reads of an empty or partial file";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"cvar.ini"});
}

//-----------------------------------------------------------------------------
// exec while a folder is swapped for a link
//-----------------------------------------------------------------------------

#if defined(__linux__) && defined(SYS_renameat2)
// A thread swaps "sub" between a real folder and a link to the folder
// outside, atomically, while exec runs a script through it, by a relative
// path and through an absolute link into the working folder. The outside
// script never runs; the inside one does.
TEST_F(SharedFiles, ExecNeverRunsAScriptOfAFolderSwappedForALink) {
    std::filesystem::create_directory("sub");
    writeFile("sub/x.cfg", "echo inside");
    ASSERT_EQ(::symlink("../outside", "swap"), 0);
    ASSERT_EQ(::symlink((inside + "/sub").c_str(), "abs"), 0);
    newConsole()->enableExtendedMode();
    for (const char* line : {"exec sub/x.cfg", "exec abs/x.cfg"}) {
        SCOPED_TRACE(line);
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            while (!stop)
                ::syscall(SYS_renameat2, AT_FDCWD, "sub", AT_FDCWD, "swap", RENAME_EXCHANGE);
        });
        int ranInside = 0, ranOutside = 0;
        gConsole->commandLine = line;
        for (int i = 0; i < 4000; ++i) {
            // Executed without Enter, so that no history entry is saved each time.
            for (const std::string& shown : linesAddedBy([] { gConsole->execute(); })) {
                ranInside += shown == "inside";
                ranOutside += shown == "outside";
            }
        }
        stop = true;
        swapper.join();
        EXPECT_EQ(ranOutside, 0);
        EXPECT_GT(ranInside, 0);
    }
}
#endif

//-----------------------------------------------------------------------------
// The script limit
//-----------------------------------------------------------------------------

// A script of one line that runs itself many times over, joined with ';':
// the limit counts each command, so ten times the line runs no more commands.
TEST_F(SharedFiles, TheScriptLimitCountsCommandsNotLines) {
    const int kLimit = 300;
    const struct {
        const char* what;
        int perLine, lines;
    } cases[] = {
        {"one line of 500 commands", 500, 1},
        {"one line of 5000 commands", 5000, 1},
        {"20 lines of 50", 50, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string line;
        for (int i = 0; i < c.perLine; ++i)
            line += "tick;exec loop.cfg;";
        std::string script;
        for (int i = 0; i < c.lines; ++i)
            script += line + "\n";
        writeFile("loop.cfg", script);
        ChildResult child = runInChild([&](int fd) {
            ::alarm(60);
            static int ticks = 0;
            CVar("tick", [](std::vector<std::string>*) -> const char* {
                ++ticks;
                return "";
            });
            newConsole()->enableExtendedMode();
            setScriptLineLimit(kLimit);
            const std::vector<std::string> shown = run("exec loop.cfg");
            writeAll(fd, std::to_string(ticks) + " " + (shown.empty() ? "" : shown.back()));
            return 0;
        });
        EXPECT_EQ(child.status, 0) << "stopped by the alarm (142)";
        const std::size_t space = child.output.find(' ');
        ASSERT_NE(space, std::string::npos);
        EXPECT_LE(std::stoi(child.output.substr(0, space)), kLimit);
        EXPECT_EQ(child.output.substr(space + 1),
                  "Function 'exec' Error: stopped after 300 script lines: do the scripts run "
                  "each other?");
    }
}

//-----------------------------------------------------------------------------
// The log
//-----------------------------------------------------------------------------

// "vorlik.log" as a link: written through only to a file in the working folder.
TEST_F(SharedFiles, TheLogIsNeverWrittenThroughALinkOut) {
    const std::string refused = "Log Error: vorlik.log leads outside the working folder: not "
                                "written through; the log is off";
    std::filesystem::create_directory("logs");
    const struct {
        const char* what;
        std::string target;
        bool opens;
        const char* written; // the file the lines reach, if any
    } cases[] = {
        {"a link to a file outside", "../outside/victim", false, nullptr},
        {"the same, absolute", dir + "/outside/victim", false, nullptr},
        {"a link to a file inside", "logs/kept.log", true, "logs/kept.log"},
        {"absolute, and inside", inside + "/logs/abs.log", true, "logs/abs.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("vorlik.log");
        ASSERT_EQ(::symlink(c.target.c_str(), "vorlik.log"), 0);
        newConsole();
        EXPECT_EQ(gConsole->setLogFile(true), c.opens);
        bool said = false;
        for (const ConsoleLine& shown : gConsole->scrollback)
            said = said || shown.text == refused;
        gConsole->print("a logged line");
        delete gConsole;
        EXPECT_EQ(readFile(dir + "/outside/victim"), "untouched\n");
        if (c.written) {
            EXPECT_NE(readFile(c.written).find("a logged line\n"), std::string::npos);
        }
        EXPECT_EQ(said, !c.opens);
        std::filesystem::remove("cvar.ini");
    }
}

//-----------------------------------------------------------------------------
// "cvar.ini" past its bounds
//-----------------------------------------------------------------------------

#if !defined(VORLIK_SANITIZED)
// The child may grow by this much past what it has mapped.
const long long kRoom = 512ll << 20;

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

// 50 names of almost a mebibyte cost a trie node a byte each: past 2 MiB of
// names unknown to the registry the records are skipped, with one line.
// Past 64 MiB of names and values the rest of the file is.
TEST_F(SharedFiles, CvarIniPastItsBoundsLoadsInBoundedMemory) {
    std::string names;
    for (int i = 0; i < 50; ++i)
        names += "1 " + std::string((1 << 20) - 8, static_cast<char>('a' + i % 26)) +
                 std::to_string(i) + " 5\n";
    std::string values;
    for (int i = 0; i < 70; ++i)
        values += "9 skipped." + std::to_string(i) + " " + std::string(1 << 20, 'v') + "\n";
    const struct {
        const char* what;
        std::string file;
        std::string report; // the line, then whether each name was loaded
    } cases[] = {
        {"50 long names", names + "1 after.names 6\n",
         "cvar.ini names more than 2 MiB of unknown variables: the records past them were "
         "skipped 0 0 0"},
        {"70 MiB of values", "1 before.values 6\n" + values + "1 after.values 6\n",
         "cvar.ini holds more than 64 MiB of names and values: the records past them were "
         "skipped 0 1 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("cvar.ini", c.file);
        ChildResult child = runInChild([&](int fd) {
            if (!limitAddressSpace())
                return 2;
            try {
                const char* line = loadCVarsReporting();
                std::string report = line ? line : "no line";
                for (const char* name : {"after.names", "before.values", "after.values"})
                    report += std::string(" ") + (cvarExists(name) ? "1" : "0");
                writeAll(fd, report);
            } catch (const std::bad_alloc&) {
                return 3;
            }
            return 0;
        });
        EXPECT_EQ(child.status, 0) << "ran out of memory (3) or crashed";
        EXPECT_EQ(child.output, c.report);
    }
}
#endif

} // namespace
