// The GL context of the Windows tests: a hidden 800x600 window of class "GLUT"
// titled "Vorlik Demo" with a WGL context. It stays hidden, yet the console's
// font finds it by class and title, as it finds a GLUT host's window.
#include "OffscreenGL.h"

#include <GL/wglext.h>

#include <cstdio>
#include <ostream>

namespace vorlik {
namespace test {

namespace {

HWND createHiddenWindow() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.style = CS_OWNDC; // the pixel format and the context stay with one DC
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "GLUT";
    if (!RegisterClassA(&windowClass))
        return nullptr;
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    RECT frame = {0, 0, kWidth, kHeight}; // the client area is what GL draws on
    AdjustWindowRect(&frame, style, FALSE);
    return CreateWindowA("GLUT", "Vorlik Demo", style, 0, 0, frame.right - frame.left,
                         frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
}

bool setPixelFormat(HDC dc) {
    PIXELFORMATDESCRIPTOR want = {};
    want.nSize = sizeof want;
    want.nVersion = 1;
    want.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    want.iPixelType = PFD_TYPE_RGBA;
    want.cColorBits = 24;
    want.cAlphaBits = 8;
    want.cDepthBits = 24;
    want.iLayerType = PFD_MAIN_PLANE;
    int format = ChoosePixelFormat(dc, &want);
    return format != 0 && SetPixelFormat(dc, format, &want);
}

// The compatibility context first: it is also what wglCreateContextAttribsARB
// is looked up with, for the GL 3.3 core context made on the same window.
bool makeCompatibility(HDC* dcOut, HGLRC* contextOut) {
    HWND window = createHiddenWindow();
    if (!window) {
        std::fprintf(stderr, "offscreen GL: no hidden window\n");
        return false;
    }
    HDC dc = GetDC(window); // the class's own DC: never released
    if (!dc || !setPixelFormat(dc)) {
        std::fprintf(stderr, "offscreen GL: no pixel format with RGBA 8888 and depth 24\n");
        return false;
    }
    HGLRC context = wglCreateContext(dc);
    if (!context || !wglMakeCurrent(dc, context)) {
        std::fprintf(stderr, "offscreen GL: no WGL context\n");
        return false;
    }
    *dcOut = dc;
    *contextOut = context;
    return true;
}

HGLRC makeCore(HDC dc) {
    auto create = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(
        reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    if (!create) {
        std::fprintf(stderr, "offscreen GL: no WGL_ARB_create_context\n");
        return nullptr;
    }
    const int attribs[] = {WGL_CONTEXT_MAJOR_VERSION_ARB,
                           3,
                           WGL_CONTEXT_MINOR_VERSION_ARB,
                           3,
                           WGL_CONTEXT_PROFILE_MASK_ARB,
                           WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
                           0};
    HGLRC core = create(dc, nullptr, attribs);
    if (!core)
        std::fprintf(stderr, "offscreen GL: no GL 3.3 core context\n");
    return core;
}

} // namespace

bool makeOffscreenContextCurrent(ContextKind kind) {
    if (kind == ContextKind::ES)
        return false; // the Windows suite has no OpenGL ES context
    static bool done = false, ok = false;
    static HDC dc = nullptr;
    static HGLRC compatibility = nullptr, core = nullptr;
    static bool coreTried = false;
    if (!done) {
        done = true;
        ok = makeCompatibility(&dc, &compatibility);
    }
    if (!ok)
        return false;
    if (kind == ContextKind::Core && !coreTried) {
        coreTried = true;
        wglMakeCurrent(dc, compatibility);
        core = makeCore(dc);
    }
    HGLRC context = kind == ContextKind::Core ? core : compatibility;
    return context && wglMakeCurrent(dc, context);
}

OwnOffscreenContext::OwnOffscreenContext(ContextKind) {} // the Windows suite has one per kind

OwnOffscreenContext::~OwnOffscreenContext() {}

} // namespace test
} // namespace vorlik
