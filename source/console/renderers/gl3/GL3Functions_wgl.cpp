// The shader renderer's GL 3 entry points on Windows, from wglGetProcAddress.
#include "renderers/gl3/GL3.h"

#include <cstdint>
#include <cstring>

namespace vorlik {
namespace renderers {

GL3Functions gGL3;

namespace {
// wglGetProcAddress answers 0, 1, 2, 3 or -1 for a name it does not have.
PROC entryPoint(const char* name) {
    PROC p = wglGetProcAddress(name);
    const auto v = reinterpret_cast<std::intptr_t>(p);
    return v >= -1 && v <= 3 ? nullptr : p;
}
} // namespace

template <typename F> void load(F* to, const char* name) {
    *to = reinterpret_cast<F>(reinterpret_cast<void*>(entryPoint(name)));
}

// On a GL 3.2 context the divisor may come under its extension's name
// (GL_ARB_instanced_arrays, which the context check asks for), and sampler
// objects may be missing: the renderer uses them only where the context has them.
bool optional(const char* name) {
    return std::strstr(name, "Sampler") != nullptr;
}

bool loadGL3Functions() {
#define VORLIK_GL3_LOAD(type, name) load(&gGL3.name, "gl" #name);
    VORLIK_GL3_FUNCTIONS(VORLIK_GL3_LOAD)
#undef VORLIK_GL3_LOAD
    if (!gGL3.VertexAttribDivisor)
        load(&gGL3.VertexAttribDivisor, "glVertexAttribDivisorARB");
    bool all = true;
#define VORLIK_GL3_CHECK(type, name) all = all && (gGL3.name != nullptr || optional(#name));
    VORLIK_GL3_FUNCTIONS(VORLIK_GL3_CHECK)
#undef VORLIK_GL3_CHECK
    return all;
}

} // namespace renderers
} // namespace vorlik
