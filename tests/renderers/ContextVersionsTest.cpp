// The shader renderer on the contexts below GL 3.3 that hosts ask for: a real
// GL 3.2 core context (GLSL 1.50) draws the pixels GL 3.3 draws; a 3.2
// context without instanced arrays, and
// OpenGL ES 2.0 (what WebGL 1 is), draw nothing and name the version needed.
// Mesa makes the older contexts when told to by its environment, which it
// reads once per process: each context is made in a child of its own, which
// sends back what it drew and what it said.
#include "../faults/ChildProcess.h"
#include "ExpectedFrame.h"

#include <vorlik/Console.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> environment;
    bool es;
    int major, minor;
    ConsoleRenderer renderer;
    const char* version; // GL_VERSION begins so: the environment took effect
    bool draws;          // else it draws nothing and says so
};

const char kGL32[] = "3.2";
const char kGLSL150[] = "150";

const Case kCases[] = {
    {"GL 3.2 core",
     {{"MESA_GL_VERSION_OVERRIDE", kGL32}, {"MESA_GLSL_VERSION_OVERRIDE", kGLSL150}},
     false,
     3,
     2,
     ConsoleRenderer::Shader,
     "3.2",
     true},
    {"GL 3.2 core without instanced arrays",
     {{"MESA_GL_VERSION_OVERRIDE", kGL32},
      {"MESA_GLSL_VERSION_OVERRIDE", kGLSL150},
      {"MESA_EXTENSION_OVERRIDE", "-GL_ARB_instanced_arrays"}},
     false,
     3,
     2,
     ConsoleRenderer::Shader,
     "3.2",
     false},
    {"OpenGL ES 2.0",
     {{"MESA_GLES_VERSION_OVERRIDE", "2.0"}},
     true,
     2,
     0,
     ConsoleRenderer::Automatic,
     "OpenGL ES 2.0",
     false},
};
const Case kReference = {"GL 3.3 core", {}, false, 3, 3, ConsoleRenderer::Shader, "", true};

// What a child drew and said.
struct Drawn {
    std::string failure; // empty when the context was made
    std::string version;
    std::string said; // standard error while the console was made and drew
    GLenum error = GL_NO_ERROR;
    std::vector<std::uint8_t> scene, frame;
};

// A context as the case asks, current, with an 800x600 pbuffer; the process
// ends soon after, which frees it.
std::string makeContext(const Case& c) {
    EGLDisplay d =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr))
        return "no surfaceless EGL display";
    const EGLint config[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             c.es ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_NONE};
    EGLConfig chosen;
    EGLint count = 0;
    if (!eglChooseConfig(d, config, &chosen, 1, &count) || count < 1)
        return "no pbuffer config";
    const EGLint size[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(d, chosen, size);
    if (surface == EGL_NO_SURFACE || !eglBindAPI(c.es ? EGL_OPENGL_ES_API : EGL_OPENGL_API))
        return "no pbuffer";
    const EGLint desktop[] = {EGL_CONTEXT_MAJOR_VERSION,
                              c.major,
                              EGL_CONTEXT_MINOR_VERSION,
                              c.minor,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK,
                              EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                              EGL_NONE};
    const EGLint es[] = {EGL_CONTEXT_MAJOR_VERSION, c.major, EGL_CONTEXT_MINOR_VERSION, c.minor,
                         EGL_NONE};
    EGLContext context = eglCreateContext(d, chosen, EGL_NO_CONTEXT, c.es ? es : desktop);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(d, surface, surface, context))
        return "no context";
    return "";
}

void fill(Console* console) {
    for (int i = 0; i < 40; ++i)
        console->addLine(
            ("line " + std::to_string(i) + " of the scrollback, and some more text").c_str(),
            i % 3 == 0 ? LINE_COMMAND : LINE_TEXT);
    console->commandLine = "render.shadow.bias = 0.0025";
}

std::vector<std::uint8_t> readBack() {
    return Pixels().data();
}

// In the child: the case's context, one frame of a console over the scene.
Drawn draw(const Case& c) {
    for (const auto& variable : c.environment)
        setenv(variable.first, variable.second, 1);
    Drawn d;
    d.failure = makeContext(c);
    if (!d.failure.empty())
        return d;
    d.version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    FakeClock clock;
    testing::internal::CaptureStderr();
    std::unique_ptr<Console> console(new Console(nullptr, nullptr, 12, 0.75f, c.renderer));
    clock.advance(10.0); // the slide-in is over
    fill(console.get());
    glViewport(0, 0, kWidth, kHeight);
    clearToScene();
    d.scene = readBack();
    clearToScene();
    console->render();
    d.frame = readBack();
    d.error = glGetError();
    d.said = testing::internal::GetCapturedStderr();
    return d;
}

void putString(std::string* to, const std::string& s) {
    to->append(std::to_string(s.size())).append(1, '\n').append(s);
}

bool getString(const std::string& from, std::size_t* at, std::string* s) {
    const std::size_t newline = from.find('\n', *at);
    if (newline == std::string::npos)
        return false;
    const std::size_t n = std::stoul(from.substr(*at, newline - *at));
    if (newline + 1 + n > from.size())
        return false;
    *s = from.substr(newline + 1, n);
    *at = newline + 1 + n;
    return true;
}

Drawn drawInChild(const Case& c) {
    const ChildResult child = runInChild([&c](int fd) {
        const Drawn d = draw(c);
        std::string out;
        putString(&out, d.failure);
        putString(&out, d.version);
        putString(&out, d.said);
        putString(&out, std::to_string(d.error));
        putString(&out, std::string(d.scene.begin(), d.scene.end()));
        putString(&out, std::string(d.frame.begin(), d.frame.end()));
        writeAll(fd, out);
        return 0;
    });
    Drawn d;
    std::size_t at = 0;
    std::string error, scene, frame;
    if (child.status != 0 || !getString(child.output, &at, &d.failure) ||
        !getString(child.output, &at, &d.version) || !getString(child.output, &at, &d.said) ||
        !getString(child.output, &at, &error) || !getString(child.output, &at, &scene) ||
        !getString(child.output, &at, &frame)) {
        d.failure = "the child ended with status " + std::to_string(child.status);
        return d;
    }
    d.error = static_cast<GLenum>(std::stoul(error));
    d.scene.assign(scene.begin(), scene.end());
    d.frame.assign(frame.begin(), frame.end());
    return d;
}

std::size_t differingPixels(const std::vector<std::uint8_t>& a,
                            const std::vector<std::uint8_t>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 4 <= a.size() && i + 4 <= b.size(); i += 4)
        n += std::memcmp(&a[i], &b[i], 4) != 0;
    return n + (a.size() != b.size());
}

class ContextVersionsTest : public TempDirTest {};

TEST_F(ContextVersionsTest, OlderContextsDrawAsGL33DoesOrNameTheVersionNeeded) {
    const Drawn want = drawInChild(kReference);
    if (!want.failure.empty())
        GTEST_SKIP() << "no GL 3.3 core context here: " << want.failure;
    ASSERT_EQ(want.error, static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_GT(differingPixels(want.frame, want.scene), 10000u) << "GL 3.3 draws no console";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Drawn got = drawInChild(c);
        ASSERT_EQ(got.failure, "");
        ASSERT_EQ(got.version.compare(0, std::strlen(c.version), c.version), 0) << got.version;
        EXPECT_EQ(got.error, static_cast<GLenum>(GL_NO_ERROR));
        if (c.draws) {
            EXPECT_EQ(differingPixels(got.frame, want.frame), 0u);
            EXPECT_EQ(got.said, "");
            continue;
        }
        EXPECT_EQ(differingPixels(got.frame, got.scene), 0u) << "drawn";
        EXPECT_NE(got.said.find("can run neither the fixed-function renderer nor the shader "
                                "renderer, which needs GL 3.3, GL 3.2 core with "
                                "GL_ARB_instanced_arrays, OpenGL ES 3.0 or WebGL 2"),
                  std::string::npos)
            << got.said;
    }
}

} // namespace
} // namespace test
} // namespace vorlik
