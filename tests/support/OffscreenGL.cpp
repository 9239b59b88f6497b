#include "OffscreenGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <ostream>

namespace vorlik {
namespace test {

bool makeOffscreenContextCurrent() {
    static bool done = false, ok = false;
    if (done)
        return ok;
    done = true;
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        std::fprintf(stderr, "offscreen GL: no surfaceless EGL display\n");
        return false;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    24,
                                    EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        std::fprintf(stderr, "offscreen GL: no pbuffer config\n");
        return false;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE || !eglBindAPI(EGL_OPENGL_API)) {
        std::fprintf(stderr, "offscreen GL: no pbuffer surface\n");
        return false;
    }
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, surface, surface, context)) {
        std::fprintf(stderr, "offscreen GL: no desktop GL context\n");
        return false;
    }
    ok = true;
    return ok;
}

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
