// Channels: a printed line carries its channel's name, from the console's
// thread and from others; "console.filter_channel" shows the named channels
// in the frame; the log writes the name before the text.
#include "TestSupport.h"

#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace vorlik {
namespace test {
namespace {

const int kDemo[4] = {0, 0, 800, 600};

std::string fileBytes(const char* path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path, "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

class ChannelsTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        clock.advance(1.5);
    }
    void TearDown() override {
        delete gConsole;
        // The registry outlives the test: the filter goes back to showing all.
        if (TrieNode* leaf = gCVarTrie.findLeaf("console.filter_channel"))
            cvarSetFromText(leaf->cvar, "");
        TempDirTest::TearDown();
    }
    // The scrollback's texts of the next frame, newest first, the prompt row left out.
    std::vector<std::string> shown() {
        gConsole->buildFrame(kDemo, &frame);
        std::vector<std::string> out;
        for (std::size_t i = frame.promptTexts; i < frame.texts.size(); ++i)
            out.emplace_back(frame.texts[i].text, frame.texts[i].length);
        return out;
    }
    FakeClock clock;
    ConsoleFrame frame;
};

TEST_F(ChannelsTest, APrintedLineCarriesItsChannel) {
    gConsole->print(ConsoleChannel{"net"}, "up %d", 1);
    EXPECT_EQ(gConsole->scrollback.front().text, "up 1");
    EXPECT_EQ(gConsole->scrollback.front().flags, LINE_TEXT);
    EXPECT_EQ(lineChannel(gConsole->scrollback.front()), "net");
    std::thread([] { gConsole->print(ConsoleChannel{"render"}, "frame %s", "late"); }).join();
    gConsole->takeQueuedLines();
    EXPECT_EQ(gConsole->scrollback.front().text, "frame late");
    EXPECT_EQ(lineChannel(gConsole->scrollback.front()), "render");
    for (const char* none : {"", static_cast<const char*>(nullptr)}) {
        gConsole->print(ConsoleChannel{none}, "plain");
        EXPECT_EQ(gConsole->scrollback.front().channel, 0);
    }
    gConsole->print("no channel");
    EXPECT_EQ(lineChannel(gConsole->scrollback.front()), "");
}

TEST_F(ChannelsTest, TheChannelFilterShowsTheNamedChannels) {
    gConsole->enableExtendedMode();
    gConsole->print("boot");
    gConsole->print(ConsoleChannel{"net"}, "net up");
    gConsole->print(ConsoleChannel{"render"}, "frame");
    gConsole->print(ConsoleChannel{"ai"}, "think");
    const struct {
        const char* channels;
        std::vector<std::string> shown; // newest first
    } cases[] = {
        {"", {"think", "frame", "net up", "boot"}},
        {"net", {"net up"}},
        {"ai, net", {"think", "net up"}},
        {" render  ai ", {"think", "frame"}},
        {"NET", {}},     // names keep their case
        {"nothing", {}}, // no line was printed on it
    };
    TrieNode* variable = gCVarTrie.findLeaf("console.filter_channel");
    ASSERT_NE(variable, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        cvarSetFromText(variable->cvar, c.channels);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(gConsole->scrollback.size(), 4u);
    }
}

TEST_F(ChannelsTest, TheLogWritesTheChannel) {
    ASSERT_TRUE(gConsole->setLogFile(true));
    gConsole->print(ConsoleChannel{"net"}, "up");
    gConsole->print("plain");
    gConsole->setLogFile(false);
    EXPECT_EQ(fileBytes("vorlik.log"), "[net] up\nplain\n");
}

} // namespace
} // namespace test
} // namespace vorlik
