// A host that destroys its GL context and makes a new one, twenty times over,
// on GL 3.3 core, OpenGL ES 3.0 and the compatibility profile. Each new
// context gets the host's own objects first (a program with uniforms named as
// the console's, a vertex array, a buffer, textures, display lists on the
// compatibility profile), so they take the names the console's objects had
// in the old context. After each restore the console draws the pixels it drew
// on its first context, raises no GL error (glGetError and, where there is
// KHR_debug, its callback), and leaves the host's program, its uniform values
// and its bindings as they were. Between release and restore it draws nothing.
// A host that never calls the pair gets the same: the console sees the new
// context, forgets its old names, makes its objects again, and says so once.
#include "renderers/gl3/GL3.h" // first: the GL 3 prototypes

#include "ExpectedFrame.h"

#include <vorlik/Console.h>

#include <EGL/egl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

const ContextKind kKinds[] = {ContextKind::Core, ContextKind::ES, ContextKind::Compatibility};
const int kContexts = 20;

// How the host lets go of the old context.
enum class Release {
    WhileCurrent, // releaseContext() while it is current, then destroys it
    AfterLost,    // destroys it, then releaseContext(false), as after a lost WebGL context
    RestoreOnly,  // destroys it and calls restoreContext() alone
};
const Release kReleases[] = {Release::WhileCurrent, Release::AfterLost, Release::RestoreOnly};

const char* nameOf(Release r) {
    return r == Release::WhileCurrent ? "released while current"
           : r == Release::AfterLost  ? "released after loss"
                                      : "restored without release";
}

// Errors the GL reported through KHR_debug since the context was made.
int gDebugErrors = 0;
std::string gFirstDebugError;

void GLAPIENTRY onDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message,
                                const void*) {
    if (type != GL_DEBUG_TYPE_ERROR)
        return;
    if (gDebugErrors++ == 0)
        gFirstDebugError = message;
}

void listenForDebugErrors() {
    gDebugErrors = 0;
    gFirstDebugError.clear();
    using Install = void(GLAPIENTRY*)(GLDEBUGPROC, const void*);
    auto install = reinterpret_cast<Install>(eglGetProcAddress("glDebugMessageCallback"));
    if (!install)
        install = reinterpret_cast<Install>(eglGetProcAddress("glDebugMessageCallbackKHR"));
    if (!install)
        return;
    install(onDebugMessage, nullptr);
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
}

const char kHostVertex[] = R"(
layout(location = 0) in vec2 aPoint;
uniform vec4 uTarget;
void main() { gl_Position = vec4(aPoint * uTarget.zw, 0.0, 1.0); }
)";
const char kHostFragment[] = R"(
uniform vec4 uText;
uniform vec4 uPalette[16];
out vec4 fragColor;
void main() {
    fragColor = uText;
    for (int i = 0; i < 16; ++i)
        fragColor += uPalette[i];
}
)";

GLuint compile(GLenum type, bool es, const char* source) {
    const char* parts[2] = {es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n",
                            source};
    GLuint s = glCreateShader(type);
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    return s;
}

// The host's objects in its new context, made before the console's.
struct HostObjects {
    GLuint program = 0, vertexArray = 0, buffer = 0, textures[2] = {0, 0}, lists = 0;
    GLint target = -1, text = -1, palette = -1;

    HostObjects(ContextKind kind) {
        const bool es = kind == ContextKind::ES;
        const GLuint vs = compile(GL_VERTEX_SHADER, es, kHostVertex);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, es, kHostFragment);
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        target = glGetUniformLocation(program, "uTarget");
        text = glGetUniformLocation(program, "uText");
        palette = glGetUniformLocation(program, "uPalette");
        glUseProgram(program);
        glUniform4fv(target, 1, kTarget);
        glUniform4fv(text, 1, kText);
        glUniform4fv(palette, 16, kPalette().data());
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        const float points[] = {-1, -1, 1, -1, 1, 1};
        glBufferData(GL_ARRAY_BUFFER, sizeof points, points, GL_STATIC_DRAW);
        glGenTextures(2, textures);
        const unsigned char red[16] = {255, 0, 0, 255, 255, 0, 0, 255,
                                       255, 0, 0, 255, 255, 0, 0, 255};
        for (GLuint t : textures) {
            glBindTexture(GL_TEXTURE_2D, t);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
        }
        if (kind == ContextKind::Compatibility) {
            // Lists that paint the window blue: run by mistake, they show.
            lists = glGenLists(96);
            for (GLuint i = 0; i < 96; ++i) {
                glNewList(lists + i, GL_COMPILE);
                glColor3f(0.0f, 0.0f, 1.0f);
                glRecti(-4096, -4096, 4096, 4096);
                glEndList();
            }
            glUseProgram(0); // the fixed-function renderer draws with the host's program
        }
    }

    static constexpr float kTarget[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    static constexpr float kText[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    static std::vector<float> kPalette() {
        std::vector<float> p(64);
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = static_cast<float>(i) / 64.0f;
        return p;
    }

    // The host's program, bindings and uniform values, as it left them.
    void expectUnchanged(ContextKind kind) const {
        GLint current = -1, array = -1, buf = -1, texture = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &array);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buf);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        EXPECT_EQ(current, kind == ContextKind::Compatibility ? 0 : static_cast<GLint>(program));
        EXPECT_EQ(array, static_cast<GLint>(vertexArray));
        EXPECT_EQ(buf, static_cast<GLint>(buffer));
        EXPECT_EQ(texture, static_cast<GLint>(textures[1]));
        float got[4];
        glGetUniformfv(program, target, got);
        EXPECT_EQ(std::vector<float>(got, got + 4), std::vector<float>(kTarget, kTarget + 4));
        glGetUniformfv(program, text, got);
        EXPECT_EQ(std::vector<float>(got, got + 4), std::vector<float>(kText, kText + 4));
        const std::vector<float> want = kPalette();
        for (int i = 0; i < 16; ++i) {
            const std::string name = "uPalette[" + std::to_string(i) + "]";
            glGetUniformfv(program, glGetUniformLocation(program, name.c_str()), got);
            EXPECT_EQ(std::vector<float>(got, got + 4),
                      std::vector<float>(want.begin() + i * 4, want.begin() + i * 4 + 4))
                << "uPalette[" << i << "]";
        }
    }
};
constexpr float HostObjects::kTarget[4];
constexpr float HostObjects::kText[4];

// One frame over the scene colour, read back.
std::vector<std::uint8_t> frame(Console* console) {
    glViewport(0, 0, kWidth, kHeight);
    clearToScene();
    console->render();
    return Pixels().data();
}

std::size_t differingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 4 <= a.size() && i + 4 <= b.size(); i += 4)
        n += std::memcmp(&a[i], &b[i], 4) != 0;
    return n + (a.size() != b.size());
}

void fill(Console* c) {
    c->scrollback.clear();
    for (int i = 0; i < 40; ++i)
        c->addLine(("line " + std::to_string(i) + " of the scrollback, and some more text").c_str(),
                   i % 3 == 0 ? LINE_COMMAND : LINE_TEXT);
    c->commandLine = "render.shadow.bias = 0.0025";
}

class ContextLossTest : public TempDirTest {
protected:
    FakeClock clock;
};

TEST_F(ContextLossTest, DrawsTheSamePixelsInEveryNewContextAndLeavesTheHostsObjectsAlone) {
    for (ContextKind kind : kKinds) {
        SCOPED_TRACE(nameOf(kind));
        auto context = std::make_unique<OwnOffscreenContext>(kind);
        if (!context->ok())
            GTEST_SKIP() << "no context of one's own here";
        clock.set(1000.0);
        std::unique_ptr<HostObjects> host(new HostObjects(kind));
        listenForDebugErrors();
        std::unique_ptr<Console> console(
            new Console(nullptr, nullptr, 12, 0.75f,
                        kind == ContextKind::Compatibility ? ConsoleRenderer::FixedFunction
                                                           : ConsoleRenderer::Shader));
        clock.advance(10.0); // the slide-in is over
        fill(console.get());
        const std::vector<std::uint8_t> scene = (clearToScene(), Pixels().data());
        const std::vector<std::uint8_t> want = frame(console.get());
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ASSERT_GT(differingPixels(want, scene), 10000u) << "the first context shows no console";

        for (int i = 0; i < kContexts; ++i) {
            const Release how = kReleases[i % 3];
            SCOPED_TRACE("context " + std::to_string(i + 1) + ", " + nameOf(how));
            if (how == Release::WhileCurrent)
                console->releaseContext();
            host.reset();
            context.reset(); // no context is current now
            if (how == Release::AfterLost)
                console->releaseContext(false);
            context = std::make_unique<OwnOffscreenContext>(kind);
            ASSERT_TRUE(context->ok());
            host.reset(new HostObjects(kind));
            listenForDebugErrors();
            ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            if (how != Release::RestoreOnly) {
                EXPECT_EQ(differingPixels(frame(console.get()), scene), 0u)
                    << "drawn between release and restore";
            }
            console->restoreContext();
            const std::vector<std::uint8_t> got = frame(console.get());
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_EQ(gDebugErrors, 0) << gFirstDebugError;
            EXPECT_EQ(differingPixels(got, want), 0u);
            host->expectUnchanged(kind);
            // The next frame draws from what the first one kept.
            EXPECT_EQ(differingPixels(frame(console.get()), want), 0u) << "second frame";
            if (HasFailure())
                break;
        }
        console.reset(); // deletes its objects in the last context
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(gDebugErrors, 0) << gFirstDebugError;
        host.reset();
        context.reset();
    }
    makeOffscreenContextCurrent(ContextKind::Compatibility);
}

// How often the text occurs in the output.
std::size_t occurrences(const std::string& output, const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = output.find(text); at != std::string::npos;
         at = output.find(text, at + 1))
        ++n;
    return n;
}

TEST_F(ContextLossTest, FollowsANewContextTheHostNeverAnnounces) {
    const char kLine[] = "vorlik: the GL context changed without releaseContext()";
    for (ContextKind kind : kKinds) {
        SCOPED_TRACE(nameOf(kind));
        auto context = std::make_unique<OwnOffscreenContext>(kind);
        if (!context->ok())
            GTEST_SKIP() << "no context of one's own here";
        clock.set(1000.0);
        std::unique_ptr<HostObjects> host(new HostObjects(kind));
        listenForDebugErrors();
        std::unique_ptr<Console> console(new Console(nullptr, nullptr, 12, 0.75f,
                                                     kind == ContextKind::Compatibility
                                                         ? ConsoleRenderer::FixedFunction
                                                         : ConsoleRenderer::Shader));
        clock.advance(10.0);
        fill(console.get());
        const std::vector<std::uint8_t> scene = (clearToScene(), Pixels().data());
        const std::vector<std::uint8_t> want = frame(console.get());
        ASSERT_GT(differingPixels(want, scene), 10000u) << "the first context shows no console";

        testing::internal::CaptureStderr();
        for (int i = 0; i < kContexts; ++i) {
            SCOPED_TRACE("context " + std::to_string(i + 1));
            host.reset();
            context.reset();
            if (i % 2 == 0)
                console->render(); // no context current: nothing to draw into
            context = std::make_unique<OwnOffscreenContext>(kind);
            ASSERT_TRUE(context->ok());
            host.reset(new HostObjects(kind));
            listenForDebugErrors();
            if (i % 3 == 1)
                console->setFontSize(12); // noticed before the first frame
            const std::vector<std::uint8_t> got = frame(console.get());
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_EQ(gDebugErrors, 0) << gFirstDebugError;
            EXPECT_EQ(differingPixels(got, want), 0u);
            host->expectUnchanged(kind);
            if (kind == ContextKind::Compatibility) {
                EXPECT_TRUE(glIsList(host->lists + 95)) << "the host's display lists";
            }
            EXPECT_EQ(differingPixels(frame(console.get()), want), 0u) << "second frame";
            if (HasFailure())
                break;
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(occurrences(said, kLine), 1u) << said;
        console.reset(); // deletes its objects in the last context, and none of the host's
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(gDebugErrors, 0) << gFirstDebugError;
        if (kind == ContextKind::Compatibility) {
            EXPECT_TRUE(glIsList(host->lists + 95)) << "the host's display lists";
        }
        host->expectUnchanged(kind);
        host.reset();
        context.reset();
    }
    makeOffscreenContextCurrent(ContextKind::Compatibility);
}

} // namespace
} // namespace test
} // namespace vorlik
