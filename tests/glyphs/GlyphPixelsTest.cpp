// Extended mode's characters as every renderer draws them, against FreeType's
// own rendering of the face each comes from, placed where the frame says; and
// the rows a renderer uploads when the atlas gains a glyph.
#include "OffscreenGL.h"

#include "ConsoleParts.h"
#include "renderers/GLRenderers.h"
#include "text/Utf8.h"

#include <vorlik/Console.h>
#include <vorlik/Renderer.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

// Checks the text each renderer draws against a picture built without the renderer: fontconfig
// finds a face, FreeType renders its glyphs, and paintReference() stamps them over the pixels of
// an empty line. The frame supplies the glyphs' places, the colour and the clip box, while shapes,
// sizes and baseline are checked against FreeType. Every test calls start() before draw(), because
// start() makes the context current, builds the console and adds the line whose text draw()
// replaces. Further tests read the renderers' upload counters around a draw, flood the atlas until
// it makes room, and compare atlas texels with a host's own font file.
const float kScene[3] = {0.1f, 0.3f, 0.2f};

// A face of the system at the console's 12 pixels, found as any program finds it.
struct Face {
    FT_Face face = nullptr;
    std::string family; // as fontconfig names the file it gave
    std::string file;
};

FT_Library library() {
    // Initialised on the first call and kept until the process ends, since the faces cached by
    // openFace() belong to this library.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

// Asks fontconfig for the nearest match and opens it once per family, weight and spacing. The
// copies handed out share one FT_Face and so one glyph slot: loading a character through any of
// them replaces the bitmap the others see. A face that would not open is cached too, with a null
// `face`.
Face openFace(const char* family, bool bold, bool mono) {
    static std::map<std::string, Face> opened;
    const std::string key = std::string(family) + (bold ? "/bold" : "") + (mono ? "/mono" : "");
    auto it = opened.find(key);
    if (it != opened.end())
        return it->second;
    FcInit();
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    if (mono)
        FcPatternAddInteger(p, FC_SPACING, FC_MONO);
    FcPatternAddDouble(p, FC_PIXEL_SIZE, 12);
    // Both substitutions have to run before FcFontMatch: they apply the configuration's aliases
    // and fill in the defaults the match relies on.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    // A match is the closest font there is, not necessarily the family asked for. That is why the
    // family is read back from it, for callers to compare with the name they wanted.
    FcPattern* match = FcFontMatch(nullptr, p, &result);
    Face f;
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // A collection file holds several faces. The index stays 0 when the pattern has none.
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // The strings belong to the match, so they are copied before it is destroyed below.
        f.file = reinterpret_cast<const char*>(file);
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            f.family = reinterpret_cast<const char*>(name);
        if (FT_New_Face(library(), reinterpret_cast<const char*>(file), index, &f.face) == 0)
            FT_Set_Pixel_Sizes(f.face, 0, 12);
        else
            f.face = nullptr;
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(p);
    return opened[key] = f;
}

// A code point's face: the console's, or the fallback the test expects.
struct Source {
    char32_t codePoint;
    const char* family; // nullptr: the console's face (Courier New's stand-in)
    bool bold;
};
// Only characters that need a fallback are listed. A character missing here is expected in the
// console's own face, so a new test text from another script needs its row too, or
// paintReference() stops at the glyph index check.
const Source kSources[] = {
    {0x301, "DejaVu Sans Mono", true},        // Liberation Mono has no combining marks
    {0x65E5, "Droid Sans Fallback", false},   // nor CJK
    {0x672C, "Droid Sans Fallback", false},
};

Face faceOf(char32_t c) {
    for (const Source& s : kSources)
        if (s.codePoint == c)
            return openFace(s.family, s.bold, false);
    return openFace("Courier New", true, true);
}

// The case's fallback faces are installed (scripts/packages.sh test).
bool facesInstalled(const std::string& text, std::string* missing) {
    // decodeUtf8 reports the bytes it took and the loop steps by them: "e\xCC\x81" is read at 0
    // (one byte) and at 1 (two bytes), then ends at 3.
    for (std::size_t at = 0, size = 0; at < text.size(); at += size) {
        const char32_t c = decodeUtf8(text.data(), text.size(), at, &size);
        for (const Source& s : kSources)
            if (s.codePoint == c && openFace(s.family, s.bold, false).family != s.family) {
                *missing = s.family;
                return false;
            }
    }
    return true;
}

struct Drawn {
    std::vector<std::uint8_t> pixels; // RGBA, bottom row first
    ConsoleFrame frame;               // what was drawn
    // Taken from the frame's promptTexts; paintReference() finds the line's colour, baseline and
    // glyph range through it.
    std::size_t rowText = 0;          // the line's text in frame.texts
};

// The way a renderer is had and read back.
struct Way {
    const char* name;
    ContextKind context;
    ConsoleRenderer renderer; // None: the software renderer
    // A running total, so a test takes the difference around a draw. Null for the software way,
    // which the upload test skips.
    unsigned long (*atlasRows)();
    bool glyphQuads; // the shader renderer samples the atlas itself, not composed rows
};

const Way kWays[] = {
    {"fixed function, compatibility", ContextKind::Compatibility, ConsoleRenderer::FixedFunction,
     renderers::fixedFunctionAtlasRows, false},
    {"shader, core", ContextKind::Core, ConsoleRenderer::Shader, renderers::shaderAtlasRows, false},
    {"shader, core, glyph quads", ContextKind::Core, ConsoleRenderer::Shader,
     renderers::shaderAtlasRows, true},
    {"shader, ES", ContextKind::ES, ConsoleRenderer::Shader, renderers::shaderAtlasRows, false},
    {"shader, ES, glyph quads", ContextKind::ES, ConsoleRenderer::Shader,
     renderers::shaderAtlasRows, true},
    {"software", ContextKind::Compatibility, ConsoleRenderer::Headless, nullptr, false},
};
// Bound by position: a way inserted before the software one has to move this index too.
const Way& kSoftware = kWays[5];

std::vector<std::uint8_t> sceneImage() {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth) * kHeight * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        // Adding 0.5 before the cast rounds to the nearest step: 0.2 gives 51.5, stored as 51.
        // paintReference() rounds the text's colour the same way.
        px[i] = static_cast<std::uint8_t>(kScene[0] * 255.0f + 0.5f);
        px[i + 1] = static_cast<std::uint8_t>(kScene[1] * 255.0f + 0.5f);
        px[i + 2] = static_cast<std::uint8_t>(kScene[2] * 255.0f + 0.5f);
        px[i + 3] = 255;
    }
    return px;
}

class GlyphPixelsTest : public TempDirTest {
protected:
    void TearDown() override {
        // Deleted while the context it was started with is still current; start() keeps the same
        // order before it switches.
        delete console;
        makeOffscreenContextCurrent(ContextKind::Compatibility);
        TempDirTest::TearDown();
    }

    bool start(const Way& way, bool unicode, int fontSize = 12) {
        delete console;
        // If the context cannot be made, start() returns early, and TearDown must not delete the
        // old console a second time.
        console = nullptr;
        if (!makeOffscreenContextCurrent(way.context))
            return false;
        glViewport(0, 0, kWidth, kHeight);
        clock.set(1000.0);
        console = new Console(nullptr, nullptr, fontSize, 0.75f, way.renderer);
        ConsoleFeatures features;
        features.unicodeGlyphs = unicode;
        ConsoleTesting::setFeatures(*console, features);
        console->addLine("", LINE_TEXT);
        clock.advance(10.0); // the slide-in is over; the cursor shows from here on
        // False when the console settled on another renderer than the one asked for, so a case
        // cannot pass by testing the wrong one.
        return console->rendererKind() == way.renderer;
    }

    // The console with its newest line holding `text`, drawn over the scene.
    Drawn draw(const Way& way, const std::string& text) {
        // Overwrites the line start() added instead of adding one, so successive draws differ in
        // this text alone.
        console->scrollback[0].text = text;
        Drawn d;
        const int viewport[4] = {0, 0, kWidth, kHeight};
        // The GL ways draw through render(), not from this frame. It describes their pixels
        // because neither the text nor the fake clock changes between the two.
        console->buildFrame(viewport, &d.frame);
        d.rowText = d.frame.promptTexts;
        if (way.renderer == ConsoleRenderer::Headless) {
            d.pixels = sceneImage();
            SoftwareRenderer software;
            software.setTarget(d.pixels.data(), kWidth, kHeight, kWidth * 4, false);
            software.draw(d.frame);
            return d;
        }
        // glClear obeys the scissor test: left on, it would clear only the scissor box and keep
        // old pixels around it.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(kScene[0], kScene[1], kScene[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        renderers::setShaderTextImage(!way.glyphQuads);
        console->render();
        // The switch is not tied to one console, so it is put back before the next way draws.
        renderers::setShaderTextImage(true);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        d.pixels = Pixels().data();
        for (std::size_t i = 3; i < d.pixels.size(); i += 4)
            d.pixels[i] = 255; // a framebuffer may keep no alpha
        return d;
    }

    void flood(const Way& way, char32_t* next, int count);

    // Owned by the fixture; start() replaces it and TearDown deletes it.
    Console* console = nullptr;
    FakeClock clock;
};

// The text's glyphs as FreeType renders them, each at the lower left corner
// the frame gives it, in the text's colour, inside the text box.
void paintReference(const Drawn& d, const std::string& text, std::vector<std::uint8_t>* px) {
    // The line's glyphs lie one after another in frame.glyphs, in text order, so one running index
    // pairs them with the decoded characters. A failed ASSERT leaves only this function; the
    // caller still goes on to compare the pixels.
    const FrameText& t = d.frame.texts[d.rowText];
    std::size_t glyph = t.firstGlyph;
    for (std::size_t at = 0, size = 0; at < text.size(); at += size) {
        const char32_t c = decodeUtf8(text.data(), text.size(), at, &size);
        SCOPED_TRACE(static_cast<unsigned>(c));
        Face f = faceOf(c);
        ASSERT_NE(f.face, nullptr);
        ASSERT_NE(FT_Get_Char_Index(f.face, c), 0u) << f.family << " lacks it";
        // Loaded and rendered for one bit per pixel, so the reference has no grey edges and can be
        // compared exactly.
        ASSERT_EQ(FT_Load_Char(f.face, c, FT_LOAD_TARGET_MONO), 0);
        ASSERT_EQ(FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_MONO), 0);
        const FT_Bitmap& b = f.face->glyph->bitmap;
        // A space has no bitmap and no glyph in the frame, so the running index must not move for
        // it.
        if (b.width == 0 || b.rows == 0)
            continue;
        ASSERT_LT(glyph, t.firstGlyph + t.glyphCount);
        const FrameGlyph& g = d.frame.glyphs[glyph++];
        ASSERT_EQ(g.x1 - g.x0, static_cast<int>(b.width));
        ASSERT_EQ(g.y1 - g.y0, static_cast<int>(b.rows));
        // On the row's baseline, as FreeType's bitmap_top says.
        EXPECT_EQ(g.y1, t.y + f.face->glyph->bitmap_top);
        for (unsigned r = 0; r < b.rows; ++r)
            for (unsigned x = 0; x < b.width; ++x) {
                // Eight pixels to a byte, the leftmost in the highest bit: x = 10 reads byte 1
                // with mask 0x20.
                if (!(b.buffer[r * b.pitch + (x >> 3)] & (0x80 >> (x & 7))))
                    continue;
                // FreeType's first row is the top one, while the frame's y grows upwards and y1 is
                // exclusive. With y0 = 3 and y1 = 12, row 0 lands on 11 and row 8 on 3.
                const int wx = g.x0 + static_cast<int>(x), wy = g.y1 - 1 - static_cast<int>(r);
                const int* box = d.frame.textBox;
                // The box is x, y, width, height; its far edges are outside.
                if (wx < box[0] || wx >= box[0] + box[2] || wy < box[1] || wy >= box[1] + box[3])
                    continue;
                std::uint8_t* p = px->data() + (static_cast<std::size_t>(wy) * kWidth + wx) * 4;
                p[0] = static_cast<std::uint8_t>(t.r * 255.0f + 0.5f);
                p[1] = static_cast<std::uint8_t>(t.g * 255.0f + 0.5f);
                p[2] = static_cast<std::uint8_t>(t.b * 255.0f + 0.5f);
            }
    }
    // Catches glyphs left over in the frame, which the loop alone would never look at.
    EXPECT_EQ(glyph, t.firstGlyph + t.glyphCount) << "the frame has glyphs FreeType has not";
}

// Counts pixels whose red, green or blue differ; alpha is ignored. Images of unequal size give the
// sum of their sizes, which cannot be 0, so they never pass as equal.
std::size_t differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size())
        return a.size() + b.size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); i += 4)
        n += std::memcmp(&a[i], &b[i], 3) != 0;
    return n;
}

// The accented e comes both as one code point and as a letter with a combining mark; the second
// form needs two glyphs from two faces.
const char* const kTexts[] = {
    "\xC3\xA9",                 // é
    "\xD0\x96",                 // Ж
    "\xCE\xA9",                 // Ω
    "\xE6\x97\xA5\xE6\x9C\xAC", // 日本
    "e\xCC\x81",                // e and a combining acute
    "caf\xC3\xA9 \xD0\x96\xCE\xA9 \xE6\x97\xA5\xE6\x9C\xAC e\xCC\x81!",
};

TEST_F(GlyphPixelsTest, EveryRendererDrawsTheFacesOwnPixels) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(start(way, true));
        // Holds everything but the line's text, the band and cursor included, so adding the glyphs
        // to a copy gives the whole expected picture.
        const Drawn empty = draw(way, "");
        for (const char* text : kTexts) {
            SCOPED_TRACE(text);
            std::string missing;
            if (!facesInstalled(text, &missing)) {
                ADD_FAILURE() << missing << " is not installed (scripts/packages.sh test)";
                continue;
            }
            const Drawn d = draw(way, text);
            std::vector<std::uint8_t> expected = empty.pixels;
            paintReference(d, text, &expected);
            EXPECT_EQ(differing(d.pixels, expected), 0u);
        }
    }
}

TEST_F(GlyphPixelsTest, ClassicModeDrawsNothingForThoseBytes) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(start(way, false));
        const Drawn empty = draw(way, "");
        for (const char* text : kTexts) {
            SCOPED_TRACE(text);
            std::string ascii;
            // The cast matters: where char is signed, bytes from 0x80 up are negative and would
            // pass the test for ASCII. The last text becomes "caf", three spaces and "e!".
            for (const char* p = text; *p; ++p)
                if (static_cast<unsigned char>(*p) < 128)
                    ascii += *p;
            // Equal pixels show that the dropped bytes take no room either: a blank cell for any
            // of them would shift the ASCII after it.
            EXPECT_EQ(differing(draw(way, text).pixels, draw(way, ascii).pixels), 0u);
        }
        EXPECT_EQ(differing(draw(way, "\xD0\x96\xCE\xA9").pixels, empty.pixels), 0u);
    }
}

TEST_F(GlyphPixelsTest, AGlyphAddedLaterUploadsOnlyItsRows) {
    for (const Way& way : kWays) {
        if (!way.atlasRows)
            continue;
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(start(way, true));
        // Puts é and whatever else the frame needs into the atlas and uploads it, so the steps
        // below count only their own additions.
        draw(way, "\xC3\xA9");
        const GlyphAtlas& atlas = console->atlas();
        struct Step {
            const char* name;
            std::string text;
            bool adds;
        };
        // The order counts, as each step relies on the glyphs earlier ones left in the atlas: Ж
        // alone adds nothing because the second step brought it.
        const Step steps[] = {
            {"the same frame again", "\xC3\xA9", false},
            {"one new glyph", "\xC3\xA9\xD0\x96", true},
            {"another one", "\xC3\xA9\xD0\x96\xCE\xA9", true},
            {"back to a glyph already there", "\xD0\x96", false},
            {"a wide one from another face", "\xE6\x97\xA5", true},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            // Read before the draw, which may move it. New glyphs go in from this row on, so with
            // openRow 40 and a height of 256 at most 216 rows may be uploaded.
            const int openRow = atlas.openRow;
            const unsigned long before = way.atlasRows();
            const Drawn d = draw(way, step.text);
            const unsigned long rows = way.atlasRows() - before;
            if (!step.adds) {
                EXPECT_EQ(rows, 0u);
                continue;
            }
            EXPECT_GT(rows, 0u);
            EXPECT_LE(rows, static_cast<unsigned long>(atlas.height - openRow));
            EXPECT_LT(rows, static_cast<unsigned long>(atlas.height)) << "not the whole atlas";
            // And what was uploaded is what is drawn.
            std::vector<std::uint8_t> expected = draw(way, "").pixels;
            paintReference(d, step.text, &expected);
            EXPECT_EQ(differing(d.pixels, expected), 0u);
        }
    }
}

// Frames of CJK characters no frame drew before, four to a line on the
// newest lines, until `count` have been drawn: at 96 pixels the atlas holds
// a few hundred of them, so it makes room on the way.
void GlyphPixelsTest::flood(const Way& way, char32_t* next, int count) {
    // The inner loop takes 16 off per frame, so 800 characters make 50 frames; a count that is no
    // multiple of 16 is rounded up to whole frames.
    while (count > 0) {
        std::string lines[4];
        for (std::string& line : lines)
            for (int k = 0; k < 4; ++k, --count)
                appendUtf8(line, (*next)++);
        for (int i = 1; i < 4; ++i)
            console->scrollback[i].text = lines[i];
        draw(way, lines[0]);
    }
    for (int i = 1; i < 4; ++i)
        console->scrollback[i].text.clear();
}

TEST_F(GlyphPixelsTest, AFullAtlasMakesRoomAndEveryRendererDrawsTheRightGlyphs) {
    const std::string text = "\xC3\xA9\xC3\xB1\xE2\x82\xAC"; // é ñ €
    std::string missing;
    if (!facesInstalled("\xE4\xB8\x80", &missing) || !facesInstalled(text, &missing))
        GTEST_SKIP() << missing << " is not installed (scripts/packages.sh test)";
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(start(way, true, 96));
        const Drawn fresh = draw(way, text);
        // Three replacement characters, as many as the text has. Were the text drawn as these,
        // before and after the flood would agree and prove nothing.
        const Drawn replacements = draw(way, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
        ASSERT_GT(differing(fresh.pixels, replacements.pixels), 0u);

        // A new console, so the flood starts from an atlas that the reference draws have not
        // touched.
        ASSERT_TRUE(start(way, true, 96));
        for (int i = 0; i < 3; ++i)
            console->addLine("", LINE_TEXT);
        const std::uint64_t generation = console->atlas().generation;
        char32_t next = 0x4E00;
        flood(way, &next, 800);
        // The generation changing is the proof that glyphs were moved; without it the comparisons
        // below would test an atlas that never filled.
        EXPECT_NE(console->atlas().generation, generation) << "the atlas never made room";
        EXPECT_EQ(differing(draw(way, text).pixels, fresh.pixels), 0u) << "after the flood";
        // Drawn, then pushed out by more, then drawn again from their new places.
        flood(way, &next, 800);
        EXPECT_EQ(differing(draw(way, text).pixels, fresh.pixels), 0u) << "drawn again";
        EXPECT_LE(console->atlas().height, 4096);
    }
}

TEST_F(GlyphPixelsTest, AHostsFontFileComesBeforeTheSystemsFallbacks) {
    const Way& way = kSoftware; // the frame and its atlas are what matter
    ASSERT_TRUE(start(way, true));
    const Face own = openFace("DejaVu Sans", true, false);
    // fontconfig would hand over another family without complaint if this one were absent.
    ASSERT_EQ(own.family, "DejaVu Sans");
    EXPECT_FALSE(console->addFallbackFont(dir + "/no such font.ttf"));
    EXPECT_FALSE(console->addFallbackFont(dir)); // a folder is no face
    EXPECT_TRUE(console->addFallbackFont(own.file));
    const char32_t mark = 0x301;
    ASSERT_EQ(FT_Load_Char(own.face, mark, FT_LOAD_TARGET_MONO), 0);
    ASSERT_EQ(FT_Render_Glyph(own.face->glyph, FT_RENDER_MODE_MONO), 0);
    const int width = static_cast<int>(own.face->glyph->bitmap.width);
    const int rows = static_cast<int>(own.face->glyph->bitmap.rows);
    // Copied because the bitmap belongs to the face's glyph slot and lasts only until the next
    // load through that face.
    const std::vector<std::uint8_t> ownBits(own.face->glyph->bitmap.buffer,
                                            own.face->glyph->bitmap.buffer +
                                                own.face->glyph->bitmap.pitch * rows);
    const int pitch = own.face->glyph->bitmap.pitch;
    // The system's first choice for the mark, a monospace face, draws it otherwise.
    const Face system = openFace("DejaVu Sans Mono", true, false);
    ASSERT_EQ(FT_Load_Char(system.face, mark, FT_LOAD_TARGET_MONO), 0);
    ASSERT_EQ(FT_Render_Glyph(system.face->glyph, FT_RENDER_MODE_MONO), 0);
    // Width and left bearing folded into one number: width 3 with bearing 1 gives 301, with
    // bearing 2 gives 302.
    ASSERT_NE(static_cast<int>(system.face->glyph->bitmap.width) * 100 +
                  system.face->glyph->bitmap_left,
              width * 100 + own.face->glyph->bitmap_left)
        << "the two faces must draw the mark apart for this to tell them apart";
    // The mark is looked up in the atlas only after a frame has used it; at() throws if it was not
    // added.
    draw(way, "e\xCC\x81");
    const AtlasGlyph& g = console->atlas().added.at(mark);
    ASSERT_EQ(g.width, width);
    ASSERT_EQ(g.height, rows);
    const GlyphAtlas& a = console->atlas();
    // The atlas keeps a glyph's bottom row first, one byte per pixel, while FreeType packs bits
    // from the top: with 3 rows, bitmap row 0 is atlas row v + 2. Only ink against no ink is
    // compared.
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(a.pixels[static_cast<std::size_t>(g.v + rows - 1 - r) * a.width + g.u + x] !=
                          0,
                      (ownBits[static_cast<std::size_t>(r * pitch + (x >> 3))] & (0x80 >> (x & 7))) !=
                          0)
                << x << "," << r;
}

} // namespace
} // namespace test
} // namespace vorlik
