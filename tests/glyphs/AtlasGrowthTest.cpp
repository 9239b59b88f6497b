// The atlas as characters join it, and where the grid puts them: no GL.
#include "layout/CellPlacement.h"
#include "font/GlyphAtlas.h"

#include <vorlik/Console.h>

#include "ConsoleParts.h"
#include "TestSupport.h"

#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

// A face that has every code point but U+FFFF and U+FFFD: a solid block whose
// size and origin follow the code point, so every image differs.
bool blockFace(char32_t c, platform::GlyphImage* image) {
    if (c == 0xFFFF || c == kReplacementCharacter)
        return false;
    // Width runs from 3 to 11 and height from 4 to 16. Because 9 and 13 share no factor, a pair of
    // sizes comes back only after 117 code points. U+0400 is 1024, so it is 3 + 7 = 10 wide and 4
    // + 10 = 14 high.
    image->width = 3 + static_cast<int>(c % 9);
    image->height = 4 + static_cast<int>(c % 13);
    image->xorig = -1.0f;
    image->yorig = static_cast<float>(c % 3);
    image->xmove = 7.0f;
    // Rows are padded to whole bytes: widths 3 to 8 take one byte and 9 to 11 take two.
    const int rowBytes = (image->width + 7) / 8;
    // The bits must start at zero, because the loop below sets bits and clears none, and the
    // caller may pass an image that was used before.
    image->bits.assign(static_cast<std::size_t>(rowBytes) * image->height, 0);
    // Each third pixel along a row stays dark, and the dark ones shift with the row and the code
    // point. The leftmost pixel is the highest bit of its byte, so x = 9 is bit 0x40 of the row's
    // second byte.
    for (int r = 0; r < image->height; ++r)
        for (int x = 0; x < image->width; ++x)
            if ((x + r + static_cast<int>(c)) % 3 != 0)
                image->bits[static_cast<std::size_t>(r) * rowBytes + (x >> 3)] |=
                    static_cast<unsigned char>(0x80 >> (x & 7));
    return true;
}

// The 96 glyphs of a face 7 pixels wide.
void gridOf(GlyphAtlas* atlas) {
    // The images outlive the call, but the loop sets the same fields to the same values each time,
    // so atlases built by different tests start alike.
    static GlyphImages images;
    for (int i = 0; i < 96; ++i) {
        platform::GlyphImage& g = images.glyph[i];
        // Glyph 0 has no size and no bits, so the grid also holds a glyph with nothing to draw.
        g.width = i == 0 ? 0 : 5;
        g.height = i == 0 ? 0 : 8;
        g.xmove = 7.0f;
        // Five pixels fit in one byte, so the number of rows is also the number of bytes. 0xA8 is
        // 10101000 in binary, which lights columns 0, 2 and 4.
        g.bits.assign(g.height, 0xA8);
    }
    buildGlyphAtlas(&images, atlas);
}

// Turns a position inside the glyph into an index into the atlas, which is stored row after row.
// Nothing is checked here: x and y must lie within the glyph's width and height.
bool litIn(const GlyphAtlas& a, const AtlasGlyph& g, int x, int y) {
    return a.pixels[static_cast<std::size_t>(g.v + y) * a.width + g.u + x] != 0;
}

// What a renderer would hold after uploading the atlas as the protocol says.
struct Copy {
    std::vector<std::uint8_t> pixels;
    std::uint64_t revision = 0;
    // The first row that may have changed since the last copy. Starting at 0 makes the first call
    // to follow take the whole atlas.
    int openRow = 0;
    void follow(const GlyphAtlas& a) {
        // Growing the vector keeps the rows copied earlier in place, which holds as long as the
        // atlas keeps its width and only gains rows.
        pixels.resize(a.pixels.size());
        // The copy starts at the open row remembered from the previous call, not at the atlas's
        // present one. Rows filled between two calls lie below the present open row and would be
        // missed, so openRow is updated only after the copy.
        std::copy(a.pixels.begin() + static_cast<long>(openRow) * a.width, a.pixels.end(),
                  pixels.begin() + static_cast<long>(openRow) * a.width);
        revision = a.revision;
        openRow = a.openRow;
    }
};

TEST(AtlasGrowthTest, AddedGlyphsKeepEarlierTexelsAndTheOpenRowTellsWhatChanged) {
    GlyphAtlas atlas;
    gridOf(&atlas);
    // Adding glyphs while there is space must leave the generation alone; the eviction tests
    // further down expect it to change.
    const std::uint64_t generation = atlas.generation;
    const std::vector<std::uint8_t> grid = atlas.pixels;
    Copy copy;
    copy.follow(atlas);
    std::vector<char32_t> added;
    for (char32_t c = 0x400; c < 0x400 + 300; c += 1) {
        const int rowsBefore = atlas.height;
        const AtlasGlyph* g = atlasGlyph(&atlas, c, blockFace);
        ASSERT_NE(g, nullptr);
        added.push_back(c);
        EXPECT_EQ(atlas.generation, generation);
        EXPECT_GE(atlas.height, rowsBefore);
        EXPECT_LE(g->u + g->width, atlas.width);
        EXPECT_LE(g->v + g->height, atlas.height);
        // The division comes first, so this counts whole rows of 16 glyphs, each 8 texels high as
        // gridOf makes them. For 96 glyphs that is 48.
        EXPECT_GE(g->v, GlyphAtlas::kCount / 16 * 8) << "added glyphs go above the grid";
        // Asking again gives the same glyph and adds nothing.
        const std::uint64_t revision = atlas.revision;
        // Compares the pointers, so the second request must find the same stored entry and not an
        // equal copy.
        EXPECT_EQ(atlasGlyph(&atlas, c, blockFace), g);
        EXPECT_EQ(atlas.revision, revision);
        // Several glyphs join between two copies, the first copy coming at 0x405. Copying after
        // each glyph would not show whether the open row covers a whole batch of additions.
        if (c % 7 == 0)
            copy.follow(atlas); // a renderer that draws now and then
    }
    copy.follow(atlas);
    EXPECT_EQ(copy.pixels, atlas.pixels) << "the rows above the open row were all that changed";
    // Only as many texels as the grid had are compared. Rows are stored one after another, so
    // added height lies past this part and the grid must be unchanged at the start.
    EXPECT_TRUE(std::equal(grid.begin(), grid.end(), atlas.pixels.begin()));
    // Every glyph's image is where its glyph says, and no two overlap.
    std::vector<int> owner(atlas.pixels.size(), -1);
    // The face gives the same image for the same code point, so each one is drawn again and
    // compared with the atlas. The owner table holds the index of the glyph that claimed a texel,
    // or -1, so an overlap reports which earlier glyph was there.
    for (std::size_t k = 0; k < added.size(); ++k) {
        SCOPED_TRACE(static_cast<unsigned>(added[k]));
        const AtlasGlyph& g = atlas.added.at(added[k]);
        platform::GlyphImage image;
        blockFace(added[k], &image);
        // The sizes must agree before the loops run, because those go by the glyph's size but also
        // read the image's bits.
        ASSERT_EQ(g.width, image.width);
        ASSERT_EQ(g.height, image.height);
        EXPECT_EQ(g.yorig, image.yorig);
        const int rowBytes = (image.width + 7) / 8;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const bool bit =
                    image.bits[static_cast<std::size_t>(y) * rowBytes + (x >> 3)] & (0x80 >> (x & 7));
                EXPECT_EQ(litIn(atlas, g, x, y), bit);
                int& o = owner[static_cast<std::size_t>(g.v + y) * atlas.width + g.u + x];
                EXPECT_EQ(o, -1);
                o = static_cast<int>(k);
            }
    }
}

TEST(AtlasGrowthTest, ACharacterNoFaceHasTakesTheReplacementOrABox) {
    struct Case {
        const char* name;
        GlyphRasteriser face;
        char32_t asked;
    };
    // Knows U+FFFD alone and draws it as 'Q', since blockFace refuses that code point. 'Q' is 81,
    // which gives a block 3 wide and 7 high.
    const GlyphRasteriser withReplacement = [](char32_t c, platform::GlyphImage* image) {
        return c == kReplacementCharacter && blockFace('Q', image);
    };
    const Case cases[] = {
        {"U+FFFD from a face that has it", withReplacement, 0xFFFF},
        {"a box where no face has U+FFFD", blockFace, 0xFFFF},
        {"a box when there are no faces at all", nullptr, 0x416},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new atlas for each case, so that a replacement stored with one face cannot answer for
        // the next.
        GlyphAtlas atlas;
        gridOf(&atlas);
        const AtlasGlyph* g = atlasGlyph(&atlas, c.asked, c.face);
        ASSERT_NE(g, nullptr);
        // Asking for U+FFFD itself must lead to the same place in the atlas, whether that holds
        // the face's image or the box.
        const AtlasGlyph* replacement = atlasGlyph(&atlas, kReplacementCharacter, c.face);
        EXPECT_EQ(g->u, replacement->u);
        EXPECT_EQ(g->v, replacement->v);
        EXPECT_GT(g->width, 0);
        EXPECT_GT(g->height, 0);
    }
    // A mark no face has draws nothing over the character before it.
    GlyphAtlas atlas;
    gridOf(&atlas);
    // U+0301 is a combining accent. A box here would cover the letter it belongs to, so the glyph
    // has no width, unlike the missing letter in the table above.
    EXPECT_EQ(atlasGlyph(&atlas, 0x301, nullptr)->width, 0);
    // No font images, no atlas: nothing to add to.
    GlyphAtlas empty;
    buildGlyphAtlas(nullptr, &empty);
    EXPECT_EQ(atlasGlyph(&empty, 0x416, blockFace), nullptr);
}

// No GlyphUse is passed in this test, so the atlas has no record of what was drawn lately and has
// to stop at its limit instead of dropping glyphs.
TEST(AtlasGrowthTest, AFullAtlasStopsGrowingAndDrawsTheReplacement) {
    GlyphAtlas atlas;
    gridOf(&atlas);
    const GlyphRasteriser face = [](char32_t c, platform::GlyphImage* image) {
        return blockFace(c == kReplacementCharacter ? 'Q' : c, image);
    };
    // Taken by value before the atlas fills, so the comparison at the end uses the place the
    // replacement had at the start.
    const AtlasGlyph replacement = *atlasGlyph(&atlas, kReplacementCharacter, face);
    int height = 0;
    char32_t c = 0x4E00;
    // Asks for 64 new characters at a time and stops after a batch that adds no height. The
    // starting height of 0 lets the first batch run. Leaving through the character limit instead
    // fails the assertion that follows.
    for (; c < 0x4E00 + 100000 && atlas.height > height; c += 64) {
        height = atlas.height;
        for (char32_t k = c; k < c + 64; ++k)
            atlasGlyph(&atlas, k, face);
    }
    ASSERT_LT(c, 0x4E00 + 100000u) << "the atlas grew without end";
    EXPECT_LE(atlas.height, 4096);
    EXPECT_EQ(atlas.pixels.size(), static_cast<std::size_t>(atlas.width) * atlas.height);
    const std::vector<std::uint8_t> full = atlas.pixels;
    // With the atlas full, the request must return the replacement's place and leave each texel as
    // it was.
    const AtlasGlyph* late = atlasGlyph(&atlas, 0x10000, face);
    EXPECT_EQ(late->u, replacement.u);
    EXPECT_EQ(late->v, replacement.v);
    EXPECT_EQ(late->width, replacement.width);
    EXPECT_EQ(atlas.pixels, full);
}

// The block face, with U+FFFD drawn as 'Q'.
bool blockFaceWithReplacement(char32_t c, platform::GlyphImage* image) {
    return blockFace(c == kReplacementCharacter ? 'Q' : c, image);
}

// The glyph's texels in the atlas are the face's image of the code point.
bool holdsImageOf(const GlyphAtlas& a, const AtlasGlyph& g, char32_t c) {
    platform::GlyphImage image;
    blockFaceWithReplacement(c, &image);
    // The size is compared first, because with a larger image the loops would read texels outside
    // the glyph.
    if (g.width != image.width || g.height != image.height)
        return false;
    const int rowBytes = (image.width + 7) / 8;
    for (int r = 0; r < image.height; ++r)
        for (int x = 0; x < image.width; ++x)
            if (litIn(a, g, x, r) !=
                ((image.bits[static_cast<std::size_t>(r) * rowBytes + (x >> 3)] &
                  (0x80 >> (x & 7))) != 0))
                return false;
    return true;
}

// Frames of `perFrame` characters never asked for before, until the atlas
// has made room; returns the first character of the frame that made it.
char32_t fillUntilRoomIsMade(GlyphAtlas* atlas, GlyphUse* use, char32_t* next, int perFrame) {
    // The frame limit ends the loop if room is never made. The counter must still be 0 on entry,
    // or no frame is run.
    for (int frames = 0; frames < 100000 && use->evictions == 0; ++frames) {
        use->newFrame();
        const char32_t first = *next;
        // The whole frame is asked for even if room is made partway through, so on return *next is
        // the first character after that frame.
        for (int k = 0; k < perFrame; ++k)
            atlasGlyph(atlas, (*next)++, blockFaceWithReplacement, use);
        if (use->evictions > 0)
            return first;
    }
    // GoogleTest's fatal assertions need a function that returns void, so this records a failure
    // and the caller carries on.
    ADD_FAILURE() << "the atlas never made room";
    return *next;
}

TEST(AtlasGrowthTest, AFullAtlasDropsTheGlyphsNotDrawnForLongest) {
    GlyphAtlas atlas;
    gridOf(&atlas);
    GlyphUse use;
    const std::vector<std::uint8_t> grid = atlas.pixels;
    const std::uint64_t generation = atlas.generation;
    char32_t next = 0x4E00;
    // One early glyph drawn in every frame stays however old the others get.
    const char32_t everyFrame = 0x3042;
    use.newFrame();
    atlasGlyph(&atlas, everyFrame, blockFaceWithReplacement, &use);
    char32_t first = 0;
    // Asks for the early glyph again in each frame, which fillUntilRoomIsMade does not do. When
    // the loop ends, `first` is the first character of the frame that made room.
    for (int frames = 0; frames < 100000 && use.evictions == 0; ++frames) {
        use.newFrame();
        atlasGlyph(&atlas, everyFrame, blockFaceWithReplacement, &use);
        first = next;
        for (int k = 0; k < 64; ++k)
            atlasGlyph(&atlas, next++, blockFaceWithReplacement, &use);
    }
    ASSERT_GT(use.evictions, 0u) << "the atlas never made room";
    EXPECT_NE(atlas.generation, generation) << "renderers must upload it anew";
    EXPECT_LE(atlas.height, 4096);
    EXPECT_EQ(atlas.pixels.size(), static_cast<std::size_t>(atlas.width) * atlas.height);
    EXPECT_TRUE(std::equal(grid.begin(), grid.end(), atlas.pixels.begin())) << "the grid moved";
    // 0x4E00 was drawn in the first frame of the loop and not since, while the glyph stored before
    // it was drawn again each frame. Age therefore counts from the last use, not from when a glyph
    // was added.
    EXPECT_EQ(atlas.added.count(0x4E00), 0u) << "the oldest glyph stayed";
    // What the frame that made room drew, each with its own image where it now is.
    const char32_t last = next - 1;
    // No new frame has begun, so these requests still belong to the frame that made room. They
    // must find correct images even if their glyphs were moved.
    for (char32_t c : {everyFrame, first, last, kReplacementCharacter}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        const AtlasGlyph* g = atlasGlyph(&atlas, c, blockFaceWithReplacement, &use);
        EXPECT_TRUE(holdsImageOf(atlas, *g, c));
    }
    // And characters of a later frame get their own images, not U+FFFD's.
    use.newFrame();
    // These sizes cannot be mistaken for the replacement's 3 by 7: U+00E9 is 11 by 16, U+00F1 is
    // 10 by 11 and U+20AC is 6 by 9.
    for (char32_t c : {char32_t(0xE9), char32_t(0xF1), char32_t(0x20AC)}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_TRUE(holdsImageOf(atlas, *atlasGlyph(&atlas, c, blockFaceWithReplacement, &use), c));
    }
}

TEST(AtlasGrowthTest, AFrameOfMoreThanFitsMakesRoomOnceAndTheNextFrameGetsTheRest) {
    GlyphAtlas atlas;
    gridOf(&atlas);
    GlyphUse use;
    char32_t next = 0x4E00;
    // Starts from an atlas that has already made room once, with `next` past each character used
    // so far.
    fillUntilRoomIsMade(&atlas, &use, &next, 64);
    // One frame asking for far more than the whole atlas holds.
    use.newFrame();
    const char32_t first = next;
    std::vector<char32_t> standIns;
    const std::uint64_t generation = atlas.generation;
    for (int k = 0; k < 40000; ++k, ++next) {
        atlasGlyph(&atlas, next, blockFaceWithReplacement, &use);
        if (use.standIns.count(next))
            standIns.push_back(next);
    }
    ASSERT_FALSE(standIns.empty()) << "all of it fitted";
    EXPECT_LE(atlas.height, 4096);
    EXPECT_NE(atlas.generation, generation);
    const std::uint64_t madeRoom = atlas.generation;
    // Takes about 410 of the 40000 characters, whether they were stored or stood in. Making room
    // again within the frame would change the generation.
    for (char32_t c = first; c < next; c += 97) // the same frame again: nothing more moves
        atlasGlyph(&atlas, c, blockFaceWithReplacement, &use);
    EXPECT_EQ(atlas.generation, madeRoom);
    // The next frame draws those that stood in with their own images.
    use.newFrame();
    // The step keeps this to at most eight characters spread over the list: 100 entries give a
    // step of 13 and indices 0 to 91. So few fit easily in one frame.
    for (std::size_t i = 0; i < standIns.size(); i += standIns.size() / 8 + 1) {
        SCOPED_TRACE(static_cast<unsigned>(standIns[i]));
        const AtlasGlyph* g = atlasGlyph(&atlas, standIns[i], blockFaceWithReplacement, &use);
        EXPECT_TRUE(holdsImageOf(atlas, *g, standIns[i]));
    }
}

// The glyphs a console's frame gives its newest line, in extended mode's
// characters alone or in classic mode.
struct RowGlyphs : TempDirTest {
    // Builds a console for each call, so the text is its only added line and results from two
    // calls can be compared. The features are set before the line is added.
    std::vector<FrameGlyph> of(const std::string& text, bool unicode) {
        Console console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        ConsoleFeatures features;
        features.unicodeGlyphs = unicode;
        ConsoleTesting::setFeatures(console, features);
        console.addLine(text.c_str(), LINE_TEXT);
        ConsoleFrame frame;
        const int viewport[4] = {0, 0, 800, 600};
        clock.advance(10.0);
        console.buildFrame(viewport, &frame);
        std::vector<FrameGlyph> glyphs;
        // Skips the texts before promptTexts. Each remaining text names a run in the frame's
        // shared glyph list by its first index and count, and the runs are joined in order.
        for (std::size_t t = frame.promptTexts; t < frame.texts.size(); ++t)
            for (std::size_t i = 0; i < frame.texts[t].glyphCount; ++i)
                glyphs.push_back(frame.glyphs[frame.texts[t].firstGlyph + i]);
        return glyphs;
    }
    FakeClock clock;
};

// Writes position, size and atlas place for each glyph, so equal strings mean the same images in
// the same cells, and a failed comparison can be read directly.
std::string describe(const std::vector<FrameGlyph>& glyphs) {
    std::string s;
    for (const FrameGlyph& g : glyphs)
        s += "(" + std::to_string(g.x0) + "," + std::to_string(g.y0) + " " +
             std::to_string(g.x1 - g.x0) + "x" + std::to_string(g.y1 - g.y0) + " @" +
             std::to_string(g.u) + "," + std::to_string(g.v) + ") ";
    return s;
}

// Works on its own copy of the list. The index must be in range, which callers check first.
std::vector<FrameGlyph> except(std::vector<FrameGlyph> glyphs, std::size_t index) {
    glyphs.erase(glyphs.begin() + static_cast<long>(index));
    return glyphs;
}

TEST_F(RowGlyphs, TheGridGivesWideCharactersTwoCellsAndMarksNone) {
    // Each pair draws the same glyphs where both draw them: the text less
    // the glyphs at `dropped`, and one that takes the same cells less those
    // at `droppedSame` (indices highest first).
    struct Case {
        const char* name;
        std::string text, same;
        std::vector<std::size_t> dropped, droppedSame;
    };
    // In the first case, dropping the wide glyph leaves a and b, and dropping both X glyphs from
    // "aXXb" leaves a and b with b in the fourth cell. They match only if the wide character took
    // two cells. Literals are split after some hex escapes because an escape would take in a
    // following letter such as b or c.
    const Case cases[] = {
        {"a wide character takes two cells", "a\xE6\x97\xA5" "b", "aXXb", {1}, {2, 1}},
        {"a mark takes none", "e\xCC\x81" "b", "eb", {1}, {}},
        {"a mark at the start stands in the first cell", "\xCC\x81" "ab", "ab", {0}, {}},
        {"control bytes take none, as ever", "a\tb\x1b" "c", "abc", {}, {}},
        {"Latin-1 and Cyrillic take one cell each", "\xC3\xA9\xD0\x96" "b", "XXb", {1, 0},
         {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FrameGlyph> drawn = of(c.text, true), same = of(c.same, true);
        // Erasing shifts later glyphs down, so with the highest index first the remaining indices
        // still point at the intended glyphs.
        for (std::size_t i : c.dropped) {
            ASSERT_GT(drawn.size(), i);
            drawn = except(drawn, i);
        }
        for (std::size_t i : c.droppedSame) {
            ASSERT_GT(same.size(), i);
            same = except(same, i);
        }
        EXPECT_EQ(describe(drawn), describe(same));
    }
}

TEST_F(RowGlyphs, AMarkIsDrawnOverTheCellBeforeIt) {
    const std::vector<FrameGlyph> alone = of("e", true), marked = of("e\xCC\x81", true);
    ASSERT_EQ(alone.size(), 1u);
    ASSERT_EQ(marked.size(), 2u);
    // The letter comes first in the list and its mark second, so index 1 is the mark.
    const FrameGlyph& mark = marked[1];
    // Over the e's cell (5 to 5 + its advance) and above the e.
    EXPECT_GE(mark.x0, 5);
    EXPECT_LE(mark.x1, 5 + 8);
    // The mark's lower edge may reach at most 2 units below the letter's top edge.
    EXPECT_GE(mark.y0, alone[0].y1 - 2);
}

TEST_F(RowGlyphs, BadBytesDrawOneReplacementEach) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string bad, good;
    };
    // Decoding resumes at the byte after a bad one, so a broken sequence gives one replacement per
    // byte: E6 97 gives two, and ED A0 80, which would decode to U+D800, gives three. The expected
    // rows contain a real U+FFFD, so both sides go through the same drawing.
    const Case cases[] = {
        {"a stray continuation byte", "a\x80" "b", "a" + replacement + "b"},
        {"two bytes that begin nothing", "\xFF\xFE", replacement + replacement},
        {"a sequence cut short by the line's end", "a\xE6\x97", "a" + replacement + replacement},
        {"an overlong slash", "\xC0\xAF", replacement + replacement},
        {"a surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(of(c.bad, true)), describe(of(c.good, true)));
    }
}

TEST_F(RowGlyphs, ClassicModeDrawsNothingForBytesOutsideAscii) {
    const char* const texts[] = {"\xC3\xA9", "\xD0\x96", "\xCE\xA9", "\xE6\x97\xA5\xE6\x9C\xAC",
                                 "e\xCC\x81"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string ascii;
        // The cast matters where char is signed: 0xCC would be negative there and count as below
        // 128. The first four texts become empty and the last becomes "e".
        for (const char* p = text; *p; ++p)
            if (static_cast<unsigned char>(*p) < 128)
                ascii += *p;
        EXPECT_EQ(describe(of(text, false)), describe(of(ascii, false)));
    }
}

TEST(CellPlacementTest, TextCellsCountsTheGrid) {
    struct Case {
        const char* text;
        std::size_t cells;
    };
    // The six bytes of two wide characters make four cells, while a byte that cannot be decoded
    // takes one cell, just as its replacement does when drawn.
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 4},
        {"e\xCC\x81", 1},
        {"a\tb", 2},
        {"\xFF" "a", 2},
        {"\xEF\xBC\xA1", 2}, // a fullwidth A
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textCells(c.text, std::string(c.text).size()), c.cells);
    }
}

TEST(CellPlacementTest, BytesInCellsCutsRowsAtWholeCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t cells, bytes;
    };
    // With three cells, "ab" leaves one free and the wide character needs two, so the cut comes
    // after 2 bytes. In a row of one cell that same character still returns its 3 bytes, because a
    // result of 0 would leave a caller splitting text into rows at the same place for ever.
    const Case cases[] = {
        {"ASCII", "abcdef", 4, 4},
        {"all of a short text", "abc", 10, 3},
        {"a wide character that fits", "a\xE6\x97\xA5" "b", 3, 4},
        {"a wide character that would straddle the edge", "ab\xE6\x97\xA5", 3, 2},
        {"marks stay with their character", "e\xCC\x81\xCC\x81" "f", 1, 5},
        {"a wide character wider than the row still moves on", "\xE6\x97\xA5" "a", 1, 3},
        {"a cut sequence is one cell a byte", "\xE6\x97" "ab", 3, 3},
        {"no cells: the marks and nothing else", "\xCC\x81" "a", 0, 2},
        {"control bytes take none", "a\tb", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytesInCells(c.text.data(), c.text.size(), c.cells), c.bytes);
    }
}

} // namespace
} // namespace test
} // namespace vorlik
