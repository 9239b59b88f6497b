// The offscreen contexts of the Linux tests: EGL on Mesa's surfaceless
// platform, each kind with its own 800x600 pbuffer. No display server needed.
#include "OffscreenGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace vorlik {
namespace test {

namespace {

// The display is opened and initialised once, on the first call. A failure is kept too: later
// calls return EGL_NO_DISPLAY without another try or message.
EGLDisplay display() {
    static EGLDisplay d = [] {
        EGLDisplay found =
            eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (found != EGL_NO_DISPLAY && !eglInitialize(found, nullptr, nullptr))
            found = EGL_NO_DISPLAY;
        if (found == EGL_NO_DISPLAY)
            std::fprintf(stderr, "offscreen GL: no surfaceless EGL display\n");
        return found;
    }();
    return d;
}

// The handles can be set while ok is false, when a later step of make() failed.
struct Made {
    bool done = false, ok = false;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

// Creates the pbuffer and then the context, storing each in *m as soon as it is tried. It neither
// makes the context current nor cleans up: after false, *m may still hold a surface that the
// caller has to destroy.
bool make(ContextKind kind, Made* m) {
    EGLDisplay d = display();
    if (d == EGL_NO_DISPLAY)
        return false;
    const bool es = kind == ContextKind::ES;
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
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
    // eglChooseConfig succeeds even when no config matches, so the count is checked as well.
    if (!eglChooseConfig(d, configAttribs, &config, 1, &count) || count < 1) {
        std::fprintf(stderr, "offscreen GL: no pbuffer config for the %s context\n", nameOf(kind));
        return false;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    m->surface = eglCreatePbufferSurface(d, config, surfaceAttribs);
    // eglCreateContext makes a context for whichever API is bound on this thread, so the binding
    // has to come before it.
    if (m->surface == EGL_NO_SURFACE || !eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
        std::fprintf(stderr, "offscreen GL: no pbuffer surface\n");
        return false;
    }
    const EGLint core[] = {EGL_CONTEXT_MAJOR_VERSION,
                           3,
                           EGL_CONTEXT_MINOR_VERSION,
                           3,
                           EGL_CONTEXT_OPENGL_PROFILE_MASK,
                           EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                           EGL_NONE};
    const EGLint gles3[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    // The compatibility kind passes no attributes and takes EGL's default version for desktop
    // OpenGL.
    const EGLint* attribs = kind == ContextKind::Core ? core
                            : kind == ContextKind::ES ? gles3
                                                      : nullptr;
    m->context = eglCreateContext(d, config, EGL_NO_CONTEXT, attribs);
    if (m->context == EGL_NO_CONTEXT) {
        std::fprintf(stderr, "offscreen GL: no %s context\n", nameOf(kind));
        return false;
    }
    return true;
}

} // namespace

bool makeOffscreenContextCurrent(ContextKind kind) {
    // Indexed by the value of ContextKind, 0 to 2; a new kind needs a larger array. These contexts
    // are kept until the process ends.
    static Made made[3];
    Made& m = made[static_cast<int>(kind)];
    if (!m.done) {
        // Marked before the attempt, so a kind that failed once returns false from then on without
        // being tried again.
        m.done = true;
        m.ok = make(kind, &m);
    }
    if (!m.ok)
        return false;
    // A call for another kind may have left the other API bound, so it is bound again even for a
    // context made earlier.
    eglBindAPI(kind == ContextKind::ES ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
    if (!eglMakeCurrent(display(), m.surface, m.surface, m.context)) {
        std::fprintf(stderr, "offscreen GL: cannot make the %s context current\n", nameOf(kind));
        return false;
    }
    return true;
}

OwnOffscreenContext::OwnOffscreenContext(ContextKind kind) {
    Made m;
    // On failure whatever was made is destroyed here and both members stay null, so ok() is false
    // and the destructor has nothing to do.
    if (!make(kind, &m) || !eglMakeCurrent(display(), m.surface, m.surface, m.context)) {
        if (m.context != EGL_NO_CONTEXT)
            eglDestroyContext(display(), m.context);
        if (m.surface != EGL_NO_SURFACE)
            eglDestroySurface(display(), m.surface);
        return;
    }
    surface = m.surface;
    context = m.context;
}

OwnOffscreenContext::~OwnOffscreenContext() {
    if (!context)
        return;
    // EGL puts off destroying a context while it is current, so it is released first. This also
    // unbinds any other context made current on this thread in the meantime.
    eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display(), static_cast<EGLContext>(context));
    eglDestroySurface(display(), static_cast<EGLSurface>(surface));
}

} // namespace test
} // namespace vorlik
