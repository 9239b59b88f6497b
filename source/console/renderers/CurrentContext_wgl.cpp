// The current context on Windows: WGL's handle, and the sync objects from
// wglGetProcAddress (opengl32 exports GL 1.1 alone).
#include "renderers/CurrentContext.h"

#include "platform/GL.h"
#include <GL/glext.h>

#include <cstdint>

namespace vorlik {
namespace renderers {

namespace {

// wglGetProcAddress answers 0, 1, 2, 3 or -1 for a name it does not have.
void* entryPoint(const char* name) {
    PROC p = wglGetProcAddress(name);
    const auto v = reinterpret_cast<std::intptr_t>(p);
    return v >= -1 && v <= 3 ? nullptr : reinterpret_cast<void*>(p);
}

// Looked up with a context current that has them; the same for every context
// of the one driver.
PFNGLISSYNCPROC gIsSync = nullptr;
PFNGLDELETESYNCPROC gDeleteSync = nullptr;

} // namespace

void findContextApis() {}

const void* currentContext(ContextApi api) {
    return api == ContextApi::First ? wglGetCurrentContext() : nullptr;
}

void* markContext(bool contextHasSyncs) {
    if (!contextHasSyncs)
        return nullptr;
    auto fence = reinterpret_cast<PFNGLFENCESYNCPROC>(entryPoint("glFenceSync"));
    gIsSync = reinterpret_cast<PFNGLISSYNCPROC>(entryPoint("glIsSync"));
    gDeleteSync = reinterpret_cast<PFNGLDELETESYNCPROC>(entryPoint("glDeleteSync"));
    if (!fence || !gIsSync || !gDeleteSync)
        return nullptr;
    return fence(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

bool knowsMark(void* mark) {
    return gIsSync && gIsSync(static_cast<GLsync>(mark)) == GL_TRUE;
}

void dropMark(void* mark) {
    if (gDeleteSync)
        gDeleteSync(static_cast<GLsync>(mark));
}

} // namespace renderers
} // namespace vorlik
