// A console with no renderer, and helpers that read what an action added to
// its scrollback. Shared by the console-core test areas; a test that reads
// pixels draws its console with DrawnConsoleFixture.h instead.
#pragma once

#include "TestSupport.h"

#include <vorlik/Console.h>

#include "DemoFunctions.h"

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

// The helpers of a console test on the fixture `Base`; newConsole says how the
// test's consoles are made, the fixture's own and any a test makes again (the
// next run of a host).
template <class Base> class ConsoleFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        console = newConsole();
    }
    void TearDown() override {
        delete gConsole;
        Base::TearDown();
    }

    virtual Console* newConsole() = 0;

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

// A console at the demo's figures that nothing draws, in a fresh working
// directory: it types, runs, completes, prints and saves as a drawn one does
// and makes no GL call, so the test needs no GL context. Its size cells hold
// the demo window's size, which a drawn console reads from the viewport. The
// demo's functions ("add") are registered as the demo registers them.
class ConsoleTest : public ConsoleFixture<TempDirTest> {
protected:
    Console* newConsole() override {
        Console* made =
            new Console(&windowSize[0], &windowSize[1], 12, 0.75f, ConsoleRenderer::Headless);
        demo::registerFunctions();
        return made;
    }

    int windowSize[2] = {kWidth, kHeight};
};

} // namespace test
} // namespace vorlik
