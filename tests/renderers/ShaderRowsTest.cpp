// The shader renderer's row texture across frames: each step changes the
// console as a host's frames do, and the frame drawn from the rows kept so far
// must be the frame drawn as glyph quads, while only the runs of glyphs the
// step brought in are composed anew (a moved row is found again, a blinking
// cursor composes nothing).
#include "ExpectedFrame.h"
#include "renderers/GLRenderers.h"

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
    unsigned long composed; // runs the frame composes anew
};

const std::vector<Step>& steps() {
    static const std::vector<Step> s = {
        {"the same frame again", [](Console*, FakeClock&) {}, 0},
        // At the line's end the cursor is the prompt row's last character.
        {"the cursor hidden", [](Console*, FakeClock& c) { c.advance(0.7); }, 1},
        {"the cursor shown again", [](Console*, FakeClock& c) { c.advance(0.7); }, 0},
        {"a character typed", [](Console* c, FakeClock&) { c->processKey('x'); }, 1},
        {"a new line printed",
         [](Console* c, FakeClock&) { c->addLine("a line that was never drawn before", LINE_TEXT); },
         1},
        {"an error line printed",
         [](Console* c, FakeClock&) { c->addLine("an error, in its own colour", LINE_ERROR); }, 1},
        {"scrolled back by a pixel", [](Console* c, FakeClock&) { c->scrollUp(1); }, 0},
        // Two of the three rows that come into view left it with the two new lines.
        {"scrolled back by three rows", [](Console* c, FakeClock&) { c->scrollUp(44); }, 1},
        {"back at the bottom", [](Console* c, FakeClock&) { c->scrollDown(1000); }, 0},
        // The prompt row as it was two steps before, still held.
        {"a character erased", [](Console* c, FakeClock&) { c->processKey('\b'); }, 0},
        {"the cursor moved into the line",
         [](Console* c, FakeClock&) { c->processKey(ConsoleKey::Left, 0); }, 2},
        {"the cursor hidden inside the line", [](Console*, FakeClock& c) { c.advance(0.7); }, 0},
    };
    return s;
}

std::size_t differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::size_t n = a.size() != b.size();
    for (std::size_t i = 0; i + 4 <= a.size() && i + 4 <= b.size(); i += 4)
        n += std::memcmp(&a[i], &b[i], 4) != 0;
    return n;
}

std::vector<std::uint8_t> drawn(Console* c, bool rows) {
    renderers::setShaderTextImage(rows);
    clearToScene();
    c->render();
    renderers::setShaderTextImage(true);
    return Pixels().data();
}

class ShaderRowsTest : public TempDirTest {
protected:
    void TearDown() override {
        makeOffscreenContextCurrent(ContextKind::Compatibility);
        TempDirTest::TearDown();
    }
    FakeClock clock;
};

TEST_F(ShaderRowsTest, EachFrameComposesOnlyTheRunsItBringsIn) {
#if defined(_WIN32)
    const ContextKind kinds[] = {ContextKind::Core};
#else
    const ContextKind kinds[] = {ContextKind::Core, ContextKind::ES};
#endif
    for (ContextKind kind : kinds) {
        SCOPED_TRACE(nameOf(kind));
        ASSERT_TRUE(makeOffscreenContextCurrent(kind));
        glViewport(0, 0, kWidth, kHeight);
        clock.set(1000.0);
        Console console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Shader);
        clock.advance(10.0); // the slide-in is over
        for (int i = 0; i < 60; ++i)
            console.addLine(("line " + std::to_string(i) + ": some text to fill the row").c_str(),
                            i % 4 == 0 ? LINE_COMMAND : LINE_TEXT);
        console.commandLine = "render.shadow.bias = 0.0025";
        drawn(&console, true);
        for (const Step& step : steps()) {
            SCOPED_TRACE(step.name);
            step.apply(&console, clock);
            const unsigned long before = renderers::shaderRowsComposed();
            const std::vector<std::uint8_t> rows = drawn(&console, true);
            EXPECT_EQ(renderers::shaderRowsComposed() - before, step.composed);
            EXPECT_EQ(differing(rows, drawn(&console, false)), 0u);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }
}

} // namespace
} // namespace test
} // namespace vorlik
