// Glyphs kept between frames: after each change a console may see between two
// frames, the next frame's glyphs are those the same state gives when every
// text is placed afresh. A frame at another viewport drops what was kept, so
// building at it and back again gives the fresh frame to compare with. Classic
// and extended mode (UTF-8 characters, colour escapes) each run the table.
#include "TestSupport.h"

#include <vorlik/Console.h>

#include <functional>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

const int kView[4] = {0, 0, 800, 600};
const int kOther[4] = {0, 0, 640, 480};

std::string describe(const FrameGlyph& g) {
    return std::to_string(g.x0) + "," + std::to_string(g.y0) + " " + std::to_string(g.x1) + "," +
           std::to_string(g.y1) + " uv " + std::to_string(g.u) + "," + std::to_string(g.v) +
           " rgb " + std::to_string(g.r) + " " + std::to_string(g.g) + " " + std::to_string(g.b);
}

class KeptGlyphsTest : public TempDirTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        c = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        if (GetParam())
            c->enableExtendedMode();
        clock.advance(1.5); // the slide-in is over
        for (int i = 0; i < 40; ++i)
            c->addLine(("line " + std::to_string(i) + " of the kept glyphs, long enough").c_str(),
                       LINE_TEXT);
        c->commandLine = "echo kept";
    }
    void TearDown() override {
        delete c;
        TempDirTest::TearDown();
    }
    std::vector<FrameGlyph> glyphsAt(const int viewport[4]) {
        ConsoleFrame f;
        c->buildFrame(viewport, &f);
        return f.glyphs;
    }
    void expectFresh(const std::vector<FrameGlyph>& kept) {
        glyphsAt(kOther);
        const std::vector<FrameGlyph> fresh = glyphsAt(kView);
        ASSERT_EQ(kept.size(), fresh.size());
        for (std::size_t i = 0; i < kept.size(); ++i)
            ASSERT_EQ(describe(kept[i]), describe(fresh[i])) << "glyph " << i;
    }
    FakeClock clock;
    Console* c = nullptr;
};

TEST_P(KeptGlyphsTest, EveryChangeGivesTheFreshGlyphs) {
    const struct {
        const char* name;
        std::function<void(Console*)> change;
    } cases[] = {
        {"nothing", [](Console*) {}},
        {"a line's text edited in place, same length",
         [](Console* c) { c->scrollback[3].text[0] = 'L'; }},
        {"a line's flags, so its colour", [](Console* c) { c->scrollback[2].flags = LINE_ERROR; }},
        {"the text colour",
         [](Console* c) {
             c->textColor = ConsoleColor{0.1f, 0.9f, 0.4f};
         }},
        {"a new line, every row moved", [](Console* c) { c->addLine("a new line", LINE_TEXT); }},
        {"scrolled back", [](Console* c) { c->scrollOffset += 12; }},
        {"typed at the prompt", [](Console* c) { c->commandLine += "x"; }},
        {"a larger font", [](Console* c) { c->setFontSize(16); }},
        {"a line of other characters",
         [](Console* c) {
             c->addLine("caf\xc3\xa9 \xe2\x86\x92 \xe6\x97\xa5\xe6\x9c\xac", LINE_TEXT);
         }},
        {"a line of colours",
         [](Console* c) { c->addLine("\x1b[31mred\x1b[0m plain \x1b[32mgreen", LINE_TEXT); }},
    };
    glyphsAt(kView);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        glyphsAt(kView); // kept from the frame before
        k.change(c);
        expectFresh(glyphsAt(kView));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, KeptGlyphsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "ExtendedMode" : "ClassicMode";
                         });

} // namespace
} // namespace test
} // namespace vorlik
