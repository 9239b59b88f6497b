// The software renderer with no GL at all: a frame of a few pixels drawn as a
// layer and over a scene, with the rows either way up, into a target smaller
// than the frame's viewport or no usable target; and a console's own frames
// through a layer. The pixels over the scene are the ones the GL renderers
// leave on llvmpipe (the renderers test compares whole frames with them).
#include "TestSupport.h"

#include <vorlik/Console.h>
#include <vorlik/Renderer.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace vorlik {
namespace test {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// As GL leaves them: the scene cleared to (0.2, 0.4, 0.6, 1); the band's
// (0.8, 0.2, 0.3) at alpha 0.75 blended over it, or alone as a layer (0.3 is
// stored as 76, not 77); a glyph of colour (1, 0.5, 0.25).
const Rgba kScene = {51, 102, 153, 255};
const Rgba kBandOver = {166, 64, 95, 207};
const Rgba kBandLayer = {204, 51, 76, 191};
const Rgba kGlyph = {255, 128, 64, 255};
const Rgba kClear = {0, 0, 0, 0};
const Rgba kJunk = {9, 8, 7, 6};  // a layer's pixels before its first frame
const std::uint8_t kGuard = 0xa5; // the bytes past each row's pixels, and past the last row

// Four texels by two, row 0 the bottom: 127 is unlit, 128 lit.
GlyphAtlas tinyAtlas() {
    GlyphAtlas a;
    a.width = 4;
    a.height = 2;
    a.pixels = {255, 127, 128, 0, 200, 200, 200, 200};
    a.generation = 1;
    return a;
}

// An 8 x 6 viewport. The band's quad covers x 0..6, y 2..5 and its box
// x 1..10, y 1..4. One glyph, four by two at (2, 3), passes the text box's
// right edge (x 5); another hangs off the window's lower left corner.
ConsoleFrame tinyFrame(const GlyphAtlas* atlas, bool drawn) {
    ConsoleFrame f;
    const int viewport[4] = {0, 0, 8, 6}, rect[4] = {0, 2, 7, 6}, band[4] = {1, 1, 10, 4},
              text[4] = {0, 0, 5, 6};
    std::copy(viewport, viewport + 4, f.viewport);
    std::copy(rect, rect + 4, f.bandRect);
    std::copy(band, band + 4, f.bandBox);
    std::copy(text, text + 4, f.textBox);
    f.drawn = drawn;
    f.textShown = drawn;
    f.atlas = atlas;
    f.glyphs = {{2, 3, 6, 5, 0, 0, 1.0f, 0.5f, 0.25f}, {-1, -1, 1, 1, 2, 0, 1.0f, 0.5f, 0.25f}};
    return f;
}

// The window, top row first: '.' the pixel as it was or cleared, 'b' the
// band, 'g' a glyph.
const std::vector<const char*> kWhole = {
    "........", // above the band's box
    ".bgggbb.", // the glyph's column at x 5 is outside the text box
    ".bgbgbb.", // texel 127 shows the band, 128 the glyph
    ".bbbbbb.", // x 0 is in the band's quad but not its box, x 7 in neither
    "........", // in the box, below the quad
    "g.......", // the one texel of the hanging glyph inside the window
};
const std::vector<const char*> kBottomLeft = {".bgbg", ".bbbb", ".....", "g...."};
const std::vector<const char*> kNothing(6, "........");

struct Case {
    const char* name;
    SoftwareRenderer::Mode mode;
    bool topRowFirst;
    bool pixels;                  // false: a null target
    int width, height, stride;    // the target's
    bool drawn;                   // the console open
    Rgba before, dot, band;       // the pixels before; '.' and 'b' after
    std::vector<const char*> map; // what the target holds after
    int viewport[2];              // width and height viewport() reports
};

const SoftwareRenderer::Mode kOver = SoftwareRenderer::Mode::Over;
const SoftwareRenderer::Mode kLayer = SoftwareRenderer::Mode::Layer;

const Case kCases[] = {
    {"over", kOver, false, true, 8, 6, 40, true, kScene, kScene, kBandOver, kWhole, {8, 6}},
    {"over, top row first",
     kOver,
     true,
     true,
     8,
     6,
     40,
     true,
     kScene,
     kScene,
     kBandOver,
     kWhole,
     {8, 6}},
    {"over, closed: the scene stays",
     kOver,
     false,
     true,
     8,
     6,
     32,
     false,
     kScene,
     kScene,
     kBandOver,
     kNothing,
     {8, 6}},
    {"layer", kLayer, false, true, 8, 6, 40, true, kJunk, kClear, kBandLayer, kWhole, {8, 6}},
    {"layer, top row first",
     kLayer,
     true,
     true,
     8,
     6,
     40,
     true,
     kJunk,
     kClear,
     kBandLayer,
     kWhole,
     {8, 6}},
    {"layer, closed: all transparent",
     kLayer,
     true,
     true,
     8,
     6,
     40,
     false,
     kJunk,
     kClear,
     kBandLayer,
     kNothing,
     {8, 6}},
    {"over, a target smaller than the viewport",
     kOver,
     false,
     true,
     5,
     4,
     20,
     true,
     kScene,
     kScene,
     kBandOver,
     kBottomLeft,
     {5, 4}},
    {"layer, a smaller target, top row first",
     kLayer,
     true,
     true,
     5,
     4,
     24,
     true,
     kJunk,
     kClear,
     kBandLayer,
     kBottomLeft,
     {5, 4}},
    {"layer, a null target",
     kLayer,
     false,
     false,
     8,
     6,
     32,
     true,
     kJunk,
     kJunk,
     kJunk,
     kNothing,
     {0, 0}},
    {"layer, a stride shorter than a row",
     kLayer,
     false,
     true,
     8,
     6,
     31,
     true,
     kJunk,
     kJunk,
     kJunk,
     kNothing,
     {0, 0}},
};

// A target's bytes: `colour` in every pixel, kGuard in the rest, and one
// guard row past the last.
std::vector<std::uint8_t> targetOf(const Case& c, const Rgba& colour) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.stride) * (c.height + 1), kGuard);
    for (int r = 0; r < c.height; ++r)
        for (int x = 0; x < c.width && (x + 1) * 4 <= c.stride; ++x)
            std::memcpy(&bytes[static_cast<std::size_t>(r) * c.stride + x * 4], colour.data(), 4);
    return bytes;
}

std::vector<std::uint8_t> expectedOf(const Case& c) {
    std::vector<std::uint8_t> bytes = targetOf(c, c.before);
    for (int y = 0; y < c.height; ++y) { // window row y, from the bottom
        const char* line = c.map[c.map.size() - 1 - y];
        const int r = c.topRowFirst ? c.height - 1 - y : y;
        for (int x = 0; x < c.width && (x + 1) * 4 <= c.stride; ++x) {
            const Rgba& p = line[x] == 'b' ? c.band : line[x] == 'g' ? kGlyph : c.dot;
            std::memcpy(&bytes[static_cast<std::size_t>(r) * c.stride + x * 4], p.data(), 4);
        }
    }
    return bytes;
}

TEST(SoftwareRenderer, DrawsTheFrameIntoItsTarget) {
    const GlyphAtlas atlas = tinyAtlas();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> target = targetOf(c, c.before);
        SoftwareRenderer renderer;
        renderer.setTarget(c.pixels ? target.data() : nullptr, c.width, c.height, c.stride,
                           c.topRowFirst, c.mode);
        int viewport[4] = {-1, -1, -1, -1};
        renderer.viewport(viewport);
        EXPECT_EQ(std::vector<int>(viewport, viewport + 4),
                  (std::vector<int>{0, 0, c.viewport[0], c.viewport[1]}));
        renderer.draw(tinyFrame(&atlas, c.drawn));
        const std::vector<std::uint8_t> want = expectedOf(c);
        for (std::size_t i = 0; i < want.size(); ++i)
            if (target[i] != want[i]) {
                ADD_FAILURE() << "first differing byte: row " << i / c.stride << ", byte "
                              << i % c.stride << ": " << int(target[i]) << ", expected "
                              << int(want[i]);
                break;
            }
    }
}

// One pixel of band over scene where llvmpipe's division by 255 gives one
// below the nearest integer (and, last, one where it does not), as its
// framebuffer reads back: the band's red, green and blue are `band`, its
// alpha `alpha`, all four bytes of the scene `scene`.
TEST(SoftwareRenderer, BlendsAsLlvmpipeDivides) {
    const struct {
        int band, alpha, scene;
        int colour, alphaAfter; // what GL leaves
    } table[] = {
        {0, 2, 191, 189, 189},    {0, 26, 152, 136, 139},    {229, 152, 0, 136, 91},
        {253, 191, 10, 192, 146}, {100, 128, 200, 150, 164},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(testing::Message() << t.band << " at " << t.alpha << " over " << t.scene);
        ConsoleFrame f;
        f.drawn = true;
        const int one[4] = {0, 0, 1, 1};
        std::copy(one, one + 4, f.viewport);
        std::copy(one, one + 4, f.bandRect);
        std::copy(one, one + 4, f.bandBox);
        const float band = t.band / 255.0f;
        const float colour[4] = {band, band, band, t.alpha / 255.0f};
        std::copy(colour, colour + 4, f.bandColor);
        std::uint8_t pixel[4];
        std::memset(pixel, t.scene, 4);
        SoftwareRenderer renderer;
        renderer.setTarget(pixel, 1, 1, 4, false);
        renderer.draw(f);
        const Rgba want = {std::uint8_t(t.colour), std::uint8_t(t.colour), std::uint8_t(t.colour),
                           std::uint8_t(t.alphaAfter)};
        EXPECT_EQ((Rgba{pixel[0], pixel[1], pixel[2], pixel[3]}), want);
    }
}

// A console drawn by a layer of its own: the band in its straight colour and
// alpha, its text opaque and nothing else; once closed, the layer is clear.
class SoftwareLayerTest : public TempDirTest {
protected:
    FakeClock clock;
};

TEST_F(SoftwareLayerTest, AConsolesLayerHoldsBandAndTextUntilClosed) {
    const int w = 320, h = 240;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, kJunk[0]);
    SoftwareRenderer layer;
    layer.setTarget(pixels.data(), w, h, w * 4, true, kLayer);
    new Console(nullptr, nullptr, 12, 0.75f, &layer);
    gConsole->addLine("a line of text", LINE_TEXT);
    clock.advance(1.5); // open from the start, and settled
    gConsole->render();
    const auto at = [&](int x, int y) { // window pixel; the rows run top first
        Rgba p;
        std::memcpy(p.data(), &pixels[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4], 4);
        return p;
    };
    EXPECT_EQ(at(160, 200), kBandLayer);
    EXPECT_EQ(at(160, 20), kClear) << "below the band";
    std::map<Rgba, int> colours;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ++colours[at(x, y)];
    EXPECT_EQ(colours.size(), 4u) << "only the band, the two text colours and transparent";
    const Rgba yellow = {255, 255, 64, 255}, white = {255, 255, 255, 255};
    EXPECT_GT(colours[yellow], 20) << "the line's glyphs";
    EXPECT_GT(colours[white], 10) << "the prompt's";

    gConsole->toggle();
    gConsole->render();
    EXPECT_EQ(pixels, std::vector<std::uint8_t>(pixels.size(), 0));
    delete gConsole;
}

} // namespace
} // namespace test
} // namespace vorlik
