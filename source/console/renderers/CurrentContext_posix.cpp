// The current context on Linux and the other Unix systems: GLX's or EGL's,
// whichever the host made. Both are looked up among what the process has
// loaded, so the library links neither and never loads one a host does not use.
#include "renderers/CurrentContext.h"

#include "renderers/gl3/GL3.h" // the sync objects' prototypes

#include <dlfcn.h>

namespace vorlik {
namespace renderers {

namespace {

using CurrentFunction = void* (*)();

// The function from the process's global symbols, or from the library when a
// toolkit loaded it privately (RTLD_NOLOAD: never loaded here). The library's
// handle is kept, so the function stays while the console may call it.
CurrentFunction lookUp(const char* library, const char* name) {
    void* f = dlsym(RTLD_DEFAULT, name);
    if (!f) {
        if (void* lib = dlopen(library, RTLD_NOW | RTLD_NOLOAD))
            f = dlsym(lib, name);
    }
    return reinterpret_cast<CurrentFunction>(f);
}

struct Lookups {
    CurrentFunction glx = nullptr, egl = nullptr;
};

// Looked up again while neither is found: a host may load its GL after the
// first question.
const Lookups& lookups() {
    static Lookups found;
    if (!found.glx)
        found.glx = lookUp("libGLX.so.0", "glXGetCurrentContext");
    if (!found.egl)
        found.egl = lookUp("libEGL.so.1", "eglGetCurrentContext");
    return found;
}

} // namespace

ContextHandle currentContext() {
    const Lookups& l = lookups();
    ContextHandle h;
    h.first = l.glx ? l.glx() : nullptr;
    h.second = l.egl ? l.egl() : nullptr;
    return h;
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
