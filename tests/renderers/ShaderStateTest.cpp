// The shader renderer leaves the host's state as it found it, on GL 3.3 core
// and on OpenGL ES 3.0: every item its contract lists, set to values a host
// might leave, reads back the same after render(), on the frame that builds
// the atlas and on the next.
#include "renderers/gl3/GL3.h" // first: the GL 3 prototypes

#include "ExpectedFrame.h"

#include <vorlik/Console.h>

#include <map>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

using Snapshot = std::map<std::string, std::vector<GLint>>;

// Four elements are allocated whatever n is, because glGetIntegerv writes as many values as the
// query has: four for GL_VIEWPORT. What it leaves unwritten stays 0, so two snapshots compare
// equal there. n may be at most 4.
std::vector<GLint> ints(GLenum what, int n = 1) {
    std::vector<GLint> v(4, 0);
    glGetIntegerv(what, v.data());
    v.resize(n);
    return v;
}

// Reads the state through GL's own queries, keyed by a readable name that a failed comparison
// prints. `es` must match the current context: polygon mode and GL_PRIMITIVE_RESTART are
// desktop-only, and asking ES for them would raise a GL error that the test would blame on
// render().
Snapshot snapshot(bool es) {
    Snapshot s;
    const std::pair<const char*, GLenum> one[] = {
        {"program", GL_CURRENT_PROGRAM},
        {"vertex array", GL_VERTEX_ARRAY_BINDING},
        {"array buffer", GL_ARRAY_BUFFER_BINDING},
        {"element buffer", GL_ELEMENT_ARRAY_BUFFER_BINDING},
        {"active texture", GL_ACTIVE_TEXTURE},
        {"blend src rgb", GL_BLEND_SRC_RGB},
        {"blend dst rgb", GL_BLEND_DST_RGB},
        {"blend src alpha", GL_BLEND_SRC_ALPHA},
        {"blend dst alpha", GL_BLEND_DST_ALPHA},
        {"blend equation rgb", GL_BLEND_EQUATION_RGB},
        {"blend equation alpha", GL_BLEND_EQUATION_ALPHA},
        {"unpack alignment", GL_UNPACK_ALIGNMENT},
        {"unpack row length", GL_UNPACK_ROW_LENGTH},
        {"unpack skip rows", GL_UNPACK_SKIP_ROWS},
        {"unpack skip pixels", GL_UNPACK_SKIP_PIXELS},
        {"unpack buffer", GL_PIXEL_UNPACK_BUFFER_BINDING},
        {"depth func", GL_DEPTH_FUNC},
        {"depth mask", GL_DEPTH_WRITEMASK},
        {"cull face mode", GL_CULL_FACE_MODE},
        {"front face", GL_FRONT_FACE},
    };
    for (const auto& e : one)
        s[e.first] = ints(e.second);
    s["viewport"] = ints(GL_VIEWPORT, 4);
    s["scissor box"] = ints(GL_SCISSOR_BOX, 4);
    s["colour mask"] = ints(GL_COLOR_WRITEMASK, 4);
    const std::pair<const char*, GLenum> enables[] = {
        {"scissor test", GL_SCISSOR_TEST},
        {"blend", GL_BLEND},
        {"depth test", GL_DEPTH_TEST},
        {"stencil test", GL_STENCIL_TEST},
        {"cull face", GL_CULL_FACE},
        {"restart fixed index", GL_PRIMITIVE_RESTART_FIXED_INDEX},
    };
    for (const auto& e : enables)
        s[e.first] = {glIsEnabled(e.second)};
    if (!es) {
        s["primitive restart"] = {glIsEnabled(GL_PRIMITIVE_RESTART)};
        s["polygon mode"] = ints(GL_POLYGON_MODE, 2);
    }
    // Texture and sampler bindings are read from the active unit, so the loop has to switch units.
    // The host's active unit is already recorded above and is set again afterwards, so that taking
    // a snapshot changes nothing. Units 0 and 3 are the two that Host binds.
    const GLint active = ints(GL_ACTIVE_TEXTURE)[0];
    for (int unit : {0, 3}) {
        glActiveTexture(GL_TEXTURE0 + unit);
        s["texture unit " + std::to_string(unit)] = ints(GL_TEXTURE_BINDING_2D);
        s["sampler unit " + std::to_string(unit)] = ints(GL_SAMPLER_BINDING);
    }
    glActiveTexture(static_cast<GLenum>(active));
    return s;
}

// The program is only bound, not drawn with. Should it fail to link, glUseProgram raises
// GL_INVALID_OPERATION, which the test catches right after making the Host.
GLuint hostProgram(bool es) {
    const char* header = es ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n";
    const char* vs = "in vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
    const char* fs = "out vec4 c; void main() { c = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    GLuint program = glCreateProgram();
    for (auto [type, body] :
         {std::make_pair(GL_VERTEX_SHADER, vs), std::make_pair(GL_FRAGMENT_SHADER, fs)}) {
        GLuint sh = glCreateShader(type);
        // GL joins the two strings into one source. The header comes first because #version must
        // precede everything but comments and white space.
        const char* parts[2] = {header, body};
        glShaderSource(sh, 2, parts, nullptr);
        glCompileShader(sh);
        glAttachShader(program, sh);
        // An attached shader is only marked here; it goes when the program is deleted.
        glDeleteShader(sh);
    }
    glLinkProgram(program);
    return program;
}

// GL objects of a host, bound and set as a host's frame might leave them.
struct Host {
    // buffers holds the array, element and unpack buffers in that order. textures[0] sits on unit
    // 0 and textures[1] on unit 3, with the one sampler on both.
    GLuint program = 0, vertexArray = 0, buffers[3] = {0, 0, 0}, textures[2] = {0, 0}, sampler = 0;

    // Most values differ from GL's defaults, so a renderer that resets state instead of restoring
    // it is found out. There is no destructor: release() has to be called while the same context
    // is current.
    explicit Host(bool es) {
        program = hostProgram(es);
        glUseProgram(program);
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(3, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        // The element buffer binding is part of the vertex array, so the array must be bound
        // before this line.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        // While an unpack buffer is bound, a texture upload takes its pointer as an offset into
        // that buffer. This one has no storage, so an atlas upload that left it bound would fail.
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[2]);
        glGenTextures(2, textures);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        glGenSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        // A bound sampler overrides the texture's own filter and wrap settings.
        glBindSampler(0, sampler);
        // Unit 3 stays active, so a renderer that binds its texture without choosing a unit
        // replaces textures[1].
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, textures[1]);
        glBindSampler(3, sampler);
        glViewport(10, 20, 640, 480);
        glScissor(3, 4, 700, 500);
        glEnable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        // Colour and alpha get different factors and equations, so restoring one pair for both
        // shows up.
        glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_SRC_COLOR, GL_DST_ALPHA);
        glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_MAX);
        // A depth buffer that fails every fragment and a stencil test that
        // passes none: the band shows only when the renderer turns both off.
        glClearDepthf(0.0f);
        // Must come before glDepthMask(GL_FALSE), which would stop the clear from writing. The
        // scissor box limits the clear, but x 3 to 703 and y 4 to 504 contain the whole viewport,
        // 10 to 650 and 20 to 500.
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_NEVER, 0, 0xff);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT_AND_BACK);
        glFrontFace(GL_CW);
        // An upload that kept these four would read the wrong bytes. With one-byte pixels, a row
        // of 7 is padded to 8, and skipping one row and two pixels starts at byte 10 instead of 0.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 1);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 2);
        glEnable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
        if (!es) {
            glEnable(GL_PRIMITIVE_RESTART);
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        }
    }
    void release(bool es) {
        // Unbinding first lets glDeleteProgram delete the program at once; one in use would only
        // be marked.
        glUseProgram(0);
        glBindVertexArray(0);
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vertexArray);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glDeleteBuffers(3, buffers);
        // Deleting a bound texture or sampler sets its bindings in the current context back to 0,
        // so units 0 and 3 need no unbinding.
        glDeleteTextures(2, textures);
        glDeleteSamplers(1, &sampler);
        glActiveTexture(GL_TEXTURE0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glClearDepthf(1.0f);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glDisable(GL_SCISSOR_TEST);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
        if (!es) {
            glDisable(GL_PRIMITIVE_RESTART);
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        }
        glViewport(0, 0, kWidth, kHeight);
    }
};

class ShaderStateTest : public TempDirTest {
protected:
    void TearDown() override {
        makeOffscreenContextCurrent(ContextKind::Compatibility);
        TempDirTest::TearDown();
    }
    FakeClock clock;
};

TEST_F(ShaderStateTest, HostStateReadsBackTheSame) {
#if defined(_WIN32)
    const ContextKind kinds[] = {ContextKind::Core}; // WGL gives no ES context
#else
    const ContextKind kinds[] = {ContextKind::Core, ContextKind::ES};
#endif
    for (ContextKind kind : kinds) {
        SCOPED_TRACE(nameOf(kind));
        ASSERT_TRUE(makeOffscreenContextCurrent(kind));
        const bool es = kind == ContextKind::ES;
        // Each call returns one recorded error, so the loop runs until none is left over to be
        // counted against this test.
        while (glGetError() != GL_NO_ERROR) {
        }
        glViewport(0, 0, kWidth, kHeight);
        // The returned pointer is dropped; the console is reached, and deleted below, through
        // gConsole.
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Shader);
        gConsole->addLine("ERROR", LINE_ERROR);
        gConsole->commandLine = "cmd";
        clock.advance(1.5);
        // glClear obeys the scissor test, so the scene is drawn with it off and before Host turns
        // it on.
        glDisable(GL_SCISSOR_TEST);
        clearToScene();
        Host host(es);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The snapshot is taken anew for each frame, so a change made by the second frame is not
        // confused with one from the first.
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame == 0 ? "first frame: the atlas is built" : "next frame");
            const Snapshot before = snapshot(es);
            gConsole->render();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            const Snapshot after = snapshot(es);
            for (const auto& item : before)
                EXPECT_EQ(item.second, after.at(item.first)) << item.first;
            // Only the first frame is checked, since the scene is not cleared again and the second
            // band blends over the first.
            if (frame == 0) {
                // The band shows over depth, stencil, culling, wireframe and scissor.
                Pixels p;
                // x 330 is the middle of the host's viewport (10 + 640 / 2), and y 490 is ten
                // pixels below its top edge at 500.
                EXPECT_PRED2(nearRgb, p.at(330, 20 + 480 - 10), bandOver(0.75f));
            }
        }
        // Released while this context is still current; the last error check covers both this and
        // the console's deletion.
        host.release(es);
        delete gConsole;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

} // namespace
} // namespace test
} // namespace vorlik
