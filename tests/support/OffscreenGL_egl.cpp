// The offscreen context of the Linux tests: EGL on Mesa's surfaceless
// platform, an 800x600 pbuffer, desktop OpenGL. No display server needed.
#include "OffscreenGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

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

} // namespace test
} // namespace vorlik
