// The console renderer on the offscreen context, with the clock set by the
// test. Frames are compared pixel by pixel with an expected image: the
// scene's colour outside the band, the band's colour blended over it, and
// each text where the console's own font draws it, cut to the text box.
#include "OffscreenGL.h"

#include <vorlik/CVar.h>
#include <vorlik/Console.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// The demo's figures: an 800x600 viewport, overlay 0.75, font size 12.
const int kBandBottom = 150;     // first row of the band
const int kTextLo = 151;         // first row of the text box
const int kTextHi = 593;         // first row above it
const int kPromptBaseline = 157; // the prompt's glyphs start at (4, 156)
const int kRowStep = 17;         // newest line 174, next 191, ...
const int kPerRow = 110;         // characters a row

const float kScene[3] = {0.2f, 0.4f, 0.6f}; // the colour the host "drew" before the console

int byte(float c) {
    return static_cast<int>(std::lround(c * 255.0f));
}
Rgb rgb(const ConsoleColor& c) {
    return {byte(c.r), byte(c.g), byte(c.b)};
}
const Rgb kSceneRgb{byte(kScene[0]), byte(kScene[1]), byte(kScene[2])};

// The background (0.8, 0.2, 0.3) with alpha `blend` over the scene.
Rgb bandColour(float blend) {
    const float bg[3] = {0.8f, 0.2f, 0.3f};
    int out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = byte(bg[i] * blend + kScene[i] * (1.0f - blend));
    return {out[0], out[1], out[2]};
}

bool near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

struct TextItem {
    int x, y; // the first glyph's origin
    std::string text;
    Rgb colour;
};

struct Frame {
    int bandBottom = kBandBottom; // kHeight: no band at all
    int textLo = kTextLo, textHi = kTextHi;
    float blend = 0.75f;
    std::vector<TextItem> texts;

    void prompt(const std::string& text, int scroll = 0) {
        texts.push_back({4, kPromptBaseline - 1 - scroll, text, {255, 255, 255}});
    }
    void row(int baseline, const std::string& text, Rgb colour) {
        texts.push_back({5, baseline, text, colour});
    }
};

// A value set for one test; the registry outlives the test, so it is put back.
class Setting {
public:
    Setting(const std::string& name, float def, const std::string& text) : var(name, def) {
        set(text);
    }
    Setting(const std::string& name, int def, const std::string& text) : var(name, def) {
        set(text);
    }
    ~Setting() { cvarSetFromText(&var, old); }

private:
    void set(const std::string& text) {
        old = cvarValueText(&var);
        EXPECT_TRUE(cvarSetFromText(&var, text)) << var.name << " = " << text;
    }
    CVar var;
    std::string old;
};

//-----------------------------------------------------------------------------
// GL state snapshot
//-----------------------------------------------------------------------------

using Snapshot = std::map<std::string, std::vector<double>>;

Snapshot snapshot() {
    Snapshot s;
    const std::pair<const char*, GLenum> enables[] = {
        {"depth test", GL_DEPTH_TEST},
        {"blend", GL_BLEND},
        {"scissor test", GL_SCISSOR_TEST},
        {"lighting", GL_LIGHTING},
        {"light0", GL_LIGHT0},
        {"cull face", GL_CULL_FACE},
        {"texture 2d", GL_TEXTURE_2D},
        {"alpha test", GL_ALPHA_TEST},
        {"fog", GL_FOG},
        {"colour material", GL_COLOR_MATERIAL},
        {"stencil test", GL_STENCIL_TEST},
        {"normalize", GL_NORMALIZE},
    };
    for (const auto& e : enables)
        s[e.first] = {static_cast<double>(glIsEnabled(e.second))};
    const std::pair<const char*, GLenum> ints[] = {
        {"scissor box", GL_SCISSOR_BOX},
        {"viewport", GL_VIEWPORT},
        {"matrix mode", GL_MATRIX_MODE},
        {"modelview depth", GL_MODELVIEW_STACK_DEPTH},
        {"projection depth", GL_PROJECTION_STACK_DEPTH},
        {"attrib depth", GL_ATTRIB_STACK_DEPTH},
        {"client attrib depth", GL_CLIENT_ATTRIB_STACK_DEPTH},
        {"depth func", GL_DEPTH_FUNC},
        {"depth mask", GL_DEPTH_WRITEMASK},
        {"blend src", GL_BLEND_SRC},
        {"blend dst", GL_BLEND_DST},
        {"list base", GL_LIST_BASE},
        {"shade model", GL_SHADE_MODEL},
        {"colour mask", GL_COLOR_WRITEMASK},
        {"unpack alignment", GL_UNPACK_ALIGNMENT},
        {"raster valid", GL_CURRENT_RASTER_POSITION_VALID},
    };
    for (const auto& e : ints) {
        GLint v[4] = {0, 0, 0, 0};
        glGetIntegerv(e.second, v);
        s[e.first] = {double(v[0]), double(v[1]), double(v[2]), double(v[3])};
    }
    const std::pair<const char*, GLenum> floats[] = {
        {"projection", GL_PROJECTION_MATRIX},
        {"modelview", GL_MODELVIEW_MATRIX},
        {"texture matrix", GL_TEXTURE_MATRIX},
        {"depth clear", GL_DEPTH_CLEAR_VALUE},
        {"depth range", GL_DEPTH_RANGE},
        {"clear colour", GL_COLOR_CLEAR_VALUE},
        {"colour", GL_CURRENT_COLOR},
        {"normal", GL_CURRENT_NORMAL},
        {"raster position", GL_CURRENT_RASTER_POSITION},
    };
    for (const auto& e : floats) {
        GLfloat v[16] = {};
        glGetFloatv(e.second, v);
        s[e.first] = std::vector<double>(v, v + 16);
    }
    return s;
}

void expectSameState(const Snapshot& before, const Snapshot& after,
                     const std::set<std::string>& mayDiffer) {
    for (const auto& entry : before) {
        if (mayDiffer.count(entry.first))
            continue;
        EXPECT_EQ(entry.second, after.at(entry.first)) << entry.first;
    }
}

//-----------------------------------------------------------------------------
// Fixture
//-----------------------------------------------------------------------------

class RendererTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure())
            return;
        new Console(nullptr, nullptr, 12, 0.75f);
        ASSERT_TRUE(gConsole->scrollback.empty());
    }
    void TearDown() override {
        delete gConsole;
        // State some tests change that the GL fixture does not reset.
        glClearDepth(1.0);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glShadeModel(GL_SMOOTH);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        GLTest::TearDown();
    }

    // Past the slide-in, and more than a blink period since the cursor last
    // restarted: the next frame starts a new period and shows the cursor.
    void settle() { clock.advance(1.5); }
    void clearScene() {
        glClearColor(kScene[0], kScene[1], kScene[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void line(const std::string& text, int flags) { gConsole->addLine(text.c_str(), flags); }
    Rgb text() const { return rgb(gConsole->textColor); }
    Rgb function() const { return rgb(gConsole->functionColor); }
    Rgb error() const { return rgb(gConsole->errorColor); }

    // The pixels the console's font lights for text whose first glyph's origin
    // is at (0, 0), found by drawing it on a black window.
    std::vector<std::pair<int, int>> mask(const std::string& text) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        ortho();
        glColor3f(1, 1, 1);
        printRasterPos(gConsole->font, 5, 100, text);
        Pixels p;
        glDisable(GL_DEPTH_TEST);
        glListBase(0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        std::vector<std::pair<int, int>> lit;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (p.lit(x, y))
                    lit.push_back({x - 5, y - 100});
        return lit;
    }

    // Renders one frame over the scene colour and compares it with the frame
    // expected. The rightmost column and top row are left out: the background
    // quad ends one pixel short of them.
    void renderAndCompare(const Frame& f) {
        std::vector<Rgb> want(static_cast<std::size_t>(kWidth) * kHeight, kSceneRgb);
        const Rgb band = bandColour(f.blend);
        for (int y = f.bandBottom; y < kHeight; ++y)
            for (int x = 1; x < kWidth; ++x)
                want[y * kWidth + x] = band;
        for (const TextItem& t : f.texts)
            for (auto [dx, dy] : mask(t.text)) {
                int x = t.x + dx, y = t.y + dy;
                if (x >= 1 && x < kWidth && y >= f.textLo && y < f.textHi && y >= f.bandBottom)
                    want[y * kWidth + x] = t.colour;
            }
        clearScene();
        gConsole->render();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Pixels p;
        int wrong = 0;
        for (int y = 0; y < kHeight - 1; ++y)
            for (int x = 0; x < kWidth - 1; ++x)
                if (!near(p.at(x, y), want[y * kWidth + x]) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << p.at(x, y)
                                  << ", expected " << want[y * kWidth + x];
        EXPECT_EQ(wrong, 0) << "pixels that differ from the expected frame";
    }

    FakeClock clock;
};

//-----------------------------------------------------------------------------
// The frame
//-----------------------------------------------------------------------------

TEST_F(RendererTest, DemoFiguresRowsAndColours) {
    struct Case {
        const char* blend; // "console.blend", null for its default
        float alpha;
    };
    for (Case c : {Case{nullptr, 0.75f}, Case{"0.5", 0.5f}, Case{"1", 1.0f}}) {
        SCOPED_TRACE(c.alpha);
        std::unique_ptr<Setting> blend;
        if (c.blend)
            blend = std::make_unique<Setting>("console.blend", 0.75f, c.blend);
        gConsole->scrollback.clear();
        line("TEXT", LINE_TEXT);
        line("COMMAND", LINE_COMMAND);
        line("BOTH", LINE_FUNCTION | LINE_ERROR);
        line("ERROR", LINE_ERROR);
        line("FUNCTION", LINE_FUNCTION);
        gConsole->commandLine = "typed";
        settle();

        Frame f;
        f.blend = c.alpha;
        f.prompt("] typed_");
        f.row(174, "FUNCTION", function());
        f.row(191, "ERROR", error());
        f.row(208, "BOTH", function());
        f.row(225, "COMMAND", text());
        f.row(242, "TEXT", text());
        renderAndCompare(f);
    }
    // The colours themselves: yellow, green, orange and a white prompt.
    EXPECT_EQ(text(), (Rgb{255, 255, 64}));
    EXPECT_EQ(function(), (Rgb{64, 255, 64}));
    EXPECT_EQ(error(), (Rgb{255, 128, 64}));
    EXPECT_EQ(rgb(gConsole->commandColor), (Rgb{255, 255, 255}));
}

TEST_F(RendererTest, TextBoxCutsGlyphsAtItsEdges) {
    // Scrolled by 10 the prompt straddles the box's lower edge and row 26
    // its upper edge.
    for (int i = 0; i < 30; ++i)
        line("HHHH" + std::to_string(29 - i), LINE_TEXT);
    gConsole->commandLine = "HHH";
    gConsole->scrollUp(10);
    settle();
    Frame f;
    f.prompt("] HHH_", 10);
    for (int n = 1; n <= 30; ++n)
        f.row(kPromptBaseline + kRowStep * n - 10, "HHHH" + std::to_string(n - 1), text());
    renderAndCompare(f);
    // Both cuts are real: glyph pixels lie just inside each edge.
    Pixels p;
    int low = 0, high = 0;
    for (int x = 1; x < kWidth; ++x) {
        low += p.at(x, kTextLo) == Rgb{255, 255, 255};
        high += p.at(x, kTextHi - 1) == text();
    }
    EXPECT_GT(low, 0);
    EXPECT_GT(high, 0);
}

TEST_F(RendererTest, LongLinesAreCutIntoRowsOf110Characters) {
    const std::string a(kPerRow, 'A'), b(kPerRow, 'B');
    struct Case {
        std::string line;
        std::vector<std::string> rows; // from the lowest row up
    };
    const Case cases[] = {
        {a + b + std::string(30, 'C'), {std::string(30, 'C'), b, a}},
        {b, {"", b}},
        {a + b, {"", b, a}},
        {"", {""}},
        {std::string(109, 'A'), {std::string(109, 'A')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.size());
        gConsole->scrollback.clear();
        line("OLDER", LINE_TEXT);
        line(c.line, LINE_ERROR);
        settle();
        Frame f;
        f.prompt("] _");
        int baseline = kPromptBaseline + kRowStep;
        for (const std::string& piece : c.rows) {
            f.row(baseline, piece, error());
            baseline += kRowStep;
        }
        f.row(baseline, "OLDER", text());
        renderAndCompare(f);
    }
}

TEST_F(RendererTest, HiddenLinesTakeNoRow) {
    // More hidden lines than the band has rows: they must not use the rows up.
    line("OLDEST", LINE_TEXT);
    for (int i = 0; i < 50; ++i)
        line("SECRET", LINE_COMMAND | LINE_HIDDEN);
    line("MIDDLE", LINE_FUNCTION);
    line("HIDDEN", LINE_HIDDEN);
    line("NEWEST", LINE_TEXT);
    settle();
    Frame f;
    f.prompt("] _");
    f.row(174, "NEWEST", text());
    f.row(191, "MIDDLE", function());
    f.row(208, "OLDEST", text());
    renderAndCompare(f);
}

TEST_F(RendererTest, ScrollingLowersEveryBaseline) {
    for (int i = 0; i < 60; ++i)
        line("LINE " + std::to_string(59 - i), LINE_TEXT);
    gConsole->commandLine = "cmd";
    settle();
    // 34 pixels is two rows; 340 needs the extra rows the scroll adds to the count.
    for (int scroll : {0, 34, 340}) {
        SCOPED_TRACE(scroll);
        gConsole->scrollOffset = 0;
        gConsole->scrollUp(scroll);
        Frame f;
        f.prompt("] cmd_", scroll);
        for (int n = 1; n <= 60; ++n)
            f.row(kPromptBaseline + kRowStep * n - scroll, "LINE " + std::to_string(n - 1), text());
        renderAndCompare(f);
    }
}

TEST_F(RendererTest, MaxLinesLimitsTheRowsOfLines) {
    const std::string five = std::string(4 * kPerRow, 'A') + "BBB"; // five pieces
    struct Case {
        const char* maxLines;
        bool drawn; // the five-piece line
    };
    for (Case c : {Case{"0", false}, Case{"-1", false}, Case{"3", true}}) {
        SCOPED_TRACE(c.maxLines);
        Setting maxLines("console.max_lines", 200, c.maxLines);
        gConsole->scrollback.clear();
        line("NOT DRAWN", LINE_TEXT);
        line(five, LINE_TEXT);
        settle();
        Frame f;
        f.prompt("] _");
        if (c.drawn) {
            f.row(174, "BBB", text());
            for (int n = 2; n <= 5; ++n)
                f.row(kPromptBaseline + kRowStep * n, std::string(kPerRow, 'A'), text());
        }
        renderAndCompare(f);
    }
}

//-----------------------------------------------------------------------------
// Time: slide-in and cursor
//-----------------------------------------------------------------------------

// The frame of a band `height` pixels tall holding only the prompt.
Frame promptOnly(int height, bool cursor) {
    Frame f;
    f.bandBottom = kHeight - height;
    f.textLo = f.bandBottom + 1;
    f.textHi = f.textLo + height - 8;
    f.texts.push_back({4, kHeight - height + 7 - 1, cursor ? "] _" : "] ", {255, 255, 255}});
    return f;
}

TEST_F(RendererTest, SlideInGrowsTheBandOver075Seconds) {
    struct Step {
        double advance; // seconds since the step before
        int height;     // of the band
        bool cursor;
        bool toggleTwice; // close and reopen first: the slide starts again
    };
    const Step steps[] = {
        {0.0, 0, false, false},    {0.375, 225, true, false},  {0.375, 450, false, false},
        {0.01, 450, false, false}, {9.24, 450, true, false},   {0.0, 0, false, true},
        {0.375, 225, true, false}, {0.375, 450, false, false},
    };
    double t = 0;
    for (const Step& s : steps) {
        t += s.advance;
        SCOPED_TRACE(testing::Message() << "t = " << t);
        if (s.toggleTwice) {
            gConsole->toggle();
            gConsole->toggle();
        }
        clock.advance(s.advance);
        if (s.height == 0) {
            Frame f;
            f.bandBottom = kHeight;
            renderAndCompare(f);
        } else {
            renderAndCompare(promptOnly(s.height, s.cursor));
        }
    }
}

TEST_F(RendererTest, CursorBlinksTwoThirdsOfASecondOnAndOff) {
    clock.advance(1.4); // past the slide; the blink starts a new period here
    struct Step {
        double advance;
        bool cursor;
    };
    const Step steps[] = {
        {0.0, true},  {0.5, true},  {0.1, true},
        {0.1, false}, {0.6, false}, {0.1, true}, // 4/3 s passed: a new period, shown again
        {0.5, true},  {0.2, false},
    };
    for (const Step& s : steps) {
        clock.advance(s.advance);
        SCOPED_TRACE(testing::Message() << "t = " << FakeClock::now - 1000.0);
        renderAndCompare(promptOnly(450, s.cursor));
    }
}

TEST_F(RendererTest, BandShorterThan8PixelsDrawsNoText) {
    line("SOME TEXT", LINE_TEXT);
    gConsole->commandLine = "HHHH";
    struct Step {
        double advance;
        int bandBottom; // 600 - trunc-free height of the band
    };
    // 0.005 s: 3 pixels; 0.0125 s: 7.5 pixels.
    for (Step s : {Step{0.005, 597}, Step{0.0075, 592}}) {
        SCOPED_TRACE(s.bandBottom);
        clock.advance(s.advance);
        Frame f;
        f.bandBottom = s.bandBottom;
        renderAndCompare(f);
    }
}

//-----------------------------------------------------------------------------
// GL state
//-----------------------------------------------------------------------------

TEST_F(RendererTest, ClosedConsoleTouchesNothing) {
    line("TEXT", LINE_TEXT);
    settle();
    gConsole->toggle();
    clearScene();
    ortho();
    glEnable(GL_DEPTH_TEST);
    glListBase(77);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glNormal3f(1, 0, 0);
    glBlendFunc(GL_ONE, GL_ONE);
    glRasterPos2f(300, 200);
    Snapshot before = snapshot();
    gConsole->render();
    expectSameState(before, snapshot(), {});
    Frame f;
    f.bandBottom = kHeight;
    renderAndCompare(f);
}

TEST_F(RendererTest, StateAfterRenderEqualsBeforeButWhatTheConsoleLeaves) {
    struct Case {
        const char* what;
        bool enables;
        GLenum matrixMode;
        GLint viewport[4];
    };
    const Case cases[] = {
        {"much enabled", true, GL_TEXTURE, {0, 0, 800, 600}},
        {"nothing enabled", false, GL_PROJECTION, {10, 20, 640, 480}},
    };
    // A host texture that would paint the band green if the console drew through it.
    GLuint hostTexture = 0;
    const GLubyte green[4] = {0, 255, 0, 255};
    glGenTextures(1, &hostTexture);
    glBindTexture(GL_TEXTURE_2D, hostTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gConsole->scrollback.clear();
        line("ERROR", LINE_ERROR);
        gConsole->commandLine = "cmd";
        settle();
        clearScene();
        glViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1, 1, -1, 1, 1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.5f, 0.25f, -3.0f);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(2, 2, 2);
        glMatrixMode(c.matrixMode);
        glScissor(3, 4, 700, 500);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glShadeModel(GL_FLAT);
        if (c.enables) {
            // A depth buffer that fails every fragment and lighting with no
            // light: the band shows only if the console turns both off.
            glClearDepth(0.0);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_LIGHTING);
            glEnable(GL_SCISSOR_TEST);
            glEnable(GL_BLEND);
            // Culling of the band's winding and 2D texturing, as hosts leave them.
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT_AND_BACK);
            glEnable(GL_TEXTURE_2D);
        }
        glColor3f(0.1f, 0.2f, 0.3f);
        glNormal3f(1, 0, 0);
        glBlendFunc(GL_ONE, GL_ZERO);
        glListBase(77);

        Snapshot before = snapshot();
        gConsole->render();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Snapshot after = snapshot();
        expectSameState(before, after,
                        {"blend src", "blend dst", "colour", "normal", "raster position",
                         "raster valid", "list base"});
        EXPECT_EQ(after["blend src"][0], GL_SRC_ALPHA);
        EXPECT_EQ(after["blend dst"][0], GL_ONE_MINUS_SRC_ALPHA);
        const ConsoleColor& last = gConsole->errorColor; // the last line drawn
        EXPECT_FLOAT_EQ(after["colour"][0], last.r);
        EXPECT_FLOAT_EQ(after["colour"][1], last.g);
        EXPECT_FLOAT_EQ(after["colour"][2], last.b);
        EXPECT_EQ(after["normal"],
                  (std::vector<double>{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(after["list base"][0], gConsole->font->listBase - 32);

        Pixels p;
        const int h = c.viewport[3];
        EXPECT_PRED2(near, p.at(c.viewport[2] / 2, h - 10), bandColour(0.75f));
        glClearDepth(1.0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glMatrixMode(GL_MODELVIEW);
    }
    glDeleteTextures(1, &hostTexture);
}

//-----------------------------------------------------------------------------
// Odd sizes
//-----------------------------------------------------------------------------

TEST_F(RendererTest, ZeroWidthViewportDrawsNothing) {
    line("TEXT", LINE_TEXT);
    settle();
    glViewport(0, 0, 0, kHeight);
    clearScene();
    gConsole->render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(*gConsole->windowWidth, 0);
    Pixels p;
    int minX, minY, maxX, maxY;
    EXPECT_FALSE(p.bounds(kSceneRgb, 0, 0, kWidth, kHeight, &minX, &minY, &maxX, &maxY));
    // The next frame at a real size is whole again.
    glViewport(0, 0, kWidth, kHeight);
    Frame f;
    f.prompt("] _");
    f.row(174, "TEXT", text());
    renderAndCompare(f);
}

TEST_F(RendererTest, FontSizeBelowOneUsesOne) {
    for (int size : {0, -5}) {
        SCOPED_TRACE(size);
        delete gConsole;
        new Console(nullptr, nullptr, size, 0.75f);
        EXPECT_EQ(gConsole->fontSize, 1);
        line("TEXT", LINE_TEXT);
        line(std::string(3000, 'x'), LINE_TEXT);
        gConsole->commandLine = "cmd";
        settle();
        clearScene();
        gConsole->render();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Pixels p;
        EXPECT_PRED2(near, p.at(700, 300), bandColour(0.75f));
    }
}

TEST_F(RendererTest, HostSizeCellsFollowTheViewport) {
    delete gConsole;
    int width = 1, height = 2;
    new Console(&width, &height, 12, 0.75f);
    settle();
    glViewport(0, 0, 640, 480);
    clearScene();
    gConsole->render();
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(gConsole->windowWidth, &width);
    Pixels p;
    // The band covers the top three quarters of the 480 rows: from y = 120.
    EXPECT_EQ(p.at(600, 119), kSceneRgb);
    EXPECT_PRED2(near, p.at(600, 120), bandColour(0.75f));
    EXPECT_PRED2(near, p.at(600, 470), bandColour(0.75f));
    delete gConsole;
    EXPECT_EQ(width, 640);                    // the host's cells are the host's: never freed
    new Console(nullptr, nullptr, 12, 0.75f); // for TearDown
    glViewport(0, 0, kWidth, kHeight);
}

} // namespace
