// The font size changed while the program runs: the frame is the frame of a
// console constructed at that size, by both text paths, and the old glyphs go.
#include "renderers/gl1/FastText.h"
#include "OffscreenGL.h"

#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// Lines that wrap differently at each size, a hidden one, every colour.
void fill(Console* console) {
    console->scrollback.clear();
    std::string longLine;
    for (int i = 0; i < 260; ++i)
        longLine += static_cast<char>('a' + i % 26);
    console->addLine("the oldest line", LINE_TEXT);
    console->addLine(longLine.c_str(), LINE_TEXT);
    console->addLine("console.font_size = 20", LINE_COMMAND | LINE_HIDDEN);
    console->addLine("Syntax Error: invalid assignment ('help' for help)", LINE_ERROR);
    console->addLine("console.font_size", LINE_FUNCTION);
    console->addLine("the newest line", LINE_TEXT);
    console->commandLine = "console.font";
}

GLsizei liveLists(GLuint upTo) {
    GLsizei n = 0;
    for (GLuint name = 1; name < upTo; ++name)
        n += glIsList(name) ? 1 : 0;
    return n;
}

GLsizei liveTextures(GLuint upTo) {
    GLsizei n = 0;
    for (GLuint name = 1; name < upTo; ++name)
        n += glIsTexture(name) ? 1 : 0;
    return n;
}

} // namespace

class TextScale : public GLTest {
protected:
    void TearDown() override {
        delete gConsole;
        fasttext::setEnabled(true);
        GLTest::TearDown();
    }

    // The frame once the slide-in is over, the cursor in its shown phase.
    std::vector<std::uint8_t> frame(Console* console) {
        console->toggle();
        console->toggle();
        clock.advance(1.0);
        console->blinkTimer.reset();
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        console->render();
        return Pixels().data();
    }

    // The frame of a console constructed at `size`, with the same contents.
    std::vector<std::uint8_t> freshFrame(int size) {
        delete gConsole;
        Console* fresh = new Console(nullptr, nullptr, size, 0.75f);
        fill(fresh);
        return frame(fresh);
    }

    FakeClock clock;
};

TEST_F(TextScale, ANewSizeDrawsWhatAConsoleBuiltAtThatSizeDraws) {
    struct Case {
        int from, to;
    };
    const Case cases[] = {{12, 24}, {12, 20}, {24, 12}, {12, 7}, {16, 16}};
    for (bool fast : {true, false}) {
        fasttext::setEnabled(fast);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (fast ? "fast path, " : "lists, ") << c.from << " to " << c.to);
            Console* console = new Console(nullptr, nullptr, c.from, 0.75f);
            fill(console);
            const std::vector<std::uint8_t> before = frame(console);
            console->setFontSize(c.to);
            EXPECT_EQ(console->fontSize, c.to);
            const std::vector<std::uint8_t> changed = frame(console);
            const std::vector<std::uint8_t> expected = freshFrame(c.to);
            EXPECT_TRUE(changed == expected) << "differs from a console built at " << c.to;
            EXPECT_EQ(before == changed, c.from == c.to);
            delete gConsole;
        }
    }
}

// Sizes out of range are brought into 1..256; the same size keeps the font.
TEST_F(TextScale, SizesStayInRange) {
    Console* console = new Console(nullptr, nullptr, 12, 0.75f);
    const BitmapFont* font = console->font;
    console->setFontSize(12);
    EXPECT_EQ(console->font, font);
    struct Case {
        int asked, got;
    };
    for (const Case& c :
         {Case{0, 1}, Case{-40, 1}, Case{100000, 256}, Case{256, 256}, Case{1, 1}}) {
        SCOPED_TRACE(c.asked);
        console->setFontSize(c.asked);
        EXPECT_EQ(console->fontSize, c.got);
        frame(console); // draws at the extremes without a GL error
    }
}

// Many changes leave exactly the lists and textures one font has: every
// earlier font's lists and its fast-path texture are deleted.
TEST_F(TextScale, ManyChangesLeakNoListsOrTextures) {
    Console* console = new Console(nullptr, nullptr, 12, 0.75f);
    fill(console);
    frame(console);
    const GLuint scan = 200000;
    const GLsizei lists = liveLists(scan), textures = liveTextures(scan);
    ASSERT_GE(lists, 96);
    ASSERT_GE(textures, 1) << "the fast path made no texture";
    std::vector<GLuint> oldBases;
    const unsigned long framesBefore = fasttext::framesDrawn();
    for (int i = 0; i < 60; ++i) {
        oldBases.push_back(console->font->listBase);
        console->setFontSize(8 + (i * 7) % 30);
        frame(console);
    }
    EXPECT_EQ(fasttext::framesDrawn() - framesBefore, 60u) << "the fast path was not taken";
    EXPECT_EQ(liveLists(scan), lists);
    EXPECT_EQ(liveTextures(scan), textures);
    for (GLuint base : oldBases) {
        SCOPED_TRACE(base);
        if (base == console->font->listBase)
            continue;
        for (GLuint k = 0; k < 96; ++k)
            ASSERT_FALSE(glIsList(base + k));
    }
}

// Extended mode: "console.font_size" takes effect at the next frame drawn
// (not while the console is closed), within its own range (6 to 96), and setFontSize
// keeps it in step.
TEST_F(TextScale, TheVariableTakesEffectAtTheNextFrame) {
    Console* console = new Console(nullptr, nullptr, 12, 0.75f);
    console->enableExtendedMode();
    CVar* variable = gCVarTrie.findLeaf("console.font_size")->cvar;
    EXPECT_EQ(variable->type, CVAR_INT);
    EXPECT_EQ(variable->value->i, 12);

    console->commandLine = "console.font_size = 20";
    console->processKey(13);
    EXPECT_EQ(console->fontSize, 12);
    console->toggle(); // closed: nothing is drawn, nothing is rebuilt
    console->render();
    EXPECT_EQ(console->fontSize, 12);
    console->toggle();
    fill(console);
    const std::vector<std::uint8_t> changed = frame(console);
    EXPECT_EQ(console->fontSize, 20);
    console->enableExtendedMode(); // already on: changes nothing
    const std::vector<std::uint8_t> expected = freshFrame(20);
    EXPECT_TRUE(changed == expected);

    console = gConsole;
    console->enableExtendedMode();
    variable->value->i = 100000; // past the variable's range, written around it
    frame(console);
    EXPECT_EQ(console->fontSize, 96);
    EXPECT_EQ(variable->value->i, 96);
    console->setFontSize(12);
    EXPECT_EQ(variable->value->i, 12); // and so the registry is as the test found it
    frame(console);
    EXPECT_EQ(console->fontSize, 12);
}
