// The GLFW backend: GLFW's keys as the console's, its clipboard, its content
// scale, and callbacks chained to the ones the host had. The console decides
// what a key means; this file only translates.
#include <vorlik/Console.h>
#include <vorlik/GlfwBackend.h>

#include <GLFW/glfw3.h>

#include <cmath>
#include <string>

// Content scales came with GLFW 3.3; the browser's GLFW (3.2) has none, and
// there the web backend passes the page's devicePixelRatio instead.
#if !defined(__EMSCRIPTEN__) && (GLFW_VERSION_MAJOR > 3 || GLFW_VERSION_MINOR >= 3)
#define VORLIK_GLFW_CONTENT_SCALE 1
#else
#define VORLIK_GLFW_CONTENT_SCALE 0
#endif

namespace vorlik {
namespace glfw {

namespace {

// The window attached, and the host's callbacks that attach() replaced.
struct Attached {
    GLFWwindow* window = nullptr;
    bool installed = false;
    GLFWkeyfun key = nullptr;
    GLFWcharfun character = nullptr;
    GLFWmousebuttonfun mouseButton = nullptr;
    GLFWcursorposfun cursorPosition = nullptr;
    GLFWscrollfun scroll = nullptr;
#if VORLIK_GLFW_CONTENT_SCALE
    GLFWwindowcontentscalefun contentScale = nullptr;
#endif
} gAttached;

// Whether events of this window reach the console now. After the window has
// been asked to close, nothing does: the console saves what the user saw.
bool live(GLFWwindow* window) {
    return window && window == gAttached.window && gConsole && !glfwWindowShouldClose(window);
}

int consoleModifiers(int mods, int action) {
    return (mods & GLFW_MOD_SHIFT ? KEYMOD_SHIFT : 0) |
           (mods & GLFW_MOD_CONTROL ? KEYMOD_CTRL : 0) | (mods & GLFW_MOD_ALT ? KEYMOD_ALT : 0) |
           (action == GLFW_REPEAT ? KEYMOD_REPEAT : 0) |
           (action == GLFW_RELEASE ? KEYMOD_RELEASE : 0);
}

// GLFW's key, named by its place on a US keyboard, as the console's. A key
// that types names the character the layout puts on it (Ctrl-W is the W of
// the layout, not of its US place); the key left of 1 is the toggle on every layout.
ConsoleKey consoleKey(int key, int scancode) {
#ifdef __EMSCRIPTEN__
    // The browser's key codes name what a key types on its layout, not its
    // place; the web backend finds the key left of 1 by its place itself.
    if (key == GLFW_KEY_GRAVE_ACCENT)
        return ConsoleKey('`');
#endif
    static const struct {
        int from;
        ConsoleKey to;
    } kKeys[] = {
        {GLFW_KEY_ESCAPE, ConsoleKey::Escape},  {GLFW_KEY_GRAVE_ACCENT, ConsoleKey::Toggle},
        {GLFW_KEY_ENTER, ConsoleKey::Enter},    {GLFW_KEY_KP_ENTER, ConsoleKey::Enter},
        {GLFW_KEY_TAB, ConsoleKey::Tab},        {GLFW_KEY_BACKSPACE, ConsoleKey::Backspace},
        {GLFW_KEY_LEFT, ConsoleKey::Left},      {GLFW_KEY_RIGHT, ConsoleKey::Right},
        {GLFW_KEY_UP, ConsoleKey::Up},          {GLFW_KEY_DOWN, ConsoleKey::Down},
        {GLFW_KEY_HOME, ConsoleKey::Home},      {GLFW_KEY_END, ConsoleKey::End},
        {GLFW_KEY_PAGE_UP, ConsoleKey::PageUp}, {GLFW_KEY_PAGE_DOWN, ConsoleKey::PageDown},
        {GLFW_KEY_INSERT, ConsoleKey::Insert},  {GLFW_KEY_DELETE, ConsoleKey::Delete},
        {GLFW_KEY_SPACE, ConsoleKey(' ')},      {GLFW_KEY_F3, ConsoleKey::F3},
    };
    for (const auto& k : kKeys)
        if (k.from == key)
            return k.to;
    if (key >= GLFW_KEY_LEFT_SHIFT && key <= GLFW_KEY_RIGHT_SUPER) // both sides of all four
        return ConsoleKey::Modifier;
#ifndef __EMSCRIPTEN__ // the browser's GLFW names no keys; its key codes follow the layout
    const char* name = glfwGetKeyName(key, scancode);
    if (name && name[0] > 32 && name[0] < 127 && !name[1]) {
        const char c = name[0];
        return ConsoleKey(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
#else
    (void)scancode;
#endif
    if (key >= GLFW_KEY_APOSTROPHE && key <= GLFW_KEY_RIGHT_BRACKET) // no name: the US one
        return ConsoleKey(key >= GLFW_KEY_A && key <= GLFW_KEY_Z ? key - GLFW_KEY_A + 'a' : key);
    return ConsoleKey::Other;
}

// Window coordinates as framebuffer pixels, the console's own.
int framebufferY(GLFWwindow* window, double y) {
    int w = 0, h = 0, fbw = 0, fbh = 0;
    glfwGetWindowSize(window, &w, &h);
    glfwGetFramebufferSize(window, &fbw, &fbh);
    return static_cast<int>(std::lround(h > 0 ? y * fbh / h : y));
}

int framebufferX(GLFWwindow* window, double x) {
    int w = 0, h = 0, fbw = 0, fbh = 0;
    glfwGetWindowSize(window, &w, &h);
    glfwGetFramebufferSize(window, &fbw, &fbh);
    return static_cast<int>(std::lround(w > 0 ? x * fbw / w : x));
}

void applyContentScale(GLFWwindow* window) {
#if VORLIK_GLFW_CONTENT_SCALE
    float sx = 1.0f, sy = 1.0f;
    glfwGetWindowContentScale(window, &sx, &sy);
    gConsole->setDisplayScale(sy);
#else
    (void)window;
#endif
}

// The chained callbacks: the console first, then the host's for what it left.
void onKey(GLFWwindow* w, int k, int scancode, int action, int mods) {
    if (!key(w, k, scancode, action, mods) && gAttached.key)
        gAttached.key(w, k, scancode, action, mods);
}
void onCharacter(GLFWwindow* w, unsigned int codepoint) {
    if (!character(w, codepoint) && gAttached.character)
        gAttached.character(w, codepoint);
}
void onMouseButton(GLFWwindow* w, int button, int action, int mods) {
    if (!mouseButton(w, button, action, mods) && gAttached.mouseButton)
        gAttached.mouseButton(w, button, action, mods);
}
void onCursorPosition(GLFWwindow* w, double x, double y) {
    cursorPosition(w, x, y);
    if (gAttached.cursorPosition) // the host follows the pointer even through a drag
        gAttached.cursorPosition(w, x, y);
}
#ifndef __EMSCRIPTEN__
void onScroll(GLFWwindow* w, double dx, double dy) {
    if (!scroll(w, dx, dy) && gAttached.scroll)
        gAttached.scroll(w, dx, dy);
}
#endif
#if VORLIK_GLFW_CONTENT_SCALE
void onContentScale(GLFWwindow* w, float sx, float sy) {
    contentScale(w, sx, sy);
    if (gAttached.contentScale)
        gAttached.contentScale(w, sx, sy);
}
#endif

} // namespace

bool attach(GLFWwindow* window, bool installCallbacks) {
    if (!window || !gConsole || gAttached.window)
        return false;
    gAttached = Attached{};
    gAttached.window = window;
    gAttached.installed = installCallbacks;
    gConsole->setClipboard(
        {[window] {
             const char* text = glfwGetClipboardString(window);
             return std::string(text ? text : "");
         },
         [window](const std::string& text) { glfwSetClipboardString(window, text.c_str()); }});
    applyContentScale(window);
    if (installCallbacks) {
        gAttached.key = glfwSetKeyCallback(window, onKey);
        gAttached.character = glfwSetCharCallback(window, onCharacter);
        gAttached.mouseButton = glfwSetMouseButtonCallback(window, onMouseButton);
        gAttached.cursorPosition = glfwSetCursorPosCallback(window, onCursorPosition);
#ifndef __EMSCRIPTEN__ // in the browser the page's own wheel handler scrolls (WebBackend)
        gAttached.scroll = glfwSetScrollCallback(window, onScroll);
#endif
#if VORLIK_GLFW_CONTENT_SCALE
        gAttached.contentScale = glfwSetWindowContentScaleCallback(window, onContentScale);
#endif
    }
    return true;
}

void detach() {
    GLFWwindow* window = gAttached.window;
    if (!window)
        return;
    if (gAttached.installed) {
        glfwSetKeyCallback(window, gAttached.key);
        glfwSetCharCallback(window, gAttached.character);
        glfwSetMouseButtonCallback(window, gAttached.mouseButton);
        glfwSetCursorPosCallback(window, gAttached.cursorPosition);
#ifndef __EMSCRIPTEN__
        glfwSetScrollCallback(window, gAttached.scroll);
#endif
#if VORLIK_GLFW_CONTENT_SCALE
        glfwSetWindowContentScaleCallback(window, gAttached.contentScale);
#endif
    }
    if (gConsole)
        gConsole->setClipboard({});
    gAttached = Attached{};
}

bool key(GLFWwindow* window, int key, int scancode, int action, int mods) {
    if (!live(window))
        return false;
    return gConsole->keyEvent(consoleKey(key, scancode), consoleModifiers(mods, action));
}

bool character(GLFWwindow* window, unsigned int codepoint) {
    return live(window) && gConsole->textEvent(codepoint);
}

bool mouseButton(GLFWwindow* window, int button, int action, int mods) {
    if (!live(window))
        return false;
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    // GLFW_MOUSE_BUTTON_LEFT is 0, as the console's left button.
    return gConsole->pointerButton(button, action == GLFW_PRESS, framebufferX(window, x),
                                   framebufferY(window, y), consoleModifiers(mods, GLFW_PRESS));
}

bool cursorPosition(GLFWwindow* window, double x, double y) {
    return live(window) &&
           gConsole->pointerMove(framebufferX(window, x), framebufferY(window, y));
}

bool scroll(GLFWwindow* window, double, double dy) {
    return live(window) && gConsole->wheelEvent(dy);
}

void contentScale(GLFWwindow* window, float, float) {
    if (window && window == gAttached.window && gConsole)
        applyContentScale(window);
}

} // namespace glfw
} // namespace vorlik
