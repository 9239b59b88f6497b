// Extended mode's characters on Windows: the atlas's glyph of a character is
// GDI's own 1-bit outline bitmap of the console's face, and one no face has
// still draws. No GL: the console has no renderer.
#include "TestSupport.h"

#include "ConsoleParts.h"
#include "platform/Windows.h"

#include <vorlik/Console.h>

#include <vector>

namespace vorlik {
namespace test {
namespace {

// GDI's bitmap of the character in bold Courier New at 12 pixels, bottom row
// first, one byte a pixel; empty when the face lacks it.
std::vector<std::uint8_t> gdiBitmap(wchar_t c, int* width, int* height) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0,
                             L"Courier New");
    HGDIOBJ old = SelectObject(dc, font);
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS m;
    std::vector<std::uint8_t> lit;
    WORD index = 0xFFFF;
    DWORD size = GetGlyphIndicesW(dc, &c, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
                         index != 0xFFFF
                     ? GetGlyphOutlineW(dc, c, GGO_BITMAP, &m, 0, nullptr, &identity)
                     : GDI_ERROR;
    if (size != GDI_ERROR && size > 0) {
        std::vector<unsigned char> bits(size);
        GetGlyphOutlineW(dc, c, GGO_BITMAP, &m, size, bits.data(), &identity);
        *width = static_cast<int>(m.gmBlackBoxX);
        *height = static_cast<int>(m.gmBlackBoxY);
        const int pitch = (*width + 31) / 32 * 4;
        for (int r = *height - 1; r >= 0; --r)
            for (int x = 0; x < *width; ++x)
                lit.push_back((bits[r * pitch + x / 8] & (0x80 >> (x % 8))) ? 255 : 0);
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return lit;
}

class WindowsCharacters : public TempDirTest {
protected:
    const AtlasGlyph* glyphOf(const char* text, char32_t c) {
        if (!console) {
            console = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
            ConsoleFeatures features;
            features.unicodeGlyphs = true;
            ConsoleTesting::setFeatures(*console, features);
            clock.advance(10.0);
        }
        console->addLine(text, LINE_TEXT);
        ConsoleFrame frame;
        const int viewport[4] = {0, 0, 800, 600};
        console->buildFrame(viewport, &frame);
        auto it = console->atlas().added.find(c);
        return it == console->atlas().added.end() ? nullptr : &it->second;
    }
    void TearDown() override {
        delete console;
        TempDirTest::TearDown();
    }
    Console* console = nullptr;
    FakeClock clock;
};

TEST_F(WindowsCharacters, AGlyphIsTheFacesOwnOutlineBitmap) {
    struct Case {
        const char* text;
        char32_t c;
    };
    const Case cases[] = {{"\xC3\xA9", 0xE9}, {"\xD0\x96", 0x416}, {"\xCE\xA9", 0x3A9}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        int width = 0, height = 0;
        const std::vector<std::uint8_t> expected =
            gdiBitmap(static_cast<wchar_t>(k.c), &width, &height);
        ASSERT_FALSE(expected.empty()) << "Courier New (or its stand-in) lacks it";
        const AtlasGlyph* g = glyphOf(k.text, k.c);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->width, width);
        ASSERT_EQ(g->height, height);
        const GlyphAtlas& a = console->atlas();
        std::vector<std::uint8_t> drawn;
        for (int r = 0; r < height; ++r)
            for (int x = 0; x < width; ++x)
                drawn.push_back(a.pixels[static_cast<std::size_t>(g->v + r) * a.width + g->u + x]);
        EXPECT_EQ(drawn, expected);
    }
}

TEST_F(WindowsCharacters, ACharacterNoFaceHasStillDraws) {
    // Past the Basic Multilingual Plane, which GDI's glyph calls do not reach.
    const AtlasGlyph* g = glyphOf("\xF3\xB0\x80\x80", 0xF0000);
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->width, 0);
    EXPECT_GT(g->height, 0);
}

} // namespace
} // namespace test
} // namespace vorlik
