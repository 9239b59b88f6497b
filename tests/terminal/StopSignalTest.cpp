// A stop signal handled on another thread than the console's: the loop sees
// it and ends. Run under ThreadSanitizer too (scripts/test.sh): the flag the
// handler sets and the loop reads is an atomic, so there is no race. An
// executable of its own: a stop, once asked, stays asked for the process.
#include "TestSupport.h"

#include <vorlik/TerminalBackend.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace vorlik {
namespace {

using StopSignal = test::TempDirTest;

TEST_F(StopSignal, HandledOnAnotherThreadEndsTheLoop) {
    // Piped input that stays open: only the signal can end the loop.
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    const int savedStdin = ::dup(0);
    ::dup2(in[0], 0);
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    {
        TerminalBackend terminal;
        // The signal goes to a thread of its own, while the loop polls: the
        // handler runs there, with nothing ordering it before the loop's reads.
        std::thread worker([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::pthread_kill(::pthread_self(), SIGTERM);
        });
        int polls = 0;
        while (terminal.poll(10) && polls < 1000)
            ++polls;
        worker.join();
        EXPECT_LT(polls, 1000) << "the stop was never seen";
        EXPECT_FALSE(terminal.poll(0));
    }
    delete gConsole;
    ::dup2(savedStdin, 0);
    ::close(savedStdin);
    ::close(in[0]);
    ::close(in[1]);
}

} // namespace
} // namespace vorlik
