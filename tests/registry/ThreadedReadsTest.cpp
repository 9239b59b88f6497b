// Variables read by a worker thread while the console's thread sets them at
// its prompt: numbers read without a lock, strings copied under one. The
// ThreadSanitizer build of the test command runs this too, where any unguarded
// access to a cell or a text is a failure.
#include "TestSupport.h"

#include <vorlik/Console.h>

#include <atomic>
#include <string>
#include <thread>

namespace vorlik {
namespace test {
namespace {

const int kRounds = 2000;
// Longer than any short-string buffer, so a copy torn by a write would mix letters.
const std::string kTextA(64, 'a');
const std::string kTextB(64, 'b');

struct Reads {
    int countWentBack = 0; // an integer read lower than the one before
    int badRatio = 0;      // a float that was never set
    int badFlag = 0;       // a flag read as neither 0 nor 1
    int tornText = 0;      // a string copy that is neither text
    int lastCount = -1;
    long flagsOn = 0; // reads that found the flag on
};

void readOnce(const CVar& count, const CVar& ratio, const CVar& on, const CVar& name, Reads* r) {
    int c = count.getInt();
    if (c < r->lastCount)
        ++r->countWentBack;
    r->lastCount = c;
    float f = ratio.getFloat();
    if (f != 0.5f + static_cast<float>(static_cast<int>(f)))
        ++r->badRatio;
    int flag = on.getInt();
    if (flag != 0 && flag != 1)
        ++r->badFlag;
    r->flagsOn += on.getBool() ? 1 : 0;
    std::string s = name.getStringCopy();
    if (s != kTextA && s != kTextB)
        ++r->tornText;
}

class ThreadedReadsTest : public TempDirTest {};

TEST_F(ThreadedReadsTest, WorkerReadsWhatThePromptSets) {
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    CVar count("t.count", 0);
    CVar ratio("t.ratio", 0.5f);
    CVar on("t.on", 0);
    CVar name("t.name", kTextA);

    std::atomic<bool> done{false};
    std::atomic<bool> started{false};
    Reads reads;
    int readsMade = 0;
    std::thread worker([&] {
        started = true;
        while (!done.load()) {
            readOnce(count, ratio, on, name, &reads);
            ++readsMade;
        }
        readOnce(count, ratio, on, name, &reads); // once more after the last set
    });
    while (!started.load())
        std::this_thread::yield();

    for (int i = 1; i <= kRounds; ++i) {
        const std::string n = std::to_string(i);
        for (const std::string& line :
             {"t.count = " + n, "t.ratio = " + n + ".5", "t.on = " + std::to_string(i % 2),
              "t.name = " + (i % 2 ? kTextB : kTextA)}) {
            gConsole->commandLine = line;
            gConsole->execute();
        }
    }
    done = true;
    worker.join();

    EXPECT_GT(readsMade, 0);
    EXPECT_EQ(reads.countWentBack, 0);
    EXPECT_EQ(reads.badRatio, 0);
    EXPECT_EQ(reads.badFlag, 0);
    EXPECT_EQ(reads.tornText, 0);
    EXPECT_EQ(reads.lastCount, kRounds); // the worker's last read sees the last value
    EXPECT_EQ(ratio.getFloat(), kRounds + 0.5f);
    EXPECT_EQ(name.getStringCopy(), kTextA);
    delete gConsole;
}

// getBool and getStringCopy across the kinds, on one thread.
TEST_F(ThreadedReadsTest, BoolAndCopyByKind) {
    struct Case {
        const char* name;
        CVar handle;
        bool expectBool;
        const char* expectCopy;
    };
    Case cases[] = {
        {"int zero", CVar("k.int0", 0), false, ""},
        {"int set", CVar("k.int7", -7), true, ""},
        {"float zero", CVar("k.float0", 0.0f), false, ""},
        {"float fraction", CVar("k.floatf", 0.25f), true, ""},
        {"string", CVar("k.text", "hello"), false, "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.handle.getBool(), c.expectBool);
        EXPECT_EQ(c.handle.getStringCopy(), c.expectCopy);
    }
}

} // namespace
} // namespace test
} // namespace vorlik
