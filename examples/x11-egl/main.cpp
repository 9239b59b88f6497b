// vorlik-x11-demo: how a program with an X window of its own and an OpenGL
// ES 3.0 context made through EGL, with no toolkit at all, embeds the
// console, step by step. The same host as the SDL2 demo (examples/sdl2-es3/):
// compare them line by line. The X11 backend (vorlik::x11) does the input,
// the clipboard and the screen's scale; the scene, the banner and the demo's
// variables are the examples' own (examples/common/).
//
// The host keeps no pointer of its own: it creates the console with new and
// reaches it through gConsole from then on, also to delete it.
#include <vorlik/Console.h>
#include <vorlik/X11Backend.h>

#include "DemoBanner.h"
#include "DemoFunctions.h"
#include "DemoScene.h"
#include "DemoSpin.h"
#include "DemoVariables.h"

#include <EGL/egl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

using namespace vorlik;

namespace {

const int kFontSize = 12;
const int kWidth = 800, kHeight = 600;

demo::ShaderScene gScene("#version 300 es");

// What EGL made for the window.
struct Gl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

int fail(const char* what) {
    std::fprintf(stderr, "vorlik-x11-demo: %s\n", what);
    return 1;
}

// An ES 3 configuration with a depth buffer, on the X display.
bool chooseConfig(Display* x, Gl* gl) {
    gl->display = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(x));
    if (gl->display == EGL_NO_DISPLAY || !eglInitialize(gl->display, nullptr, nullptr))
        return false;
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_WINDOW_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES3_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_DEPTH_SIZE,
                                 24,
                                 EGL_NONE};
    EGLint count = 0;
    return eglChooseConfig(gl->display, attributes, &gl->config, 1, &count) && count == 1;
}

// The window in the configuration's visual, so that EGL can draw into it,
// asking for the events the console and the host need.
Window createWindow(Display* x, const Gl& gl) {
    EGLint visualId = 0;
    eglGetConfigAttrib(gl.display, gl.config, EGL_NATIVE_VISUAL_ID, &visualId);
    XVisualInfo wanted = {};
    wanted.visualid = static_cast<VisualID>(visualId);
    int count = 0;
    XVisualInfo* visual = XGetVisualInfo(x, VisualIDMask, &wanted, &count);
    if (!visual)
        return 0;
    const Window root = RootWindow(x, visual->screen);
    XSetWindowAttributes set = {};
    set.colormap = XCreateColormap(x, root, visual->visual, AllocNone);
    set.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                     PointerMotionMask | StructureNotifyMask;
    const Window window =
        XCreateWindow(x, root, 300, 50, kWidth, kHeight, 0, visual->depth, InputOutput,
                      visual->visual, CWColormap | CWEventMask, &set);
    XFree(visual);
    return window;
}

bool createContext(Window window, Gl* gl) {
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint version[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    gl->context = eglCreateContext(gl->display, gl->config, EGL_NO_CONTEXT, version);
    gl->surface = eglCreateWindowSurface(gl->display, gl->config,
                                         static_cast<EGLNativeWindowType>(window), nullptr);
    return gl->context != EGL_NO_CONTEXT && gl->surface != EGL_NO_SURFACE &&
           eglMakeCurrent(gl->display, gl->surface, gl->surface, gl->context);
}

void display(const Gl& gl) {
    gScene.draw(demo::triangleSize(), demo::spinAngle());

    // Step 4: draw the console last, over the scene. It draws nothing while
    // closed, and leaves the program, vertex array and the rest as it found them.
    gConsole->render();
    eglSwapBuffers(gl.display, gl.surface);
}

// What the console left to the host; false once the program should end.
// Closing the window ends it as Escape does, so both save.
bool hostEvent(const XEvent& e, Atom closeRequest) {
    switch (e.type) {
    case KeyPress: {
        XKeyEvent key = e.xkey;
        return XLookupKeysym(&key, 0) != XK_Escape; // the clean-up below deletes the console
    }
    case ConfigureNotify:
        gScene.reshape(e.xconfigure.width, e.xconfigure.height);
        return true;
    case ClientMessage:
        return static_cast<Atom>(e.xclient.data.l[0]) != closeRequest;
    default:
        return true;
    }
}

} // namespace

int main() {
    // Step 1: the window and its GL context come first; the console needs both.
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return fail("no X display");
    Gl gl;
    if (!chooseConfig(x, &gl))
        return fail("no OpenGL ES 3.0 configuration through EGL");
    const Window window = createWindow(x, gl);
    if (!window)
        return fail("no X window in the configuration's visual");
    XStoreName(x, window, "Vorlik X11 Demo");
    Atom closeRequest = XInternAtom(x, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(x, window, &closeRequest, 1); // a close button asks instead of killing
    XMapWindow(x, window);
    if (!createContext(window, &gl))
        return fail("no OpenGL ES 3.0 context through EGL");
    eglSwapInterval(gl.display, 1);
    gScene.create();
    gScene.reshape(kWidth, kHeight);

    // Step 2: create the console, drawn with shaders as an ES context needs,
    // and turn on extended mode. It sets gConsole, loads "cvar.ini" and
    // registers its built-in functions; it starts open, sliding in.
    new Console(nullptr, nullptr, kFontSize, 0.75f, ConsoleRenderer::Shader);
    gConsole->enableExtendedMode();
    demo::registerTypedCommand(); // "spawn", checked and completed by the console
    // The game's own binds (F1, and R held to turn the triangle): the console runs
    // them while closed, before this host sees the key; "binds.cfg" keeps the user's.
    demo::bindDemoKeys();

    // Step 3: attach the backend; every event goes to it first (the loop
    // below). The key left of 1 toggles, found by its place; it is never typed.
    x11::attach(x, window);

    // The banner, the help and the tips; this renderer draws colour escapes.
    demo::StartUpText text{"X11"};
    text.colourTip = true;
    demo::showStartUpText(text);

    // Continuous frames drive the slide-in and the blink. After Escape
    // nothing more reaches the console: it saves what the user saw.
    for (bool running = true; running;) {
        while (running && XPending(x)) {
            XEvent e;
            XNextEvent(x, &e);
            running = x11::processEvent(e) || hostEvent(e, closeRequest);
        }
        display(gl);
    }

    // Step 5: clean up in reverse. Deleting the console is what writes
    // "cvar.ini"; it needs the context still current.
    x11::detach();
    delete gConsole;
    gScene.destroy();
    eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(gl.display, gl.surface);
    eglDestroyContext(gl.display, gl.context);
    eglTerminate(gl.display);
    XDestroyWindow(x, window);
    XCloseDisplay(x);
    return 0;
}
