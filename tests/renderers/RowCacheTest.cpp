// The rows the renderers keep across frames: the shader renderer's row
// texture and the fixed-function renderer's fast text path. Each step changes
// the console as a host's frames do; the frame drawn from the rows kept so far
// must be the frame drawn without them (glyph quads, or the font's lists),
// while only the rows the step brought in are composed anew (a moved row is
// found again, a blinking cursor inside the line composes nothing).
#include "ExpectedFrame.h"
#include "renderers/GLRenderers.h"
#include "renderers/gl1/FastText.h"

#include <vorlik/Console.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

struct Step {
    const char* name;
    std::function<void(Console*, FakeClock&)> apply;
    // The most the frame may compose anew (fewer where a row drawn some
    // frames before is still held): runs for the shader renderer, rows for
    // the fast text path.
    unsigned long composed;
    unsigned long fixedRows;
};

const std::vector<Step>& steps() {
    static const std::vector<Step> s = {
        {"the same frame again", [](Console*, FakeClock&) {}, 0, 0},
        // At the line's end the cursor is the prompt row's last character.
        {"the cursor hidden", [](Console*, FakeClock& c) { c.advance(0.7); }, 1, 1},
        {"the cursor shown again", [](Console*, FakeClock& c) { c.advance(0.7); }, 0, 0},
        {"a character typed", [](Console* c, FakeClock&) { c->processKey('x'); }, 1, 1},
        {"a new line printed",
         [](Console* c, FakeClock&) { c->addLine("a line that was never drawn before", LINE_TEXT); },
         1, 1},
        {"an error line printed",
         [](Console* c, FakeClock&) { c->addLine("an error, in its own colour", LINE_ERROR); }, 1, 1},
        {"scrolled back by a pixel", [](Console* c, FakeClock&) { c->scrollUp(1); }, 0, 0},
        // Two of the three rows that come into view left it with the two new
        // lines; the fast text path composes the row the text box now cuts too.
        {"scrolled back by three rows", [](Console* c, FakeClock&) { c->scrollUp(44); }, 1, 2},
        {"back at the bottom", [](Console* c, FakeClock&) { c->scrollDown(1000); }, 0, 0},
        // The prompt row as it was two steps before, still held.
        {"a character erased", [](Console* c, FakeClock&) { c->processKey('\b'); }, 0, 0},
        {"the cursor moved into the line",
         [](Console* c, FakeClock&) { c->processKey(ConsoleKey::Left, 0); }, 2, 2},
        {"the cursor hidden inside the line", [](Console*, FakeClock& c) { c.advance(0.7); }, 0,
         0},
    };
    return s;
}

std::size_t differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::size_t n = a.size() != b.size();
    for (std::size_t i = 0; i + 4 <= a.size() && i + 4 <= b.size(); i += 4)
        n += std::memcmp(&a[i], &b[i], 4) != 0;
    return n;
}

// A renderer on its context, with its kept rows switched on or off and their count.
struct Way {
    const char* name;
    ContextKind context;
    ConsoleRenderer renderer;
    void (*keep)(bool);
    unsigned long (*composed)();
    unsigned long Step::*expected;
};

const Way kWays[] = {
    {"shader, core", ContextKind::Core, ConsoleRenderer::Shader, renderers::setShaderTextImage,
     renderers::shaderRowsComposed, &Step::composed},
#if !defined(_WIN32)
    {"shader, ES", ContextKind::ES, ConsoleRenderer::Shader, renderers::setShaderTextImage,
     renderers::shaderRowsComposed, &Step::composed},
#endif
    {"fixed function", ContextKind::Compatibility, ConsoleRenderer::FixedFunction,
     fasttext::setEnabled, fasttext::composedRows, &Step::fixedRows},
};

std::vector<std::uint8_t> drawn(Console* c, const Way& way, bool kept) {
    way.keep(kept);
    clearToScene();
    c->render();
    way.keep(true);
    return Pixels().data();
}

class RowCacheTest : public TempDirTest {
protected:
    void TearDown() override {
        makeOffscreenContextCurrent(ContextKind::Compatibility);
        TempDirTest::TearDown();
    }
    FakeClock clock;
};

TEST_F(RowCacheTest, EachFrameComposesOnlyTheRowsItBringsIn) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(makeOffscreenContextCurrent(way.context));
        glViewport(0, 0, kWidth, kHeight);
        clock.set(1000.0);
        Console console(nullptr, nullptr, 12, 0.75f, way.renderer);
        ASSERT_EQ(console.rendererKind(), way.renderer);
        clock.advance(10.0); // the slide-in is over
        for (int i = 0; i < 60; ++i)
            console.addLine(("line " + std::to_string(i) + ": some text to fill the row").c_str(),
                            i % 4 == 0 ? LINE_COMMAND : LINE_TEXT);
        console.commandLine = "render.shadow.bias = 0.0025";
        drawn(&console, way, true);
        for (const Step& step : steps()) {
            SCOPED_TRACE(step.name);
            step.apply(&console, clock);
            const unsigned long before = way.composed();
            const std::vector<std::uint8_t> kept = drawn(&console, way, true);
            EXPECT_LE(way.composed() - before, step.*way.expected);
            EXPECT_EQ(differing(kept, drawn(&console, way, false)), 0u);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }
}

} // namespace
} // namespace test
} // namespace vorlik
