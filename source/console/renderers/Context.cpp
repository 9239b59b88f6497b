// What the current context can run, and the choice of renderer.
#include "renderers/GLRenderers.h"

#if defined(_WIN32)
#include "platform/GL.h"
#include <GL/glext.h>
#else
#include "renderers/gl3/GL3.h" // glGetStringi
#endif

#include <cstdio>
#include <cstring>

#ifndef GL_CONTEXT_PROFILE_MASK
#define GL_CONTEXT_PROFILE_MASK 0x9126
#endif
#ifndef GL_CONTEXT_CORE_PROFILE_BIT
#define GL_CONTEXT_CORE_PROFILE_BIT 0x00000001
#endif
#ifndef GL_CONTEXT_COMPATIBILITY_PROFILE_BIT
#define GL_CONTEXT_COMPATIBILITY_PROFILE_BIT 0x00000002
#endif

namespace vorlik {
namespace renderers {

namespace {

// The context lists the extension (GL 3.0 and later).
bool hasExtension(const char* name) {
#if defined(_WIN32)
    auto getStringi = reinterpret_cast<PFNGLGETSTRINGIPROC>(
        reinterpret_cast<void*>(wglGetProcAddress("glGetStringi")));
    if (!getStringi)
        return false;
#else
    auto getStringi = &glGetStringi;
#endif
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* e =
            reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && std::strcmp(e, name) == 0)
            return true;
    }
    return false;
}

// What the shader renderer needs beyond GL 3.2 core (GLSL 1.50): one
// attribute value per instance, standard from 3.3 on. Sampler objects are
// only saved and put back, so a 3.2 context without them needs none.
void desktopShaders(int v, ContextInfo* info) {
    if (v >= 33) {
        info->shaders = info->samplers = true;
        return;
    }
    info->glsl150 = v == 32;
    info->shaders = v == 32 && hasExtension("GL_ARB_instanced_arrays");
    info->samplers = info->shaders && hasExtension("GL_ARB_sampler_objects");
}

} // namespace

ContextInfo detectContext() {
    ContextInfo info;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        // No context, or one that refuses the query: leave no error behind. A
        // bounded loop, as with no context some GLs report an error forever.
        for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
        }
        return info;
    }
    info.version = version;
    // "OpenGL ES 3.0 Mesa ..." (WebGL 2 reports itself the same way), else "4.5 (Compatibility
    // ...".
    const char* es = "OpenGL ES ";
    info.es = std::strncmp(version, es, std::strlen(es)) == 0;
    if (std::sscanf(info.es ? version + std::strlen(es) : version, "%d.%d", &info.major,
                    &info.minor) != 2)
        info.major = info.minor = 0;
    const int v = info.major * 10 + info.minor;
    if (info.es) {
        info.shaders = info.samplers = info.major >= 3;
        return info;
    }
    GLint profile = 0;
    if (v >= 32)
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Before 3.1 every context has the fixed-function pipeline; from 3.2 on
    // only a compatibility profile has it.
    info.fixedFunction = v > 0 && (v < 31 || (profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT));
    desktopShaders(v, &info);
    return info;
}

namespace {

bool canRun(const ContextInfo& c, ConsoleRenderer r) {
    return r == ConsoleRenderer::FixedFunction ? c.fixedFunction : c.shaders;
}

GLRenderer* make(const ContextInfo& c, ConsoleRenderer r) {
    return r == ConsoleRenderer::FixedFunction ? makeFixedFunctionRenderer() : makeShaderRenderer(c);
}

const char* nameOf(ConsoleRenderer r) {
    return r == ConsoleRenderer::FixedFunction ? "fixed-function" : "shader";
}

} // namespace

GLRenderer* chooseRenderer(ConsoleRenderer wanted, ConsoleRenderer* got, bool* displayLists) {
    const ContextInfo c = detectContext();
    *displayLists = c.fixedFunction;
    const ConsoleRenderer first = wanted == ConsoleRenderer::Shader
                                      ? ConsoleRenderer::Shader
                                      : ConsoleRenderer::FixedFunction;
    const ConsoleRenderer second =
        first == ConsoleRenderer::Shader ? ConsoleRenderer::FixedFunction : ConsoleRenderer::Shader;
    GLRenderer* r = canRun(c, first) ? make(c, first) : nullptr;
    *got = first;
    if (r)
        return r;
    r = canRun(c, second) ? make(c, second) : nullptr;
    *got = r ? second : ConsoleRenderer::Automatic;
    if (r && wanted != ConsoleRenderer::Automatic)
        std::fprintf(stderr,
                     "vorlik: the %s renderer cannot run on this GL context (%s); the console "
                     "draws with the %s renderer\n",
                     nameOf(first), c.version, nameOf(second));
    if (!r)
        std::fprintf(stderr,
                     "vorlik: this GL context (%s) can run neither the fixed-function renderer "
                     "nor the shader renderer, which needs GL 3.3, GL 3.2 core with "
                     "GL_ARB_instanced_arrays, OpenGL ES 3.0 or WebGL 2; the console is not "
                     "drawn\n",
                     *c.version ? c.version : "none current");
    return r;
}

} // namespace renderers
} // namespace vorlik
