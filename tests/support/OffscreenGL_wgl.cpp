// The GL context of the Windows tests: a hidden 800x600 window of class "GLUT"
// titled "Vorlik Demo" with a WGL context. It stays hidden, yet the console's
// font finds it by class and title, as it finds a GLUT host's window.
#include "OffscreenGL.h"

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

} // namespace

bool makeOffscreenContextCurrent() {
    static bool done = false, ok = false;
    if (done)
        return ok;
    done = true;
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
    ok = true;
    return ok;
}

// From here on the same as the EGL fixture: nothing below knows the platform.

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Pixels::Pixels() : rgba(static_cast<std::size_t>(kWidth) * kHeight * 4) {
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

Rgb Pixels::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        return {-1, -1, -1};
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
    return {p[0], p[1], p[2]};
}

bool Pixels::bounds(Rgb background, int x0, int y0, int x1, int y1, int* minX, int* minY, int* maxX,
                    int* maxY) const {
    bool any = false;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (at(x, y) == background)
                continue;
            if (!any) {
                *minX = *maxX = x;
                *minY = *maxY = y;
                any = true;
            }
            *minX = std::min(*minX, x);
            *maxX = std::max(*maxX, x);
            *minY = std::min(*minY, y);
            *maxY = std::max(*maxY, y);
        }
    return any;
}

void GLTest::SetUp() {
    TempDirTest::SetUp();
    ASSERT_TRUE(makeOffscreenContextCurrent()) << "no offscreen GL context";
    while (glGetError() != GL_NO_ERROR) {
    }
    glViewport(0, 0, kWidth, kHeight);
    glScissor(0, 0, kWidth, kHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ONE, GL_ZERO);
    glListBase(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLTest::TearDown() {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    TempDirTest::TearDown();
}

void GLTest::ortho() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, kWidth, 0.0, kHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

} // namespace test
} // namespace vorlik
