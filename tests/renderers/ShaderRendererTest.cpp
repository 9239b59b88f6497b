// The shader renderer on GL 3.3 core and OpenGL ES 3.0 against the
// fixed-function renderer on the compatibility context: for each console state
// of the table, the same framebuffer, byte for byte; and the host's state as
// it was after render(). The software renderer, fed only the frame of a
// console that makes no GL call, gives the same bytes over the same scene.
#include "ConsoleStates.h"
#include "ExpectedFrame.h"

#include <vorlik/CVar.h>
#include <vorlik/Console.h>
#include <vorlik/Renderer.h>

#include "renderers/gl3/GL3.h"
#include "renderers/GLRenderers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

#if defined(_WIN32)
const ContextKind kShaderKinds[] = {ContextKind::Core}; // WGL gives no ES context
#else
const ContextKind kShaderKinds[] = {ContextKind::Core, ContextKind::ES};
#endif

// GL's defaults for what the cases change, on any of the three kinds.
void resetState() {
    while (glGetError() != GL_NO_ERROR) {
    }
    glViewport(0, 0, kWidth, kHeight);
    glScissor(0, 0, kWidth, kHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glBlendFunc(GL_ONE, GL_ZERO);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

struct Drawn {
    std::vector<std::uint8_t> pixels;
    GLenum error;
};

// How the shader renderer draws the text: from a text image composed in this
// frame, from the one kept from the frame before, or as glyph quads.
enum class Way { Composed, Kept, GlyphQuads };
const char* nameOf(Way w) {
    return w == Way::Composed ? "text image composed"
           : w == Way::Kept   ? "text image kept"
                              : "glyph quads";
}

// Makes a console of `choice` on the `kind` context, puts it in the case's
// state, draws one frame over the scene colour and reads the framebuffer;
// `scene`, when given, gets the framebuffer as it was just before that frame.
Drawn draw(ContextKind kind, ConsoleRenderer choice, const Case& c, FakeClock& clock,
           Way way = Way::Composed, std::vector<std::uint8_t>* scene = nullptr) {
    EXPECT_TRUE(makeOffscreenContextCurrent(kind));
    resetState();
    const auto settings = settingsOf(c.settings);
    clock.set(1000.0);
    glViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
    new Console(nullptr, nullptr, 12, 0.75f, choice);
    EXPECT_EQ(gConsole->rendererKind(), choice);
    gConsole->scrollback.clear();
    c.prepare(gConsole);
    clock.advance(c.seconds);
    renderers::setShaderTextImage(way != Way::GlyphQuads);
    if (way == Way::Kept) {
        clearToScene();
        gConsole->render(); // the same frame again: the clock stands still
    }
    clearToScene();
    if (scene)
        *scene = Pixels().data();
    gConsole->render();
    renderers::setShaderTextImage(true);
    Drawn d;
    d.error = glGetError();
    d.pixels = Pixels().data();
    delete gConsole;
    return d;
}

// The same case from a console that makes no GL call: its frame, built at the
// same clock time for the case's viewport, drawn by the software renderer
// over `scene` (rows bottom first, as glReadPixels gives them).
std::vector<std::uint8_t> drawSoftware(const Case& c, FakeClock& clock,
                                       std::vector<std::uint8_t> scene) {
    const auto settings = settingsOf(c.settings);
    clock.set(1000.0);
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    gConsole->scrollback.clear();
    c.prepare(gConsole);
    clock.advance(c.seconds);
    ConsoleFrame frame;
    gConsole->buildFrame(c.viewport, &frame);
    SoftwareRenderer software;
    software.setTarget(scene.data(), kWidth, kHeight, kWidth * 4, false);
    software.draw(frame);
    delete gConsole;
    // A framebuffer that stores no alpha (WGL's pixel format) reads back 1.
    GLint alphaBits = 8;
    if (makeOffscreenContextCurrent(ContextKind::Compatibility))
        glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    if (alphaBits == 0)
        for (std::size_t i = 3; i < scene.size(); i += 4)
            scene[i] = 255;
    return scene;
}

class ShaderRendererTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        for (ContextKind kind : kShaderKinds)
            ASSERT_TRUE(makeOffscreenContextCurrent(kind)) << "no " << nameOf(kind) << " context";
    }
    void TearDown() override {
        makeOffscreenContextCurrent(ContextKind::Compatibility);
        TempDirTest::TearDown();
    }
    FakeClock clock;
};

void expectSamePixels(const std::vector<std::uint8_t>& want, const std::vector<std::uint8_t>& got) {
    ASSERT_EQ(want.size(), got.size());
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < want.size(); i += 4)
        if (std::memcmp(&want[i], &got[i], 4) != 0 && differing++ == 0)
            first = i / 4;
    EXPECT_EQ(differing, 0u) << "first differing pixel (" << first % kWidth << ", "
                             << first / kWidth << "): " << int(want[first * 4]) << ","
                             << int(want[first * 4 + 1]) << "," << int(want[first * 4 + 2]) << ","
                             << int(want[first * 4 + 3]) << " expected, " << int(got[first * 4])
                             << "," << int(got[first * 4 + 1]) << "," << int(got[first * 4 + 2])
                             << "," << int(got[first * 4 + 3]) << " drawn";
}

TEST_F(ShaderRendererTest, DrawsTheFixedFunctionRenderersFramebuffer) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> scene;
        const Drawn reference = draw(ContextKind::Compatibility, ConsoleRenderer::FixedFunction, c,
                                     clock, Way::Composed, &scene);
        EXPECT_EQ(reference.error, static_cast<GLenum>(GL_NO_ERROR));
        {
            SCOPED_TRACE("software renderer");
            expectSamePixels(reference.pixels, drawSoftware(c, clock, scene));
        }
        for (ContextKind kind : kShaderKinds)
            for (Way way : {Way::Composed, Way::Kept, Way::GlyphQuads}) {
                SCOPED_TRACE(testing::Message() << nameOf(kind) << ", " << nameOf(way));
                const Drawn drawn = draw(kind, ConsoleRenderer::Shader, c, clock, way);
                EXPECT_EQ(drawn.error, static_cast<GLenum>(GL_NO_ERROR));
                expectSamePixels(reference.pixels, drawn.pixels);
            }
    }
}

TEST_F(ShaderRendererTest, TheContextsAreOfTheirKinds) {
    ASSERT_TRUE(makeOffscreenContextCurrent(ContextKind::Core));
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_EQ(profile, GL_CONTEXT_CORE_PROFILE_BIT);
#if !defined(_WIN32)
    ASSERT_TRUE(makeOffscreenContextCurrent(ContextKind::ES));
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_EQ(version.rfind("OpenGL ES 3.", 0), 0u) << version;
    // The frame compared is no empty one: text and band both show.
    const Case c{"demo", {0, 0, 800, 600}, 1.5, [](Console* con) { mixedLines(con); }, {}};
    const Drawn drawn = draw(ContextKind::ES, ConsoleRenderer::Shader, c, clock);
    std::map<std::uint32_t, int> colours;
    for (std::size_t i = 0; i < drawn.pixels.size(); i += 4)
        ++colours[drawn.pixels[i] << 16 | drawn.pixels[i + 1] << 8 | drawn.pixels[i + 2]];
    EXPECT_GT(colours[0xffff40], 1000); // yellow text
    EXPECT_GT(colours[0x40ff40], 100);  // green text
    EXPECT_GT(colours[0xffffff], 20);   // the white prompt
#endif
}

TEST_F(ShaderRendererTest, AutomaticPicksTheShaderRendererOnCoreAndES) {
    const struct {
        ContextKind kind;
        ConsoleRenderer asked, got;
    } table[] = {
        {ContextKind::Compatibility, ConsoleRenderer::Automatic, ConsoleRenderer::FixedFunction},
        {ContextKind::Compatibility, ConsoleRenderer::Shader, ConsoleRenderer::Shader},
        {ContextKind::Core, ConsoleRenderer::Automatic, ConsoleRenderer::Shader},
        {ContextKind::ES, ConsoleRenderer::Automatic, ConsoleRenderer::Shader},
        {ContextKind::Core, ConsoleRenderer::FixedFunction, ConsoleRenderer::Shader},
    };
    for (const auto& t : table) {
        if (std::find(std::begin(kShaderKinds), std::end(kShaderKinds), t.kind) ==
                std::end(kShaderKinds) &&
            t.kind != ContextKind::Compatibility)
            continue;
        SCOPED_TRACE(testing::Message() << nameOf(t.kind) << " asked " << int(t.asked));
        ASSERT_TRUE(makeOffscreenContextCurrent(t.kind));
        resetState();
        testing::internal::CaptureStderr();
        new Console(nullptr, nullptr, 12, 0.75f, t.asked);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(gConsole->rendererKind(), t.got);
        // Asking for what the context cannot run says so, once.
        EXPECT_EQ(err.empty(), t.asked == t.got || t.asked == ConsoleRenderer::Automatic) << err;
        // A console on a core or ES context makes no display lists.
        if (t.kind != ContextKind::Compatibility) {
            EXPECT_EQ(gConsole->font->listBase, 0u);
        }
        gConsole->render();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        delete gConsole;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(ShaderRendererTest, FontSizeChangedBetweenFramesRebuildsTheAtlas) {
    Case c{"font size 20",
           {0, 0, 800, 600},
           1.5,
           [](Console* con) {
               mixedLines(con);
               con->setFontSize(20);
           },
           {}};
    std::vector<std::uint8_t> scene;
    const Drawn reference = draw(ContextKind::Compatibility, ConsoleRenderer::FixedFunction, c,
                                 clock, Way::Composed, &scene);
    // A frame at the first size, then the change, then the frame compared.
    Case twice = c;
    twice.prepare = [](Console* con) {
        mixedLines(con);
        con->render();
        con->setFontSize(20);
    };
    {
        SCOPED_TRACE("software renderer");
        expectSamePixels(reference.pixels, drawSoftware(twice, clock, scene));
    }
    for (ContextKind kind : kShaderKinds) {
        SCOPED_TRACE(nameOf(kind));
        const Drawn drawn = draw(kind, ConsoleRenderer::Shader, twice, clock);
        EXPECT_EQ(drawn.error, static_cast<GLenum>(GL_NO_ERROR));
        expectSamePixels(reference.pixels, drawn.pixels);
    }
}

} // namespace
} // namespace test
} // namespace vorlik
