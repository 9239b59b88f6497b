// The queue of lines other threads print is bounded in bytes as well as in
// lines: a thread that prints long lines faster than the console takes them
// holds at most 16 MiB of their text, and the console still learns how many
// were dropped.
#include "ChildProcess.h"
#include "TestSupport.h"
#include "output/PrintQueue.h"

#include <vorlik/Console.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace vorlik {
namespace test {
namespace {

const std::size_t kMiB = std::size_t(1) << 20;

class QueueBytes : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    }
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }
    // Line i: its number, then filler up to `size` bytes.
    static std::string line(std::size_t i, std::size_t size) {
        std::string text = std::to_string(i) + " ";
        text.resize(std::max(size, text.size()), 'q');
        return text;
    }
    static std::size_t number(const std::string& text) { return std::stoul(text); }
};

// Lines of the given sizes from another thread, oldest first; the newest ones
// whose text fits the limit stay, the dropped line counts the rest.
TEST_F(QueueBytes, TheNewestLinesWithinTheByteLimitStay) {
    struct Case {
        const char* what;
        std::vector<std::size_t> sizes;
        std::size_t kept;
    };
    const Case cases[] = {
        {"forty of a MiB", std::vector<std::size_t>(40, kMiB), 16},
        {"three longer than the limit: the newest alone", std::vector<std::size_t>(3, 20 * kMiB),
         1},
        {"ten of a MiB, then one of ten",
         {kMiB, kMiB, kMiB, kMiB, kMiB, kMiB, kMiB, kMiB, kMiB, kMiB, 10 * kMiB},
         7},
        {"within the limit: none dropped", std::vector<std::size_t>(15, kMiB), 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t mostBytes = 0;
        std::thread([&] {
            for (std::size_t i = 0; i < c.sizes.size(); ++i) {
                gConsole->addLine(line(i, c.sizes[i]).c_str(), LINE_TEXT);
                if (c.sizes[i] <= printqueue::kByteLimit)
                    mostBytes = std::max(mostBytes, printqueue::bytes());
            }
        }).join();
        EXPECT_LE(mostBytes, printqueue::kByteLimit);
        gConsole->scrollback.clear();
        gConsole->scrollDown(0); // takes the queue in
        EXPECT_EQ(printqueue::size(), 0u);
        EXPECT_EQ(printqueue::bytes(), 0u);
        const std::size_t dropped = c.sizes.size() - c.kept;
        ASSERT_EQ(gConsole->scrollback.size(), c.kept + (dropped ? 1 : 0));
        for (std::size_t k = 0; k < c.kept; ++k) {
            const std::size_t i = c.sizes.size() - 1 - k; // scrollback[0] is the newest
            EXPECT_EQ(number(gConsole->scrollback[k].text), i);
            EXPECT_EQ(gConsole->scrollback[k].text.size(), c.sizes[i]);
        }
        if (dropped) {
            const ConsoleLine& note = gConsole->scrollback.back();
            EXPECT_EQ(note.text, std::to_string(dropped) + " queued lines dropped");
            EXPECT_EQ(note.flags, LINE_ERROR);
        }
    }
}

[[maybe_unused]] std::size_t addressSpaceBytes() { // unused where the sanitizers skip its test
    unsigned long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return pages * 4096;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORLIK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VORLIK_SANITIZED 1
#endif
#endif

// 12,000 lines of 100 KB, 1.2 GB in all, printed before the console takes
// any: in a child whose address space may grow by 512 MiB only, the queue
// holds what fits and the console takes the newest lines in.
TEST_F(QueueBytes, AFloodOfLongLinesStaysWithinTheMemoryLimit) {
#ifdef VORLIK_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve address space far past any limit";
#else
    const ChildResult child = runInChild([](int fd) {
        const std::size_t allowed = addressSpaceBytes() + 512 * kMiB;
        const rlimit limit{allowed, allowed};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return 2;
        std::thread([] {
            for (std::size_t i = 0; i < 12000; ++i)
                gConsole->addLine(line(i, 100 * 1000).c_str(), LINE_TEXT);
        }).join();
        gConsole->scrollDown(0);
        writeAll(fd, gConsole->scrollback[0].text.substr(0, 6) + "\n" +
                         gConsole->scrollback[99].text.substr(0, 6));
        return 0;
    });
    EXPECT_EQ(child.status, 0) << "the child ran out of memory or failed: " << child.output;
    EXPECT_EQ(child.output, "11999 \n11900 ");
#endif
}

} // namespace
} // namespace test
} // namespace vorlik
