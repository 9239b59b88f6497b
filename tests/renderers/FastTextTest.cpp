// The console's fast text path against its per-glyph lists: the same console
// drawn both ways must give the same framebuffer and leave the same state
// (raster position and its validity, colours, list base, and everything the
// fast path borrows: texture binding and environment, enables, viewport,
// matrix mode, unpack alignment).
#include "OffscreenGL.h"

#include <vorlik/CVar.h>
#include <vorlik/Console.h>

#include "renderers/gl1/FastText.h"

#include <cstring>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

// One render's outcome: the pixels and the GL state found right after it. Two of these are
// compared field by field, so a new piece of state the fast path touches needs a field here, a
// query in capture and a check in expectSame.
struct Frame {
    std::vector<std::uint8_t> pixels;
    GLfloat rasterPos[4], rasterColor[4], color[4];
    GLboolean rasterValid, texture2D, alphaTest, blend, scissorTest;
    GLint listBase, textureBinding, envMode, viewport[4], matrixMode, unpackAlignment;
    GLenum error;
};

Frame capture() {
    Frame f;
    f.pixels = Pixels().data();
    glGetFloatv(GL_CURRENT_RASTER_POSITION, f.rasterPos);
    glGetFloatv(GL_CURRENT_RASTER_COLOR, f.rasterColor);
    glGetFloatv(GL_CURRENT_COLOR, f.color);
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &f.rasterValid);
    f.texture2D = glIsEnabled(GL_TEXTURE_2D);
    f.alphaTest = glIsEnabled(GL_ALPHA_TEST);
    f.blend = glIsEnabled(GL_BLEND);
    f.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_LIST_BASE, &f.listBase);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &f.textureBinding);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &f.envMode);
    glGetIntegerv(GL_VIEWPORT, f.viewport);
    glGetIntegerv(GL_MATRIX_MODE, &f.matrixMode);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &f.unpackAlignment);
    // Read last, so that an error raised by the rendering or by the queries above shows up in this
    // frame.
    f.error = glGetError();
    return f;
}

// The sizes are asserted first because the loop indexes both buffers with the same offset. Pixels
// are compared as groups of four bytes and must match exactly, with no tolerance. State is
// compared after the pixels, so one run reports both kinds of difference.
void expectSame(const Frame& lists, const Frame& fast) {
    ASSERT_EQ(lists.pixels.size(), fast.pixels.size());
    std::size_t differing = 0, first = 0;
    // The increment inside the condition counts each differing pixel, while its old value of 0
    // lets only the first one set the position. Pixel index 2 * kWidth + 5 is reported as (5, 2).
    for (std::size_t i = 0; i < lists.pixels.size(); i += 4)
        if (std::memcmp(&lists.pixels[i], &fast.pixels[i], 4) != 0 && differing++ == 0)
            first = i / 4;
    EXPECT_EQ(differing, 0u) << "first differing pixel (" << first % kWidth << ", "
                             << first / kWidth << ")";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lists.rasterPos[i], fast.rasterPos[i]) << "raster position " << i;
        EXPECT_EQ(lists.rasterColor[i], fast.rasterColor[i]) << "raster colour " << i;
        EXPECT_EQ(lists.color[i], fast.color[i]) << "colour " << i;
        EXPECT_EQ(lists.viewport[i], fast.viewport[i]) << "viewport " << i;
    }
    EXPECT_EQ(lists.rasterValid, fast.rasterValid);
    EXPECT_EQ(lists.listBase, fast.listBase);
    EXPECT_EQ(lists.textureBinding, fast.textureBinding);
    EXPECT_EQ(lists.envMode, fast.envMode);
    EXPECT_EQ(lists.texture2D, fast.texture2D);
    EXPECT_EQ(lists.alphaTest, fast.alphaTest);
    EXPECT_EQ(lists.blend, fast.blend);
    EXPECT_EQ(lists.scissorTest, fast.scissorTest);
    EXPECT_EQ(lists.matrixMode, fast.matrixMode);
    EXPECT_EQ(lists.unpackAlignment, fast.unpackAlignment);
    // Each error is held against GL_NO_ERROR and not against the other, or the same error in both
    // frames would pass.
    EXPECT_EQ(lists.error, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(fast.error, static_cast<GLenum>(GL_NO_ERROR));
}

// Gives text of an exact length that differs by seed: the seed moves the starting point 11
// characters along and the index wraps at the end. Seed 1 starts at the space before "with". The
// size less one keeps the terminating zero out of the text, which would otherwise cut it short
// once passed as a C string.
std::string textOf(std::size_t length, int seed) {
    static const char kText[] = "Pack my box with five dozen liquor jugs! 0123456789 "
                                "%s {[(|)]} ~`^_ @#$&*+-=<>?/\\ \"quoted\" ";
    std::string s;
    for (std::size_t i = 0; i < length; ++i)
        s += kText[(i + seed * 11) % (sizeof kText - 1)];
    return s;
}

enum Contents { MIXED, FULL_109, FULL_110 };

// Starts from an empty scrollback, so the contents don't depend on the case before. The two FULL
// kinds add 100 lines of one length, each with its own seed so that neighbouring rows differ; they
// stand on either side of the step from 109 to 110 characters.
void fill(Console* c, Contents contents) {
    c->scrollback.clear();
    if (contents != MIXED) {
        for (int i = 0; i < 100; ++i)
            c->addLine(textOf(contents == FULL_109 ? 109 : 110, i).c_str(), LINE_TEXT);
        return;
    }
    // Oldest first: addLine puts each newest at the front.
    const struct {
        std::string text;
        int flags;
    } lines[] = {
        {textOf(250, 1), LINE_TEXT},
        {"echo of a command", LINE_COMMAND | LINE_HIDDEN},
        {"error: bad", LINE_ERROR},
        {"both flags", LINE_FUNCTION | LINE_ERROR},
        {"", LINE_TEXT},
        {"tab\there, newline\nthere, bell\a, del\x7f, high \x80\xff\xe9 bytes", LINE_TEXT},
        {textOf(110, 2), LINE_FUNCTION},
        {"hidden text", LINE_TEXT | LINE_HIDDEN},
        {textOf(2000, 3), LINE_TEXT},
        {std::string("\x01\x02\x1f", 3), LINE_TEXT},
        {"help", LINE_COMMAND},
        {textOf(60, 4), LINE_TEXT},
    };
    // Twelve lines, five times over, make 60 calls of addLine.
    for (int round = 0; round < 5; ++round)
        for (const auto& line : lines)
            c->addLine(line.text.c_str(), line.flags);
}

struct Case {
    const char* name;
    GLint viewport[4];
    double slide; // seconds since the console opened; >= 0.75 is fully open
    int scroll;
    int maxLines;
    float overlay;
    Contents contents;
    std::string commandLine;
};

class FastTextTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        console = new Console(nullptr, nullptr, 12, 0.75f);
        clock.advance(10.0);
        console->textColor = {0.3f, 0.7f, 0.1f, 1.0f}; // colours that round, not 0 or 1
        console->errorColor = {1.0f, 0.5f, 0.25f, 1.0f};
    }
    // setEnabled takes no console, so the choice made by one test would carry over to the next; it
    // is switched back on here.
    void TearDown() override {
        delete console;
        fasttext::setEnabled(true);
        GLTest::TearDown();
    }

    // The host's state before each frame: the same for both ways, and some of
    // it what the fast path borrows, to see it restored.
    void hostState(const Case& c) {
        // The list base, the environment mode and the unpack alignment are set to values that are
        // not GL's defaults. A fast path that reset them to the defaults, instead of restoring
        // what it found, would then be caught.
        glViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glListBase(7);
        glBindTexture(GL_TEXTURE_2D, hostTexture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        // The colour has to come before glRasterPos2f, which copies the current colour into the
        // raster colour that capture reads.
        glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
        glRasterPos2f(0.25f, 0.25f);
    }

    // Sets the host state anew each time, so nothing left by the previous render can reach this
    // one, and captures at once, before other GL calls change the state.
    Frame render(const Case& c, bool fast) {
        hostState(c);
        fasttext::setEnabled(fast);
        console->render();
        return capture();
    }

    // Renders the same case three times: by the lists, then twice by the fast path. The list frame
    // is the reference for both fast ones, so the second shows whether reused rows still give the
    // right pixels and state. The clock stands still between the three renders, so the slide is at
    // the same point in each.
    void check(const Case& c) {
        SCOPED_TRACE(c.name);
        console->toggle(); // close,
        console->toggle(); // and open again: the slide-in starts now
        clock.advance(c.slide);
        console->scrollOffset = c.scroll;
        console->overlay.value->f = c.overlay;
        console->commandLine = c.commandLine;
        fill(console, c.contents);
        CVar("console.max_lines", 200).value->i = c.maxLines;

        const Frame lists = render(c, false);
        // Read after the list frame, so that the difference covers the two fast frames alone.
        const unsigned long before = fasttext::framesDrawn();
        const Frame composed = render(c, true);
        const Frame cached = render(c, true);
        // With a band lower than 8 pixels or an empty viewport the fast path should count no
        // frames at all, as in the cases "band under 8 pixels" and "width 0". Otherwise both
        // renders must count, or the comparison would only set the lists against themselves.
        const bool textShown = console->height() >= 8.0 && c.viewport[2] > 0 && c.viewport[3] > 0;
        EXPECT_EQ(fasttext::framesDrawn() - before, textShown ? 2u : 0u) << "fast path not taken";
        {
            SCOPED_TRACE("first frame: rows composed");
            expectSame(lists, composed);
        }
        {
            SCOPED_TRACE("second frame: rows from the cache");
            expectSame(lists, cached);
        }
    }

    FakeClock clock;
    Console* console = nullptr;
    GLuint hostTexture = 0;
};

TEST_F(FastTextTest, DrawsWhatTheListsDraw) {
    glGenTextures(1, &hostTexture);
    // 307 bytes in all, ending in a tab and two bytes outside the printable range, to test a
    // command much longer than a narrow viewport can show on one row.
    const std::string longCommand = "set " + textOf(300, 5) + "\t\x01\x80";
    // In sequence on one console, so that each case also starts from the
    // previous case's cache.
    const Case cases[] = {
        {"demo figures", {0, 0, 800, 600}, 5.0, 0, 200, 0.75f, MIXED, "render.shadow"},
        {"full of 109-character lines", {0, 0, 800, 600}, 5.0, 0, 200, 0.75f, FULL_109, ""},
        {"full of 110-character lines", {0, 0, 800, 600}, 5.0, 0, 200, 0.75f, FULL_110, ""},
        {"scrolled 34", {0, 0, 800, 600}, 5.0, 34, 200, 0.75f, MIXED, "x"},
        {"scrolled 250", {0, 0, 800, 600}, 5.0, 250, 200, 0.75f, MIXED, ""},
        {"scrolled far", {0, 0, 800, 600}, 5.0, 1500, 200, 0.75f, FULL_109, ""},
        {"mid-slide", {0, 0, 800, 600}, 0.1, 0, 200, 0.75f, MIXED, ""},
        {"half-way", {0, 0, 800, 600}, 0.375, 17, 200, 0.75f, MIXED, ""},
        {"band under 8 pixels", {0, 0, 800, 600}, 0.01, 0, 200, 0.75f, MIXED, ""},
        {"width 333", {0, 0, 333, 600}, 5.0, 0, 200, 0.75f, MIXED, longCommand},
        {"width 7", {0, 0, 7, 600}, 5.0, 0, 200, 0.75f, MIXED, "abc"},
        {"width 0", {0, 0, 0, 600}, 5.0, 0, 200, 0.75f, MIXED, "abc"},
        {"max_lines 3", {0, 0, 800, 600}, 5.0, 0, 3, 0.75f, MIXED, ""},
        {"max_lines 0", {0, 0, 800, 600}, 5.0, 0, 0, 0.75f, MIXED, longCommand},
        {"whole window, a row on y = 0", {0, 0, 800, 600}, 5.0, 24, 200, 1.0f, MIXED, ""},
        {"whole window, prompt on y = 0", {0, 0, 800, 600}, 5.0, 7, 200, 1.0f, FULL_109, ""},
        {"whole window, a row on the top edge", {0, 0, 800, 600}, 5.0, 2, 200, 1.0f, FULL_109, ""},
        {"viewport off the origin", {50, 40, 700, 500}, 5.0, 0, 200, 0.75f, MIXED, "abc"},
        {"viewport past the window", {-30, -20, 900, 700}, 5.0, 10, 200, 0.9f, MIXED, ""},
        {"demo figures again", {0, 0, 800, 600}, 5.0, 0, 200, 0.75f, MIXED, "render.shadow"},
    };
    for (const Case& c : cases)
        check(c);
    glDeleteTextures(1, &hostTexture);
}

// What the fast path cannot reproduce it leaves to the lists: with the host's
// fog on, bitmap fragments are fogged too.
TEST_F(FastTextTest, LeavesFoggedHostStateToTheLists) {
    fill(console, MIXED);
    glEnable(GL_FOG);
    // The same console is rendered with fog and then without. The count must stay put the first
    // time and rise by one the second, which shows that the fog alone kept the fast path away.
    const unsigned long before = fasttext::framesDrawn();
    console->render();
    EXPECT_EQ(fasttext::framesDrawn(), before);
    glDisable(GL_FOG);
    console->render();
    EXPECT_EQ(fasttext::framesDrawn(), before + 1);
}

// A frame whose text has not changed composes nothing; one changed line
// composes only its own rows.
TEST_F(FastTextTest, ComposesOnlyWhatChanged) {
    fill(console, FULL_109);
    console->render();
    // composedRows is a running total, so the first render fills the cache and its total serves as
    // the baseline. Rendering again adds nothing, and one character added to the command line adds
    // one row, while the scrollback's rows are reused.
    const unsigned long settled = fasttext::composedRows();
    console->render();
    EXPECT_EQ(fasttext::composedRows(), settled);
    console->commandLine += "a";
    console->render();
    EXPECT_EQ(fasttext::composedRows(), settled + 1);
}

} // namespace
} // namespace test
} // namespace vorlik
