// Extended mode's "console.font_size": kept within 6 to 96 pixels by its own
// range, at the prompt, from "cvar.ini" and from the host, and saved as the
// font was built. No GL: the console has no renderer, and builds its font
// from images. An executable of its own: the first test needs a registry in
// which no code has declared the name yet.
#include "TestSupport.h"

#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include <string>

namespace vorlik {
namespace test {
namespace {

class FontSize : public TempDirTest {
protected:
    void start() {
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        gConsole->enableExtendedMode();
    }
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }
    void type(const std::string& keys) {
        for (char k : keys)
            gConsole->processKey(k);
    }
    int variable() const { return gCVarTrie.findLeaf("console.font_size")->cvar->getInt(); }
};

// First: "cvar.ini" registers the name before the console declares it.
TEST_F(FontSize, ASavedSizeOutOfRangeLoadsIntoRange) {
    struct Case {
        const char* saved;
        int size;
    };
    for (const Case& c : {Case{"0", 6}, Case{"-3", 6}, Case{"1000", 96}, Case{"20", 20}}) {
        SCOPED_TRACE(c.saved);
        writeFile("cvar.ini", std::string("1 console.font_size ") + c.saved + "\n");
        start();
        EXPECT_EQ(variable(), c.size);
        gConsole->render(); // the next frame builds the font
        EXPECT_EQ(gConsole->fontSize, c.size);
        delete gConsole;
        EXPECT_NE(readFile("cvar.ini").find("1 console.font_size " + std::to_string(c.size) + "\n"),
                  std::string::npos);
    }
}

TEST_F(FontSize, TheRangeHoldsAtThePromptAndForTheHost) {
    start();
    struct Case {
        const char* line;
        const char* shown;
        int size;
    };
    const Case cases[] = {
        {"console.font_size = 0", "console.font_size: 6", 6},
        {"console.font_size = 24", "console.font_size: 24", 24},
        {"console.font_size = 97", "console.font_size: 96", 96},
        {"console.font_size = -1", "console.font_size: 6", 6},
        {"console.font_size = 96", "console.font_size: 96", 96},
        {"reset console.font_size", "console.font_size: 12", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        type(std::string(c.line) + "\r");
        EXPECT_EQ(gConsole->scrollback[0].text, c.shown);
        gConsole->render();
        EXPECT_EQ(gConsole->fontSize, c.size);
    }
    // The host's size is kept within the variable's range too.
    struct Asked {
        int asked, size;
    };
    for (const Asked& a : {Asked{3, 6}, Asked{200, 96}, Asked{30, 30}}) {
        SCOPED_TRACE(a.asked);
        gConsole->setFontSize(a.asked);
        EXPECT_EQ(gConsole->fontSize, a.size);
        EXPECT_EQ(variable(), a.size);
        gConsole->render();
        EXPECT_EQ(gConsole->fontSize, a.size) << "the next frame keeps it";
    }
    type("console.font_size = 24\r");
    gConsole->render();
    delete gConsole;
    EXPECT_NE(readFile("cvar.ini").find("1 console.font_size 24\n"), std::string::npos);
    start();
    gConsole->render();
    EXPECT_EQ(gConsole->fontSize, 24) << "the typed size persists";
}

} // namespace
} // namespace test
} // namespace vorlik
