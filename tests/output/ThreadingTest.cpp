// Printing from threads other than the console's: what arrives, in which
// order, when, and what is dropped. Lines are followed through the log file,
// which records every line the console takes in, not only the last 100.
#include "DrawnConsoleFixture.h"
#include "output/PrintQueue.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    std::istringstream in(readFile("vorlik.log"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Runs `body` on a thread of its own and waits for it.
void onOtherThread(const std::function<void()>& body) {
    std::thread(body).join();
}

bool inScrollback(const std::string& text) {
    for (const ConsoleLine& line : gConsole->scrollback)
        if (line.text == text)
            return true;
    return false;
}

} // namespace

// Drawn: the console's thread builds and draws frames while the others print.
class Threads : public DrawnConsoleTest {};

// Each thread prints through another of the ways in; every 1,000 lines it
// waits until the console's thread has begun a frame after them, so the queue
// never reaches its limit and nothing may be dropped.
TEST_F(Threads, EightThreadsPrintWhileTheConsoleRendersExecutesAndScrolls) {
    const int kThreads = 8, kLines = 10000, kBatch = 1000;
    ASSERT_TRUE(console->setLogFile(true));
    std::atomic<long> frames{0};
    std::atomic<int> finished{0};
    auto printer = [&](int t) {
        const std::string prefix = "t" + std::to_string(t) + " ";
        for (int i = 0; i < kLines; ++i) {
            const std::string text = prefix + std::to_string(i);
            switch (t % 4) {
            case 0:
                console->print("t%d %d", t, i);
                break;
            case 1:
                console->addLine(text.c_str(), LINE_TEXT);
                break;
            case 2:
                consolePrint("t%d %d", t, i);
                break;
            default:
                consoleAddLine(text.c_str(), LINE_ERROR);
                break;
            }
            if ((i + 1) % kBatch == 0) {
                const long seen = frames.load();
                while (frames.load() < seen + 2)
                    std::this_thread::yield();
            }
        }
        ++finished;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(printer, t);

    for (long k = 0; finished.load() < kThreads; ++k) {
        console->render();
        if (k % 7 == 0) {
            console->commandLine = "add 1 2";
            console->processKey(13);
        }
        if (k % 11 == 0)
            console->scrollUp(17);
        if (k % 13 == 0)
            console->scrollDown(34);
        if (k % 29 == 0)
            console->toggle();
        ++frames;
    }
    for (std::thread& t : threads)
        t.join();
    console->render();

    std::vector<int> next(kThreads, 0);
    int commands = 0;
    for (const std::string& line : logLines()) {
        int t = -1, i = -1;
        char rest = 0;
        if (std::sscanf(line.c_str(), "t%d %d%c", &t, &i, &rest) == 2 && t >= 0 && t < kThreads) {
            ASSERT_EQ(i, next[t]) << "thread " << t << ": a line lost, repeated or out of order";
            ++next[t];
        } else if (line == "] add 1 2") {
            ++commands;
        } else {
            ASSERT_EQ(line, "Sum: 3.000000") << "a line no one printed";
        }
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kLines) << "thread " << t;
    EXPECT_GT(commands, 0);
}

// Whichever entry point the console's thread calls first takes the lines in.
TEST_F(Threads, EveryEntryPointTakesTheQueuedLinesFirst) {
    struct Case {
        const char* name;
        std::function<void(Console*)> call;
    };
    const Case cases[] = {
        {"render", [](Console* c) { c->render(); }},
        {"processKey(char)", [](Console* c) { c->processKey('x'); }},
        {"processKey(key)", [](Console* c) { c->processKey(ConsoleKey::Left, 0); }},
        {"paste", [](Console* c) { c->paste(""); }},
        {"historyBack", [](Console* c) { c->historyBack(); }},
        {"historyForward", [](Console* c) { c->historyForward(); }},
        {"toggle", [](Console* c) { c->toggle(); }},
        {"scrollUp", [](Console* c) { c->scrollUp(1); }},
        {"scrollDown", [](Console* c) { c->scrollDown(1); }},
        {"execute", [](Console* c) { c->execute(); }},
        {"complete", [](Console* c) { c->complete(); }},
        {"a line of its own", [](Console* c) { c->addLine("own", LINE_TEXT); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string("from a thread before ") + c.name;
        onOtherThread([&] { console->print("%s", text.c_str()); });
        EXPECT_FALSE(inScrollback(text)) << "went in on the printing thread";
        EXPECT_EQ(printqueue::size(), 1u);
        c.call(console);
        EXPECT_TRUE(inScrollback(text));
        EXPECT_EQ(printqueue::size(), 0u);
        if (!console->open)
            console->toggle();
    }
}

// A line the console's thread prints comes after the lines other threads
// queued before it, so order across threads holds wherever the host can see it.
TEST_F(Threads, OwnLinesFollowTheLinesQueuedBeforeThem) {
    onOtherThread([&] {
        console->print("loading");
        console->addLine("still loading", LINE_ERROR);
    });
    console->print("loaded");
    ASSERT_GE(console->scrollback.size(), 3u);
    EXPECT_EQ(console->scrollback[0], (ConsoleLine{"loaded", LINE_TEXT}));
    EXPECT_EQ(console->scrollback[1], (ConsoleLine{"still loading", LINE_ERROR}));
    EXPECT_EQ(console->scrollback[2], (ConsoleLine{"loading", LINE_TEXT}));
}

// printBoth's standard output is written by the printing thread at once; the
// scrollback line waits for the console's thread.
TEST_F(Threads, PrintBothWritesStandardOutputOnThePrintingThread) {
    testing::internal::CaptureStdout();
    onOtherThread([&] { console->printBoth("%s", "100% from a worker\n"); });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "100% from a worker\n");
    EXPECT_FALSE(inScrollback("100% from a worker\n"));
    console->scrollDown(0);
    EXPECT_TRUE(inScrollback("100% from a worker\n"));
}

// Past the limit the oldest queued lines go; one line, first, counts them,
// and the newest 10,000 follow in order.
TEST_F(Threads, AFloodKeepsTheNewestLinesAndCountsTheDropped) {
    const int kFlood = 25000;
    ASSERT_TRUE(console->setLogFile(true));
    std::size_t mostQueued = 0;
    onOtherThread([&] {
        for (int i = 0; i < kFlood; ++i) {
            console->print("flood %d", i);
            mostQueued = std::max(mostQueued, printqueue::size());
        }
    });
    EXPECT_EQ(mostQueued, printqueue::kLimit);
    console->render();
    EXPECT_EQ(printqueue::size(), 0u);

    const std::vector<std::string> log = logLines();
    const int dropped = kFlood - static_cast<int>(printqueue::kLimit);
    ASSERT_EQ(log.size(), printqueue::kLimit + 1);
    EXPECT_EQ(log[0], std::to_string(dropped) + " queued lines dropped");
    for (std::size_t k = 1; k < log.size(); ++k)
        ASSERT_EQ(log[k], "flood " + std::to_string(dropped + static_cast<int>(k) - 1));
    EXPECT_EQ(console->scrollback.front().text, "flood " + std::to_string(kFlood - 1));

    // One more line past the limit, and the count says one.
    onOtherThread([&] {
        for (std::size_t i = 0; i <= printqueue::kLimit; ++i)
            console->print("again");
    });
    console->render();
    EXPECT_EQ(logLines()[printqueue::kLimit + 1], "1 queued line dropped");
}

// The host names another thread as the console's: lines from the one that
// created it queue from then on, and the named thread takes them in.
TEST_F(Threads, TheHostNamesTheConsolesThread) {
    EXPECT_TRUE(console->onConsoleThread());
    std::atomic<int> step{0};
    std::thread worker([&] {
        while (step.load() != 1)
            std::this_thread::yield();
        EXPECT_TRUE(console->onConsoleThread());
        console->print("from the named thread");
        console->scrollDown(0); // an input call: takes the queued line in
        step = 2;
    });
    console->setConsoleThread(worker.get_id());
    EXPECT_FALSE(console->onConsoleThread());
    console->print("from the creating thread");
    EXPECT_FALSE(inScrollback("from the creating thread"));
    step = 1;
    worker.join();
    console->setConsoleThread();
    EXPECT_TRUE(console->onConsoleThread());
    ASSERT_GE(console->scrollback.size(), 2u);
    EXPECT_EQ(console->scrollback[0].text, "from the named thread");
    EXPECT_EQ(console->scrollback[1].text, "from the creating thread");
}

// Lines still queued when the console is deleted reach its log.
TEST_F(Threads, DeletingTheConsoleTakesTheLastQueuedLines) {
    ASSERT_TRUE(console->setLogFile(true));
    onOtherThread([&] { console->print("last words"); });
    delete console;
    console = nullptr;
    EXPECT_EQ(readFile("vorlik.log"), "last words\n");
    EXPECT_EQ(printqueue::size(), 0u);
    console = newConsole(); // for TearDown
}

class ThreadsWithoutConsole : public GLTest {};

// consolePrint and consoleAddLine while consoles come and go: a line reaches
// the console that exists, or none; nothing crashes, races or stays queued.
TEST_F(ThreadsWithoutConsole, PrintsRaceConstructionAndDestruction) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&stop, t] {
            for (int i = 0; !stop.load(); ++i) {
                if (t % 2)
                    consolePrint("racer %d", i);
                else
                    consoleAddLine("racer", LINE_TEXT);
            }
        });
    int received = 0;
    for (int round = 0; round < 20; ++round) {
        Console* console = new Console(nullptr, nullptr, 12, 0.75f);
        consolePrint("own line %d", round); // the console's own thread: straight in
        EXPECT_EQ(console->scrollback.front().text, "own line " + std::to_string(round));
        for (int frame = 0; frame < 3; ++frame)
            console->render();
        received += static_cast<int>(console->scrollback.size());
        delete console;
        consolePrint("no console"); // dropped, not queued
    }
    stop = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_GT(received, 20);
    EXPECT_EQ(printqueue::size(), 0u);
}
