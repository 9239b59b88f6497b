// A console on the offscreen context, and helpers that read what an action
// added to its scrollback. Shared by the console-core test areas.
#pragma once

#include "OffscreenGL.h"

#include <vorlik/Console.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vorlik {

inline bool operator==(const ConsoleLine& a, const ConsoleLine& b) {
    return a.text == b.text && a.flags == b.flags;
}

inline void PrintTo(const ConsoleLine& line, std::ostream* out) {
    *out << "{\"";
    for (char c : line.text) {
        if (c == '\n')
            *out << "\\n";
        else
            *out << c;
    }
    *out << "\", " << line.flags << "}";
}

namespace test {

// The lines the action added to gConsole's scrollback, oldest first. A deque
// keeps references to its elements across pushes at the front, so the line
// that was newest before marks where the new ones end.
inline std::vector<ConsoleLine> linesAddedBy(const std::function<void()>& action) {
    const ConsoleLine* newestBefore =
        gConsole->scrollback.empty() ? nullptr : &gConsole->scrollback.front();
    action();
    std::vector<ConsoleLine> added;
    for (const ConsoleLine& line : gConsole->scrollback) {
        if (&line == newestBefore)
            return {added.rbegin(), added.rend()};
        added.push_back(line);
    }
    EXPECT_EQ(newestBefore, nullptr) << "the action pushed every older line out";
    return {added.rbegin(), added.rend()};
}

// A console built as the demo builds it, in a fresh working directory.
class ConsoleTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        console = new Console(nullptr, nullptr, 12, 0.75f);
    }
    void TearDown() override {
        delete gConsole;
        GLTest::TearDown();
    }

    // Runs `line` as Enter would (execute, then an empty command line), and
    // returns what it added after its echo; the echo itself is checked here,
    // and with the echo switch the drawn echo after it.
    std::vector<ConsoleLine> run(const std::string& line) {
        console->commandLine = line;
        std::vector<ConsoleLine> added = linesAddedBy([this] { console->execute(); });
        EXPECT_FALSE(added.empty()) << "no echo line";
        if (added.empty())
            return added;
        EXPECT_EQ(added.front(), (ConsoleLine{line, LINE_COMMAND | LINE_HIDDEN}));
        EXPECT_EQ(console->commandLine, line) << "execute changed the command line";
        console->commandLine.clear();
        std::size_t echoes = 1;
        if (console->features().commandEchoes) {
            EXPECT_TRUE(added.size() >= 2 && added[1] == (ConsoleLine{"] " + line, LINE_ECHO}))
                << "no drawn echo";
            echoes = std::min<std::size_t>(2, added.size());
        }
        return {added.begin() + echoes, added.end()};
    }

    // Types each character of `keys` through processKey.
    void type(const std::string& keys) {
        for (char c : keys)
            console->processKey(c);
    }

    Console* console = nullptr;
};

} // namespace test
} // namespace vorlik
