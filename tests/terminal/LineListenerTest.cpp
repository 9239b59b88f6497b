// Console::setLineListener: every line as it goes in, on the console's
// thread, lines of other threads when they are taken in (takeQueuedLines),
// the full lines even past the scrollback's 100.
#include "TestSupport.h"

#include <vorlik/Console.h>

#include "DemoFunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vorlik {
namespace {

using LineListenerTest = test::TempDirTest;

TEST_F(LineListenerTest, HearsEveryLineInOrder) {
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    demo::registerFunctions(); // "add"
    std::vector<std::string> heard;
    const std::thread::id consoleThread = std::this_thread::get_id();
    gConsole->setLineListener([&](const ConsoleLine& line) {
        EXPECT_EQ(std::this_thread::get_id(), consoleThread);
        heard.push_back(std::to_string(line.flags) + " " + line.text);
    });

    gConsole->print("one");
    for (char c : std::string("add 1 2\r"))
        gConsole->processKey(c);
    std::thread([] { gConsole->print("from a thread"); }).join();
    EXPECT_EQ(heard.size(), 3u); // the thread's line waits for the console's thread
    gConsole->takeQueuedLines();
    for (int i = 0; i < 150; ++i)
        gConsole->print("%d", i);

    ASSERT_EQ(heard.size(), 154u);
    EXPECT_EQ(heard[0], "1 one");
    EXPECT_EQ(heard[1], "6 add 1 2"); // the echo: LINE_COMMAND | LINE_HIDDEN
    EXPECT_EQ(heard[2], "1 Sum: 3.000000\n");
    EXPECT_EQ(heard[3], "1 from a thread");
    EXPECT_EQ(heard[4], "1 0");
    EXPECT_EQ(heard[153], "1 149");

    gConsole->setLineListener(nullptr); // removed: nothing more is heard
    gConsole->print("after");
    EXPECT_EQ(heard.size(), 154u);
    delete gConsole;
}

} // namespace
} // namespace vorlik
