// Printing from threads other than the console's: what a print costs the
// printing thread (the format, a lock and a push), alone and while the
// console's thread keeps taking lines in, and what taking 1,000 queued lines
// in costs the console's thread, with the log file off and on.
#include "Bench.h"

#include "output/PrintQueue.h"

#include <atomic>
#include <thread>

namespace vorlik {
namespace bench {

namespace {

const char* const kText = "loader: streamed sector %d (a line of ordinary output)";

// The benchmark's thread prints as another thread would: the console's thread
// is named elsewhere. Every 5,000 prints the queue is emptied untimed, so it
// never reaches its limit.
void printFromOtherThread(benchmark::State& state) {
    Console* c = console();
    std::thread idle([] {});
    c->setConsoleThread(idle.get_id());
    int i = 0;
    for (auto _ : state) {
        c->print(kText, i);
        if (++i % 5000 == 0) {
            state.PauseTiming();
            printqueue::take(c);
            state.ResumeTiming();
        }
    }
    idle.join();
    printqueue::take(c);
    c->setConsoleThread();
}

// The same while a thread of the console's own takes the lines in as fast as
// it can (an input call that finds the queue full each time): the lock is
// contended.
void printWhileTheConsoleTakesLines(benchmark::State& state) {
    Console* c = console();
    std::atomic<bool> stop{false};
    std::atomic<bool> named{false};
    std::thread consoleThread([&] {
        while (!named.load())
            std::this_thread::yield();
        while (!stop.load())
            c->scrollDown(0);
    });
    c->setConsoleThread(consoleThread.get_id());
    named = true;
    int i = 0;
    for (auto _ : state)
        c->print(kText, i++);
    stop = true;
    consoleThread.join();
    c->setConsoleThread();
    c->scrollDown(0);
}

// 1,000 lines queued untimed, then the console's thread takes them in.
void takeThousandLines(benchmark::State& state) {
    Console* c = console();
    const bool logged = state.range(0) != 0;
    if (logged)
        c->setLogFile(true);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i)
            printqueue::push(c, "loader: streamed sector 4096 (a line of ordinary output)",
                             LINE_TEXT);
        state.ResumeTiming();
        c->scrollDown(0);
    }
    if (logged)
        c->setLogFile(false);
    state.SetItemsProcessed(state.iterations() * 1000);
}

} // namespace

void registerOutputBenchmarks() {
    benchmark::RegisterBenchmark("output/print_from_other_thread", printFromOtherThread);
    benchmark::RegisterBenchmark("output/print_from_other_thread_while_taken",
                                 printWhileTheConsoleTakesLines);
    benchmark::RegisterBenchmark("output/take_1000_queued", takeThousandLines)
        ->ArgName("log")
        ->Arg(0)
        ->Arg(1);
}

} // namespace bench
} // namespace vorlik
