// The current context on Linux and the other Unix systems: GLX's or EGL's,
// whichever the host made. Both are looked up among what the process has
// loaded, so the library links neither and never loads one a host does not use.
#include "renderers/CurrentContext.h"

#include "renderers/gl3/GL3.h" // the sync objects' prototypes

#include <atomic>
#include <dlfcn.h>
#include <initializer_list>

namespace vorlik {
namespace renderers {

namespace {

using CurrentFunction = void* (*)();

// The function from the process's global symbols, or from the library when a
// toolkit loaded it privately (RTLD_NOLOAD: never loaded here). The library's
// handle is kept, so the function stays while the console may call it.
CurrentFunction lookUp(std::initializer_list<const char*> libraries, const char* name) {
    void* f = dlsym(RTLD_DEFAULT, name);
    for (const char* library : libraries) {
        if (f)
            break;
        if (void* lib = dlopen(library, RTLD_NOW | RTLD_NOLOAD))
            f = dlsym(lib, name);
    }
    return reinterpret_cast<CurrentFunction>(f);
}

// Atomic: consoles on threads of their own may look up at the same time.
std::atomic<CurrentFunction> gGlx{nullptr}, gEgl{nullptr};

} // namespace

void findContextApis() {
    if (!gGlx.load(std::memory_order_relaxed))
        gGlx.store(lookUp({"libGLX.so.0", "libGL.so.1"}, "glXGetCurrentContext"),
                   std::memory_order_relaxed);
    if (!gEgl.load(std::memory_order_relaxed))
        gEgl.store(lookUp({"libEGL.so.1"}, "eglGetCurrentContext"), std::memory_order_relaxed);
}

const void* currentContext(ContextApi api) {
    const CurrentFunction f =
        (api == ContextApi::First ? gGlx : gEgl).load(std::memory_order_relaxed);
    return f ? f() : nullptr;
}

void* markContext(bool contextHasSyncs) {
    return contextHasSyncs ? static_cast<void*>(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0))
                           : nullptr;
}

bool knowsMark(void* mark) {
    return glIsSync(static_cast<GLsync>(mark)) == GL_TRUE;
}

void dropMark(void* mark) {
    glDeleteSync(static_cast<GLsync>(mark));
}

} // namespace renderers
} // namespace vorlik
