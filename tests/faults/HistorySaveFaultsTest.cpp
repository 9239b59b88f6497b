// The history file under the same faults as "cvar.ini": a save cut short by a
// file size limit leaves the old file, a save killed at any moment leaves the
// old or the new one, and either reads back whole.
#include "ChildProcess.h"
#include "prompt/CommandHistory.h"
#include "TestSupport.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/resource.h>

using namespace vorlik;
using namespace vorlik::test;

namespace {

const char* const kFile = "console_history.txt";

CommandHistory filled(const std::string& prefix) {
    CommandHistory history;
    for (std::size_t i = 0; i < CommandHistory::kMaxEntries; ++i)
        history.add(prefix + " = " + std::to_string(i) + " \\ a longer line of a typed command", 0);
    return history;
}

} // namespace

class HistorySaveFaults : public TempDirTest {};

TEST_F(HistorySaveFaults, ASaveCutShortLeavesTheOldFile) {
    const CommandHistory old = filled("old");
    ASSERT_TRUE(old.save(kFile));
    const std::string oldFile = readFile(kFile);
    ChildResult child = runInChild([&](int) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        return filled("new").save(kFile) ? 1 : 0; // the save must report its failure
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(readFile(kFile), oldFile);
    EXPECT_FALSE(std::filesystem::exists(std::string(kFile) + ".tmp"));
}

// The child saves the two histories in turn until the parent kills it.
TEST_F(HistorySaveFaults, KilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    const int kKills = 150;
    const CommandHistory older = filled("old"), newer = filled("new");
    ASSERT_TRUE(newer.save(kFile));
    const std::string newFile = readFile(kFile);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(older.save(kFile));
    const auto saveTime = std::chrono::steady_clock::now() - start;
    const std::string oldFile = readFile(kFile);

    std::mt19937 random(54321);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(saveTime * 4).count();
    std::uniform_int_distribution<long> delay(0, span + 200);
    int sawOld = 0, sawNew = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        ASSERT_TRUE(killWhileRunning(
            [&] {
                for (bool n = true;; n = !n)
                    (n ? newer : older).save(kFile);
            },
            delay(random)));

        const std::string now = readFile(kFile);
        ASSERT_TRUE(now == oldFile || now == newFile) << "after kill " << kill;
        (now == newFile ? sawNew : sawOld)++;
        CommandHistory loaded;
        ASSERT_TRUE(loaded.load(kFile));
        ASSERT_EQ(loaded.size(), CommandHistory::kMaxEntries);
        ASSERT_EQ(loaded.text(), now) << "reads back whole";
        std::filesystem::remove(std::string(kFile) + ".tmp");
    }
    std::printf("%d kills: %d left the old history, %d the new one\n", kKills, sawOld, sawNew);
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}
