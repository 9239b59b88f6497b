// The shader renderer's GL 3 entry points on Windows, from wglGetProcAddress.
#include "renderers/gl3/GL3.h"

#include <cstdint>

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

bool loadGL3Functions() {
    bool all = true;
#define VORLIK_GL3_LOAD(type, name)                                                                \
    gGL3.name = reinterpret_cast<type>(reinterpret_cast<void*>(entryPoint("gl" #name)));           \
    all = all && gGL3.name != nullptr;
    VORLIK_GL3_FUNCTIONS(VORLIK_GL3_LOAD)
#undef VORLIK_GL3_LOAD
    return all;
}

} // namespace renderers
} // namespace vorlik
