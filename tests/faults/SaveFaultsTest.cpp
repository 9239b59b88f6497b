// A save that cannot complete leaves the previous "cvar.ini" byte for byte,
// and a save killed at any moment leaves either the old or the new file.
#include "ChildProcess.h"
#include "RegistryTest.h"

#include <vorlik/CVar.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vorlik;
using namespace vorlik::test;

namespace {

std::vector<std::string> directoryEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string kOldFile = "1 old.kept 42\n2 old.other 0.500000\n";

// Many variables, so the new contents are far larger than any limit below.
void registerMany(const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i)
        CVar(prefix + std::to_string(i), i);
}

} // namespace

class SaveFaults : public RegistryTest {};

TEST_F(SaveFaults, FileSizeLimitStopsTheWritePartWay) {
    struct Case {
        const char* what;
        rlim_t limit; // RLIM_INFINITY: the control, where the save goes through
    };
    const Case cases[] = {
        {"limit below the old file's size", 16},
        {"limit inside the new contents", 4096},
        {"no limit", RLIM_INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("cvar.ini", kOldFile);
        ChildResult child = runInChild([&](int) {
            std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
            registerMany("fsize.variable.", 2000);
            struct rlimit limit = {c.limit, c.limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 2;
            saveCVars();
            return 0;
        });
        ASSERT_EQ(child.status, 0);
        EXPECT_EQ(directoryEntries(dir), std::vector<std::string>{"cvar.ini"}); // no temp file
        std::string now = readFile("cvar.ini");
        if (c.limit == RLIM_INFINITY) {
            EXPECT_NE(now.find("1 fsize.variable.1999 1999\n"), std::string::npos);
            EXPECT_GT(now.size(), 4096u);
        } else {
            EXPECT_EQ(now, kOldFile);
        }
    }
}

TEST_F(SaveFaults, DirectoryInPlaceOfTheFileIsLeftAlone) {
    std::filesystem::create_directory("cvar.ini");
    writeFile("cvar.ini/inside", "untouched");
    CVar("dirfault.variable", 3);

    saveCVars();
    loadCVars(); // cannot be read: loads nothing

    EXPECT_TRUE(std::filesystem::is_directory("cvar.ini"));
    EXPECT_EQ(directoryEntries(dir), std::vector<std::string>{"cvar.ini"}); // no temp file
    EXPECT_EQ(directoryEntries(dir + "/cvar.ini"), std::vector<std::string>{"inside"});
    EXPECT_EQ(readFile("cvar.ini/inside"), "untouched");
    EXPECT_EQ(CVar("dirfault.variable", 0).getInt(), 3);
}

// The child saves in a loop, old values and new values in turn; the parent
// kills it with SIGKILL after a random delay, a few hundred times.
TEST_F(SaveFaults, KilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    const int kVariables = 1000, kKills = 300;
    std::vector<CVar*> vars;
    for (int i = 0; i < kVariables; ++i)
        vars.push_back(new CVar("kill.variable." + std::to_string(i), 0));
    auto setAll = [&](bool newer) {
        for (int i = 0; i < kVariables; ++i)
            vars[i]->value->i = newer ? 1000000 + i * 7 : i;
    };

    setAll(true);
    saveCVars();
    const std::string newFile = readFile("cvar.ini");
    setAll(false);
    auto start = std::chrono::steady_clock::now();
    saveCVars();
    const auto saveTime = std::chrono::steady_clock::now() - start;
    const std::string oldFile = readFile("cvar.ini");
    ASSERT_NE(oldFile, newFile);

    std::mt19937 random(12345);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(saveTime * 4).count();
    std::uniform_int_distribution<long> delay(0, span + 200);
    int sawOld = 0, sawNew = 0, tempsLeft = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            if (::write(ready[1], "r", 1) != 1)
                ::_exit(3);
            for (bool newer = true;; newer = !newer) {
                setAll(newer);
                saveCVars();
            }
        }
        ::close(ready[1]);
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(pid, SIGKILL);
        int status;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);

        const std::string now = readFile("cvar.ini");
        ASSERT_TRUE(now == oldFile || now == newFile)
            << "after kill " << kill << ": " << now.size() << " bytes";
        const bool isNew = now == newFile;
        (isNew ? sawNew : sawOld)++;

        // It loads completely: every variable comes back from the one file.
        setAll(!isNew);
        loadCVars();
        for (int i = 0; i < kVariables; ++i)
            ASSERT_EQ(vars[i]->getInt(), isNew ? 1000000 + i * 7 : i) << "variable " << i;

        // A kill during a write leaves its temporary file; the next save is unaffected.
        for (const std::string& name : directoryEntries(dir))
            if (name != "cvar.ini") {
                ++tempsLeft;
                std::filesystem::remove(name);
            }
    }
    std::printf("%d kills: %d left the old file, %d the new one; %d interrupted a write\n", kKills,
                sawOld, sawNew, tempsLeft);
    RecordProperty("kills", kKills);
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
    RecordProperty("interrupted_writes", tempsLeft);
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
    for (CVar* v : vars)
        delete v;
}
