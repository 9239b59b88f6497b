// Which GL context is current, asked of the platform: one call, cheap enough
// for every frame. One file per platform: CurrentContext_posix.cpp (GLX and EGL, looked
// up in the process, so the library links neither), CurrentContext_wgl.cpp,
// CurrentContext_webgl.cpp. Internal to the library.
#pragma once

namespace vorlik {
namespace renderers {

// The platform's ways of naming the current context: GLX (First) and EGL
// (Second) on Linux, WGL or emscripten's WebGL handle (First) elsewhere.
enum class ContextApi { First, Second };
// The current context's handle through that way; null when none is current
// through it, or where the platform has no such way.
const void* currentContext(ContextApi api);
// Looks up the ways not found yet (a host may load its GL after the console's
// first question); with the context current, when the console builds for it.
void findContextApis();

// A handle may be handed out again once its context is gone, so the watch
// also leaves a mark in the context it built for: a fence sync object, which
// is a pointer no other context knows. Null where the context has none (or
// where handles are never reused).
void* markContext(bool contextHasSyncs); // with the context current
bool knowsMark(void* mark);              // the current context holds the mark
void dropMark(void* mark);               // with the mark's context current

} // namespace renderers
} // namespace vorlik
