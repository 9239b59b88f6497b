// The GLFW backend: GLFW's keys as the console's, its clipboard, its content
// scale, and callbacks chained to the ones the host had. The console decides
// what a key means; this file only translates.
#include <vorlik/Console.h>
#include <vorlik/GlfwBackend.h>

#include <GLFW/glfw3.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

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
    GLFWwindowfocusfun focus = nullptr;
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

// The key's place as binds name it: GLFW's key tokens are places on a US
// keyboard, whatever the layout types there. Null for a key of no name here.
const char* keyPosition(int key) {
    static char single[2];
    if ((key >= GLFW_KEY_A && key <= GLFW_KEY_Z) || (key >= GLFW_KEY_0 && key <= GLFW_KEY_9)) {
        single[0] = static_cast<char>(key >= GLFW_KEY_A ? key - GLFW_KEY_A + 'a' : key);
        return single;
    }
    static const char* const kFunctionKeys[] = {"f1",  "f2",  "f3",  "f4",  "f5",  "f6",
                                                "f7",  "f8",  "f9",  "f10", "f11", "f12",
                                                "f13", "f14", "f15", "f16", "f17", "f18",
                                                "f19", "f20", "f21", "f22", "f23", "f24"};
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F24)
        return kFunctionKeys[key - GLFW_KEY_F1];
    static const char* const kKeypad[] = {"kp_0", "kp_1", "kp_2", "kp_3", "kp_4",
                                          "kp_5", "kp_6", "kp_7", "kp_8", "kp_9"};
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9)
        return kKeypad[key - GLFW_KEY_KP_0];
    static const struct {
        int key;
        const char* name;
    } kNames[] = {
        {GLFW_KEY_SPACE, "space"},          {GLFW_KEY_APOSTROPHE, "apostrophe"},
        {GLFW_KEY_COMMA, "comma"},          {GLFW_KEY_MINUS, "minus"},
        {GLFW_KEY_PERIOD, "period"},        {GLFW_KEY_SLASH, "slash"},
        {GLFW_KEY_SEMICOLON, "semicolon"},  {GLFW_KEY_EQUAL, "equals"},
        {GLFW_KEY_LEFT_BRACKET, "leftbracket"}, {GLFW_KEY_BACKSLASH, "backslash"},
        {GLFW_KEY_RIGHT_BRACKET, "rightbracket"}, {GLFW_KEY_GRAVE_ACCENT, "grave"},
        {GLFW_KEY_ESCAPE, "escape"},        {GLFW_KEY_ENTER, "enter"},
        {GLFW_KEY_TAB, "tab"},              {GLFW_KEY_BACKSPACE, "backspace"},
        {GLFW_KEY_INSERT, "insert"},        {GLFW_KEY_DELETE, "delete"},
        {GLFW_KEY_RIGHT, "right"},          {GLFW_KEY_LEFT, "left"},
        {GLFW_KEY_DOWN, "down"},            {GLFW_KEY_UP, "up"},
        {GLFW_KEY_PAGE_UP, "pageup"},       {GLFW_KEY_PAGE_DOWN, "pagedown"},
        {GLFW_KEY_HOME, "home"},            {GLFW_KEY_END, "end"},
        {GLFW_KEY_CAPS_LOCK, "capslock"},   {GLFW_KEY_SCROLL_LOCK, "scrolllock"},
        {GLFW_KEY_NUM_LOCK, "numlock"},     {GLFW_KEY_PRINT_SCREEN, "printscreen"},
        {GLFW_KEY_PAUSE, "pause"},          {GLFW_KEY_KP_DECIMAL, "kp_period"},
        {GLFW_KEY_KP_DIVIDE, "kp_divide"},  {GLFW_KEY_KP_MULTIPLY, "kp_multiply"},
        {GLFW_KEY_KP_SUBTRACT, "kp_minus"}, {GLFW_KEY_KP_ADD, "kp_plus"},
        {GLFW_KEY_KP_ENTER, "kp_enter"},    {GLFW_KEY_KP_EQUAL, "kp_equals"},
        {GLFW_KEY_LEFT_SHIFT, "shift"},     {GLFW_KEY_RIGHT_SHIFT, "shift"},
        {GLFW_KEY_LEFT_CONTROL, "ctrl"},    {GLFW_KEY_RIGHT_CONTROL, "ctrl"},
        {GLFW_KEY_LEFT_ALT, "alt"},         {GLFW_KEY_RIGHT_ALT, "alt"},
        {GLFW_KEY_LEFT_SUPER, "super"},     {GLFW_KEY_RIGHT_SUPER, "super"},
        {GLFW_KEY_MENU, "menu"},
    };
    for (const auto& k : kNames)
        if (k.key == key)
            return k.name;
    return nullptr;
}

#ifdef __EMSCRIPTEN__
// In the browser GLFW's key tokens follow the layout: the place is the
// KeyboardEvent.code of the key being handled, the event the browser is
// dispatching now (GLFW's handler runs inside it).
// clang-format off
EM_JS(int, vorlikKeyCode, (char* out, int size), {
    var event = typeof window !== "undefined" ? window.event : null;
    var code = event && typeof event.code === "string" ? event.code : "";
    stringToUTF8(code, out, size);
    return code.length;
});
// clang-format on

const char* browserPosition() {
    static char code[32];
    static std::string place;
    if (vorlikKeyCode(code, sizeof code) <= 0)
        return nullptr;
    const std::string c = code;
    static const struct {
        const char* code;
        const char* name;
    } kCodes[] = {
        {"Space", "space"}, {"Minus", "minus"}, {"Equal", "equals"},
        {"BracketLeft", "leftbracket"}, {"BracketRight", "rightbracket"},
        {"Backslash", "backslash"}, {"Semicolon", "semicolon"}, {"Quote", "apostrophe"},
        {"Comma", "comma"}, {"Period", "period"}, {"Slash", "slash"}, {"Backquote", "grave"},
        {"Enter", "enter"}, {"Tab", "tab"}, {"Backspace", "backspace"}, {"Escape", "escape"},
        {"ArrowUp", "up"}, {"ArrowDown", "down"}, {"ArrowLeft", "left"}, {"ArrowRight", "right"},
        {"PageUp", "pageup"}, {"PageDown", "pagedown"}, {"Home", "home"}, {"End", "end"},
        {"Insert", "insert"}, {"Delete", "delete"}, {"NumpadEnter", "kp_enter"},
        {"NumpadAdd", "kp_plus"}, {"NumpadSubtract", "kp_minus"},
        {"NumpadMultiply", "kp_multiply"}, {"NumpadDivide", "kp_divide"},
        {"NumpadDecimal", "kp_period"}, {"NumpadEqual", "kp_equals"},
        {"ShiftLeft", "shift"}, {"ShiftRight", "shift"}, {"ControlLeft", "ctrl"},
        {"ControlRight", "ctrl"}, {"AltLeft", "alt"}, {"AltRight", "alt"},
        {"MetaLeft", "super"}, {"MetaRight", "super"}, {"CapsLock", "capslock"},
        {"ContextMenu", "menu"},
    };
    for (const auto& k : kCodes)
        if (c == k.code)
            return k.name;
    auto lower = [](std::string t) {
        for (char& ch : t)
            ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        return t;
    };
    if (c.size() == 4 && c.compare(0, 3, "Key") == 0)
        place = lower(c.substr(3)); // KeyW: w
    else if (c.size() == 6 && c.compare(0, 5, "Digit") == 0)
        place = c.substr(5);
    else if (c.size() == 7 && c.compare(0, 6, "Numpad") == 0)
        place = "kp_" + c.substr(6);
    else if (c.size() <= 3 && c[0] == 'F')
        place = lower(c); // F1: f1
    else
        return nullptr;
    return place.c_str();
}
#endif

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
// Keys held when the window loses the keyboard never send their release.
void onFocus(GLFWwindow* w, int focused) {
    if (!focused && live(w))
        gConsole->focusLost();
    if (gAttached.focus)
        gAttached.focus(w, focused);
}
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
        gAttached.focus = glfwSetWindowFocusCallback(window, onFocus);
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
        glfwSetWindowFocusCallback(window, gAttached.focus);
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
#ifdef __EMSCRIPTEN__
    const char* place = browserPosition();
#else
    const char* place = keyPosition(key);
#endif
    return gConsole->keyEvent(consoleKey(key, scancode), consoleModifiers(mods, action), place);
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
