// The history file across real runs: each run of the helper is a fresh
// process in the same working directory.
#include "TestSupport.h"

#include <cstdlib>
#include <string>

using namespace vorlik::test;

namespace {

// Runs the helper with the arguments (each quoted) and returns what it printed.
std::string runHost(const std::string& args) {
    const std::string command = std::string("'") + VORLIK_HISTORY_RUN + "' " + args + " > run.out";
    EXPECT_EQ(std::system(command.c_str()), 0) << args;
    return readFile("run.out");
}

} // namespace

class HistoryAcrossRuns : public TempDirTest {};

TEST_F(HistoryAcrossRuns, EachRunFindsTheRunsBefore) {
    EXPECT_EQ(runHost("'triangle.size = 2' help"), "help\ntriangle.size = 2\n");
    EXPECT_EQ(readFile("console_history.txt"), "triangle.size = 2\nhelp\n");
    EXPECT_EQ(runHost("'console.blend = 0.5' 'console.blend = 0.5'"),
              "console.blend = 0.5\nconsole.blend = 0.5\nhelp\ntriangle.size = 2\n")
        << "the scrollback shows both; the history keeps the repeat once";
    EXPECT_EQ(readFile("console_history.txt"), "triangle.size = 2\nhelp\nconsole.blend = 0.5\n");
    EXPECT_EQ(runHost("--search tri"), "search: (reverse-i-search)`tri': triangle.size = 2\n"
                                       "console.blend = 0.5\nhelp\ntriangle.size = 2\n");
    EXPECT_EQ(runHost("--plain x"), "x\n") << "without extended mode only the scrollback";
    EXPECT_EQ(readFile("console_history.txt"), "triangle.size = 2\nhelp\nconsole.blend = 0.5\n");
}
