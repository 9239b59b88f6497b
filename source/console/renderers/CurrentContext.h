// Which GL context is current, asked of the platform: cheap enough for every
// frame. One file per platform: CurrentContext_posix.cpp (GLX and EGL, looked
// up in the process, so the library links neither), CurrentContext_wgl.cpp,
// CurrentContext_webgl.cpp. Internal to the library.
#pragma once

namespace vorlik {
namespace renderers {

// The platform's handles of the current context; all null when none is
// current, or where the platform has no way to say.
struct ContextHandle {
    const void* first = nullptr;  // GLX, WGL, or emscripten's WebGL handle
    const void* second = nullptr; // EGL
    bool none() const { return !first && !second; }
    bool operator==(const ContextHandle& o) const { return first == o.first && second == o.second; }
    bool operator!=(const ContextHandle& o) const { return !(*this == o); }
};
ContextHandle currentContext();

// A handle may be handed out again once its context is gone, so the watch
// also leaves a mark in the context it built for: a fence sync object, which
// is a pointer no other context knows. Null where the context has none (or
// where handles are never reused).
void* markContext(bool contextHasSyncs); // with the context current
bool knowsMark(void* mark);              // the current context holds the mark
void dropMark(void* mark);               // with the mark's context current

} // namespace renderers
} // namespace vorlik
