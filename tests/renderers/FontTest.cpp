// The bitmap font on the offscreen context: where glyphs land, how the raster
// position moves, and the GL state each text routine leaves behind. Glyph
// images are compared with FreeType's monochrome rendering of the face that
// fontconfig gives for the console's request.
#include "OffscreenGL.h"

#include <vorlik/Console.h>
#include <vorlik/Display.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// The font under test and the reference glyphs both use this name and size. They have to stay the
// same for both, or the pixel sets compared would come from different faces.
const char* const kFace = "Courier New";
const int kSize = 12;
// Raster positions taken through the matrices carry float rounding.
const float kTiny = 0.01f;

//-----------------------------------------------------------------------------
// Reference glyphs
//-----------------------------------------------------------------------------

struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0; // bearings and image size, FreeType's
    int advance = 0;                            // whole pixels
    // Column x of row r is at r * width + x, without padding between rows.
    std::vector<bool> bits;                     // rows top-down
};

// A bold monospace face of kSize pixels, found by name as any Linux program
// finds it, rendered in FreeType's monochrome mode.
Glyph loadReferenceGlyph(unsigned char c) {
    // Returned still empty, with an advance of 0, when no face is found or FreeType fails. Only
    // the missing face is reported here; SetUp's check on the advance of 'H' catches the rest.
    Glyph g;
    FcInit();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFace));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, kSize);
    // Both substitutions have to run before FcFontMatch: the first applies the configuration's
    // rules to the request and the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    // Points into match and is not a copy, so match has to live until FreeType has opened the
    // file.
    FcChar8* file = nullptr;
    int index = 0;
    if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
        ADD_FAILURE() << "fontconfig finds no face for " << kFace;
        return g;
    }
    // A font file can hold several faces; the index picks the one that matched and stays 0 if the
    // pattern has none.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) == 0) {
        if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) == 0) {
            // A width of 0 means the same as the height.
            FT_Set_Pixel_Sizes(face, 0, kSize);
            if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
                const FT_GlyphSlot s = face->glyph;
                g.left = s->bitmap_left;
                g.top = s->bitmap_top;
                g.width = static_cast<int>(s->bitmap.width);
                g.rows = static_cast<int>(s->bitmap.rows);
                // FreeType gives the advance in 64ths of a pixel: 448 becomes 7.
                g.advance = static_cast<int>(s->advance.x / 64);
                for (int r = 0; r < g.rows; ++r)
                    for (int x = 0; x < g.width; ++x) {
                        // A row takes pitch bytes, which can be more than its pixels need, so rows
                        // are found by pitch and not by width.
                        const unsigned char* row = s->bitmap.buffer + r * s->bitmap.pitch;
                        // Eight pixels share a byte, the leftmost in the highest bit. Pixel 10 is
                        // in byte 1 and is shifted down by 7 - 2 = 5.
                        g.bits.push_back((row[x / 8] >> (7 - x % 8)) & 1);
                    }
            }
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
    }
    FcPatternDestroy(match);
    return g;
}

// Loads each character once. The reference stays good while more glyphs are added, because a
// std::map doesn't move its elements. A glyph that failed to load is kept as well and is not tried
// again.
const Glyph& referenceGlyph(unsigned char c) {
    static std::map<unsigned char, Glyph> cache;
    auto it = cache.find(c);
    if (it == cache.end())
        it = cache.emplace(c, loadReferenceGlyph(c)).first;
    return it->second;
}

using PixelSet = std::set<std::pair<int, int>>;

// The window pixels that text with its first glyph's origin at (x, y) lights.
PixelSet referencePixels(const std::string& text, int x, int y) {
    PixelSet set;
    for (unsigned char c : text) {
        const Glyph& g = referenceGlyph(c);
        for (int r = 0; r < g.rows; ++r)
            for (int col = 0; col < g.width; ++col) {
                // FreeType counts rows downwards from the top, GL window rows upwards from the
                // bottom. With the origin at y = 100 and a top of 8, row 0 lands on 107 and row 7
                // on 100, the first row above the baseline.
                int px = x + g.left + col, py = y + g.top - 1 - r;
                if (g.bits[r * g.width + col] && px >= 0 && py >= 0 && px < kWidth && py < kHeight)
                    set.insert({px, py});
            }
        // Moves on even when the glyph was partly or wholly outside the window, so that the glyphs
        // after it keep their places.
        x += g.advance;
    }
    return set;
}

PixelSet litPixels() {
    Pixels p;
    PixelSet set;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (p.lit(x, y))
                set.insert({x, y});
    return set;
}

//-----------------------------------------------------------------------------
// GL state
//-----------------------------------------------------------------------------

struct RasterPos {
    float x, y;
    bool valid;
};

// GL gives this position in window coordinates, so it can be held against pixel positions whatever
// the matrices are. It means something only while valid is true.
RasterPos rasterPos() {
    GLfloat p[4];
    GLboolean valid;
    glGetFloatv(GL_CURRENT_RASTER_POSITION, p);
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    return {p[0], p[1], valid == GL_TRUE};
}

GLint getInt(GLenum e) {
    GLint v = 0;
    glGetIntegerv(e, &v);
    return v;
}

// The transform and viewport state printWindowPos must give back.
struct TransformState {
    // The stack depths show a push left without its pop, which the matrices on top might not
    // reveal.
    GLint viewport[4], matrixMode, projectionDepth, modelviewDepth, attribDepth;
    GLfloat projection[16], modelview[16];

    static TransformState read() {
        TransformState s;
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        s.matrixMode = getInt(GL_MATRIX_MODE);
        s.projectionDepth = getInt(GL_PROJECTION_STACK_DEPTH);
        s.modelviewDepth = getInt(GL_MODELVIEW_STACK_DEPTH);
        s.attribDepth = getInt(GL_ATTRIB_STACK_DEPTH);
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
        return s;
    }
    // The floats are compared exactly, without a tolerance: a matrix that was saved and put back
    // has the same bits, whereas one that was undone by arithmetic might not.
    void expectEqual(const TransformState& o) const {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(viewport[i], o.viewport[i]) << "viewport " << i;
        EXPECT_EQ(matrixMode, o.matrixMode);
        EXPECT_EQ(projectionDepth, o.projectionDepth);
        EXPECT_EQ(modelviewDepth, o.modelviewDepth);
        EXPECT_EQ(attribDepth, o.attribDepth);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(projection[i], o.projection[i]) << "projection " << i;
            EXPECT_EQ(modelview[i], o.modelview[i]) << "modelview " << i;
        }
    }
};

//-----------------------------------------------------------------------------
// The routines under test, by form
//-----------------------------------------------------------------------------

enum Routine { WINDOW_STRING, WINDOW_FORMAT, RASTER_STRING, RASTER_FORMAT };
const Routine kRoutines[] = {WINDOW_STRING, WINDOW_FORMAT, RASTER_STRING, RASTER_FORMAT};
const char* routineName(Routine r) {
    // Indexed by the enum's value, so the names must keep the order of Routine.
    const char* names[] = {"printWindowPos(string)", "printWindowPos(format)",
                           "printRasterPos(string)", "printRasterPos(format)"};
    return names[r];
}
// The window forms put the first glyph's origin one pixel left of and below the point passed, the
// raster forms on the point itself. Tests that run all four routines use this to choose the
// expected origin.
bool isWindow(Routine r) {
    return r == WINDOW_STRING || r == WINDOW_FORMAT;
}

// Draws text literally with the routine; the format forms get it through "%s".
void draw(Routine r, BitmapFont* font, int x, int y, const std::string& text) {
    // Text never serves as the format here, so percent signs in it come out as they are with all
    // four routines. What a format does with them is tested apart from this.
    switch (r) {
    case WINDOW_STRING:
        printWindowPos(font, x, y, text);
        break;
    case WINDOW_FORMAT:
        printWindowPos(font, x, y, "%s", text.c_str());
        break;
    case RASTER_STRING:
        printRasterPos(font, x, y, text);
        break;
    case RASTER_FORMAT:
        printRasterPos(font, x, y, "%s", text.c_str());
        break;
    }
}

class FontTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked before a font is made.
        if (HasFatalFailure())
            return;
        font = std::make_unique<BitmapFont>(kFace, kSize);
        // With an advance of 0 the position tests would expect no movement at all, and would pass
        // for a font that draws nothing.
        ASSERT_GT(referenceGlyph('H').advance, 0);
    }
    void TearDown() override {
        // Destroying the font deletes its display lists, so it goes before the base fixture takes
        // down its side.
        font.reset();
        GLTest::TearDown();
    }
    void clear() { glClear(GL_COLOR_BUFFER_BIT); }

    std::unique_ptr<BitmapFont> font;
};

//-----------------------------------------------------------------------------
// Geometry
//-----------------------------------------------------------------------------

TEST_F(FontTest, GlyphsLandWhereTheirBearingsPutThem) {
    struct Case {
        const char* what;
        Routine routine;
        int x, y;       // the point passed
        int ox, oy;     // the first glyph's origin
        bool strangeGL; // a viewport and matrices of the caller's that must not matter
    };
    const Case cases[] = {
        {"window pos starts one pixel left and below", WINDOW_STRING, 5, 100, 4, 99, false},
        {"window pos ignores the caller's viewport and matrices", WINDOW_STRING, 5, 100, 4, 99,
         true},
        {"window pos outside the viewport still draws", WINDOW_FORMAT, 120, 90, 119, 89, true},
        {"window pos left of the window shows the visible part", WINDOW_STRING, -5, 100, -6, 99,
         false},
        {"window pos below the window shows the visible part", WINDOW_FORMAT, 5, -3, 4, -4, false},
        {"raster pos, one unit per pixel", RASTER_STRING, 5, 100, 5, 100, false},
        {"raster pos, format form", RASTER_FORMAT, 5, 100, 5, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        if (c.strangeGL) {
            // A viewport away from the origin and a perspective projection: if either had a say in
            // where the text goes, the pixels would land somewhere else. The plain branch below
            // sets both back for the next case.
            glViewport(200, 200, 300, 200);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glFrustum(-1, 1, -1, 1, 1, 10);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glTranslatef(0.3f, -0.2f, -2.0f);
        } else {
            glViewport(0, 0, kWidth, kHeight);
            ortho();
        }
        glColor3f(1, 1, 1);
        draw(c.routine, font.get(), c.x, c.y, "HH");
        PixelSet expected = referencePixels("HH", c.ox, c.oy);
        // Guards the comparison that follows, since two empty sets would be equal.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(litPixels(), expected);
    }
}

TEST_F(FontTest, RasterPosOutsideTheClipVolumeDrawsNothing) {
    // One point just beyond each edge of the window: left, bottom, right and top. From (-3, 100)
    // the later letters would reach into the window if they were drawn, but a raster position
    // outside the clip volume is invalid, and glBitmap then neither draws nor advances. The window
    // forms behave differently, as the geometry cases with negative coordinates show.
    const int points[][2] = {{-3, 100}, {5, -3}, {801, 100}, {5, 601}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << "(" << p[0] << ", " << p[1] << ")");
        for (Routine r : {RASTER_STRING, RASTER_FORMAT}) {
            SCOPED_TRACE(routineName(r));
            clear();
            ortho();
            draw(r, font.get(), p[0], p[1], "HHHH");
            EXPECT_FALSE(rasterPos().valid);
            EXPECT_TRUE(litPixels().empty());
        }
    }
}

TEST_F(FontTest, EachGlyphAdvancesTheRasterPositionByItsWidth) {
    const int advance = referenceGlyph('M').advance;
    for (Routine r : kRoutines) {
        SCOPED_TRACE(routineName(r));
        ortho();
        // For the point (5, 100) the origin is (4, 99) in the window forms and (5, 100) in the
        // raster forms.
        const float x0 = isWindow(r) ? 4.0f : 5.0f, y0 = isWindow(r) ? 99.0f : 100.0f;
        draw(r, font.get(), 5, 100, "M");
        RasterPos one = rasterPos();
        EXPECT_NEAR(one.x, x0 + advance, kTiny);
        EXPECT_NEAR(one.y, y0, kTiny);
        // Four letters must move exactly four times as far as one, so no gap or rounding builds up
        // between glyphs. The height has to stay at the baseline.
        draw(r, font.get(), 5, 100, "MMMM");
        RasterPos four = rasterPos();
        EXPECT_TRUE(four.valid);
        EXPECT_NEAR(four.x - x0, 4 * (one.x - x0), kTiny);
        EXPECT_NEAR(four.y, y0, kTiny);
    }
}

TEST_F(FontTest, TextIsDrawnInTheColourCurrentAtTheCall) {
    const float colours[][3] = {{0, 1, 0}, {1, 0, 1}, {1, 0.5f, 0.25f}};
    for (const auto& c : colours) {
        for (Routine r : kRoutines) {
            SCOPED_TRACE(routineName(r));
            clear();
            ortho();
            // Set before the call, because GL fixes the colour of a bitmap when the raster
            // position is set, not when the glyph is drawn.
            glColor3f(c[0], c[1], c[2]);
            draw(r, font.get(), 50, 50, "HM");
            // Adding a half before the cut rounds to the nearest: 0.5 gives 128 and 0.25 gives 64.
            // The difference allowed, 2 summed over the three channels, leaves room for an
            // implementation that rounds the other way.
            Rgb want{static_cast<int>(c[0] * 255 + 0.5f), static_cast<int>(c[1] * 255 + 0.5f),
                     static_cast<int>(c[2] * 255 + 0.5f)};
            Pixels p;
            int lit = 0;
            // A box around the text at (50, 50), wide enough for both letters.
            for (int y = 30; y < 70; ++y)
                for (int x = 30; x < 80; ++x)
                    if (p.lit(x, y)) {
                        ++lit;
                        Rgb got = p.at(x, y);
                        ASSERT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) +
                                      std::abs(got.b - want.b),
                                  2)
                            << got << " at " << x << "," << y;
                    }
            // The loop checks only lit pixels and would pass if there were none, so a minimum is
            // required.
            EXPECT_GT(lit, 10);
        }
    }
}

//-----------------------------------------------------------------------------
// Bytes outside 32..127
//-----------------------------------------------------------------------------

TEST_F(FontTest, BytesOutside32To127DrawNothingAndNeverRunAnotherList) {
    // Lists of the application's where bytes 10, 128 and 255 would reach
    // with the list base at listBase - 32: each paints the whole window red.
    const unsigned bytes[] = {10, 128, 255};
    for (unsigned b : bytes) {
        // The font's 96 lists stand for bytes 32 to 127, so byte 128 would reach listBase + 96,
        // the first past its end, and byte 10 would reach listBase - 22, before its start.
        GLuint list = font->listBase - 32 + b;
        // The number must be free, or glNewList would replace a list that belongs to something
        // else.
        ASSERT_FALSE(glIsList(list));
        glNewList(list, GL_COMPILE);
        glColor3f(1, 0, 0);
        glRecti(0, 0, kWidth, kHeight);
        glEndList();
    }
    for (Routine r : kRoutines) {
        SCOPED_TRACE(routineName(r));
        const float x0 = isWindow(r) ? 4.0f : 5.0f;
        clear();
        ortho();
        glColor3f(1, 1, 1);
        // Not one of these bytes has a glyph, so the raster position must still be at the origin
        // afterwards, and no red may show from the lists made above.
        draw(r, font.get(), 5, 100, std::string("\n\x01\x1f\x80\xff", 5));
        EXPECT_NEAR(rasterPos().x, x0, kTiny);
        EXPECT_TRUE(litPixels().empty());

        clear();
        glColor3f(1, 1, 1);
        // The same kind of bytes between and after two letters. The expected pixels are those of a
        // plain "HH", so the skipped bytes take no room either. The point is one further right and
        // up than before, which accounts for the x0 + 1 below.
        draw(r, font.get(), 6, 101, std::string("H\n\x80\x01H\xff", 6));
        EXPECT_NEAR(rasterPos().x, x0 + 1 + 2 * referenceGlyph('H').advance, kTiny);
        EXPECT_EQ(litPixels(), referencePixels("HH", x0 + 1, isWindow(r) ? 100 : 101));
    }
    // These lists are not the font's, so destroying the font would leave them behind.
    for (unsigned b : bytes)
        glDeleteLists(font->listBase - 32 + b, 1);
}

//-----------------------------------------------------------------------------
// GL state left behind
//-----------------------------------------------------------------------------

TEST_F(FontTest, NullFormatTouchesNothing) {
    // Through plain pointers: the compiler's format check rightly objects to a
    // null format, which is the case under test.
    void (*const windowFormat)(BitmapFont*, int, int, const char*, ...) = printWindowPos;
    // The pointer's type also selects the variadic overload, not the one that takes a string.
    void (*const rasterFormat)(BitmapFont*, int, int, const char*, ...) = printRasterPos;
    ortho();
    // The raster position, list base and depth test get values that a routine would change if it
    // ran, so that an early return can be told from a call that merely drew nothing.
    glRasterPos2f(300, 200);
    glListBase(77);
    glDisable(GL_DEPTH_TEST);
    windowFormat(font.get(), 5, 100, nullptr);
    rasterFormat(font.get(), 5, 100, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(getInt(GL_LIST_BASE), 77);
    RasterPos p = rasterPos();
    EXPECT_TRUE(p.valid);
    EXPECT_NEAR(p.x, 300.0f, kTiny);
    EXPECT_NEAR(p.y, 200.0f, kTiny);
    EXPECT_TRUE(litPixels().empty());
}

TEST_F(FontTest, EveryRoutineLeavesTheDepthTestEnabledAndDrawsNothingForEmptyText) {
    for (Routine r : kRoutines) {
        SCOPED_TRACE(routineName(r));
        clear();
        ortho();
        // Turned off before each call, so that finding it on afterwards can only be the routine's
        // doing, even for empty text.
        glDisable(GL_DEPTH_TEST);
        draw(r, font.get(), 5, 100, "");
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(litPixels().empty());
        // Drawing text does the same.
        glDisable(GL_DEPTH_TEST);
        draw(r, font.get(), 5, 100, "H");
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
}

TEST_F(FontTest, RasterPosLeavesTheListBaseAndWindowPosRestoresIt) {
    for (Routine r : kRoutines) {
        SCOPED_TRACE(routineName(r));
        ortho();
        glListBase(77);
        draw(r, font.get(), 5, 100, "H");
        // With the base at listBase - 32, a character's own code picks its list: 'H' is 72 and
        // runs listBase + 40. The raster forms leave the base there, so a caller with lists of its
        // own has to set it again.
        EXPECT_EQ(getInt(GL_LIST_BASE), isWindow(r) ? 77 : static_cast<GLint>(font->listBase - 32));
    }
}

TEST_F(FontTest, WindowPosRestoresTheViewportMatricesAndMatrixMode) {
    // The texture mode is included because it is neither of the two matrices that are compared: a
    // routine that simply went back to modelview or projection would fail on it.
    const GLenum modes[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
    for (GLenum mode : modes) {
        for (Routine r : {WINDOW_STRING, WINDOW_FORMAT}) {
            SCOPED_TRACE(testing::Message() << routineName(r) << " mode " << mode);
            glViewport(10, 20, 300, 400);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glFrustum(-2, 2, -1, 1, 1, 50);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glTranslatef(1, 2, -5);
            glRotatef(30, 0, 0, 1);
            // Has to come after the matrices are set up, since that changes the mode, and before
            // the state is read.
            glMatrixMode(mode);
            TransformState before = TransformState::read();
            draw(r, font.get(), 5, 100, "HM");
            TransformState::read().expectEqual(before);
            glMatrixMode(GL_MODELVIEW);
        }
    }
    // The loop leaves its small viewport in place, so the whole window is set again at the end.
    glViewport(0, 0, kWidth, kHeight);
}

//-----------------------------------------------------------------------------
// Text forms
//-----------------------------------------------------------------------------

TEST_F(FontTest, StringFormsDrawPercentSignsLiterally) {
    struct Pair {
        Routine string, format;
    };
    for (Pair pr : {Pair{WINDOW_STRING, WINDOW_FORMAT}, Pair{RASTER_STRING, RASTER_FORMAT}}) {
        SCOPED_TRACE(routineName(pr.string));
        clear();
        ortho();
        // Called directly and not through draw, which would hand the text to the format form
        // behind "%s" and so hide how each form treats percent signs.
        if (pr.string == WINDOW_STRING)
            printWindowPos(font.get(), 20, 100, std::string("50%d %s%%"));
        else
            printRasterPos(font.get(), 20, 100, std::string("50%d %s%%"));
        RasterPos literal = rasterPos();
        PixelSet stringPixels = litPixels();
        clear();
        // In a format "%%" stands for one percent sign, so this comes out as "50%d %s%%", the same
        // text that the string form was given.
        if (pr.format == WINDOW_FORMAT)
            printWindowPos(font.get(), 20, 100, "50%%d %%s%%%%");
        else
            printRasterPos(font.get(), 20, 100, "50%%d %%s%%%%");
        EXPECT_NEAR(rasterPos().x, literal.x, kTiny);
        EXPECT_EQ(litPixels(), stringPixels);
        // Only the number of pixels is compared here: the window form starts one pixel left and
        // below, so its set is shifted against the reference, while the count stays the same.
        EXPECT_EQ(stringPixels.size(), referencePixels("50%d %s%%", 20, 100).size());
    }
}

TEST_F(FontTest, FormatFormsCutAt255CharactersStringFormsDrawAnyLength) {
    const std::string longText(300, 'M');
    const int advance = referenceGlyph('M').advance;
    for (Routine r : kRoutines) {
        SCOPED_TRACE(routineName(r));
        ortho();
        const float x0 = isWindow(r) ? 4.0f : 5.0f;
        // The raster position shows how many letters were taken, including those past the right
        // edge that light no pixel. It stays valid out there, because glBitmap moves it without
        // clipping it again.
        draw(r, font.get(), 5, 100, longText);
        const bool cut = r == WINDOW_FORMAT || r == RASTER_FORMAT;
        RasterPos p = rasterPos();
        EXPECT_TRUE(p.valid);
        EXPECT_NEAR(p.x, x0 + (cut ? 255 : 300) * advance, kTiny);
    }
}

//-----------------------------------------------------------------------------
// Lifetime and a missing face
//-----------------------------------------------------------------------------

TEST_F(FontTest, ListsLiveAsLongAsTheFont) {
    // A second font of the same face must get lists of its own. Were they shared, destroying one
    // font would take away the other's glyphs.
    auto other = std::make_unique<BitmapFont>(kFace, kSize);
    const GLuint base = other->listBase;
    ASSERT_NE(base, 0u);
    EXPECT_NE(base, font->listBase);
    // One list for each of the bytes 32 to 127.
    for (GLuint i = 0; i < 96; ++i)
        EXPECT_TRUE(glIsList(base + i)) << i;
    other.reset();
    for (GLuint i = 0; i < 96; ++i)
        EXPECT_FALSE(glIsList(base + i)) << i;
    // The other font's lists are untouched.
    EXPECT_TRUE(glIsList(font->listBase));
    EXPECT_TRUE(glIsList(font->listBase + 95));
}

// fontconfig substitutes some font for any unknown name; it finds nothing at
// all only with a configuration that lists no fonts. The death test runs in a
// fresh process, so its fontconfig starts from that configuration.
class MissingFaceTest : public GLTest {
protected:
    // Ends the child process, with the temporary directory removed.
    [[noreturn]] void finish(int code) {
        // The process steps out of the temporary directory before deleting it. An error in the
        // deletion is dropped, so it can't change the exit code that the parent checks.
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        // _Exit runs no exit handlers and need not flush the streams, so this is done by hand; the
        // parent matches what was written to standard error.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    }
    void useEmptyFontConfig() {
        writeFile("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
        // Must be set before fontconfig is first used in the process, because it loads its
        // configuration once and keeps it.
        setenv("FONTCONFIG_FILE", (std::filesystem::path(dir) / "fonts.conf").c_str(), 1);
    }
};

TEST_F(MissingFaceTest, OneLineOnStandardErrorAndListsThatDrawNothing) {
    // The child reports through its exit code: 2 for a missing list, 3 for a lit pixel, 4 for a GL
    // error, a later check overwriting an earlier one. The font sits in an inner block so that it
    // is destroyed before finish, which doesn't return. The pattern allows a single line of
    // output, and that line has to name the face.
    EXPECT_EXIT(
        {
            useEmptyFontConfig();
            int code = 0;
            {
                BitmapFont missing("No Such Face Anywhere", 12);
                for (GLuint i = 0; i < 96; ++i)
                    if (!glIsList(missing.listBase + i))
                        code = 2;
                ortho();
                glColor3f(1, 1, 1);
                printRasterPos(&missing, 5, 100, "HELLO %d", 42);
                printWindowPos(&missing, 5, 200, std::string("HELLO"));
                if (!litPixels().empty())
                    code = 3;
                if (glGetError() != GL_NO_ERROR)
                    code = 4;
            }
            finish(code);
        },
        testing::ExitedWithCode(0), "^[^\n]*No Such Face Anywhere[^\n]*\n$");
}

TEST_F(MissingFaceTest, ConsoleStillWorks) {
    // Even without a face the console must open and draw its band. One second on the clock is past
    // the 0.75 s slide, so the band is fully down when the pixel is read. The console is deleted
    // before finish, and the pattern again allows one line in all, so neither printing nor
    // rendering may add another message.
    EXPECT_EXIT(
        {
            useEmptyFontConfig();
            FakeClock clock;
            new Console(nullptr, nullptr, 12, 0.75f);
            gConsole->print("a line no one can read");
            gConsole->commandLine = "typed";
            clock.advance(1.0);
            glClear(GL_COLOR_BUFFER_BIT);
            gConsole->render();
            Pixels p;
            int code = 0;
            if (p.at(400, 400) == Rgb{0, 0, 0}) // the band is still drawn
                code = 2;
            if (glGetError() != GL_NO_ERROR)
                code = 3;
            delete gConsole;
            finish(code);
        },
        testing::ExitedWithCode(0), "^[^\n]*Courier New[^\n]*\n$");
}

} // namespace
