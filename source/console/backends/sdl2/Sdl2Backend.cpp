// The SDL2 backend: SDL's keys, text, mouse and wheel as the console's, its
// clipboard and the window's pixel scale. The console decides what a key
// means; this file only translates.
#include <vorlik/Console.h>
#include <vorlik/Sdl2Backend.h>

#include <SDL.h>

#include <cmath>
#include <string>

namespace vorlik {
namespace sdl2 {

namespace {

SDL_Window* gWindow = nullptr;

int consoleModifiers(const SDL_KeyboardEvent& e) {
    const Uint16 mod = e.keysym.mod;
    return (mod & KMOD_SHIFT ? KEYMOD_SHIFT : 0) | (mod & KMOD_CTRL ? KEYMOD_CTRL : 0) |
           (mod & KMOD_ALT ? KEYMOD_ALT : 0) | (e.repeat ? KEYMOD_REPEAT : 0) |
           (e.type == SDL_KEYUP ? KEYMOD_RELEASE : 0);
}

// SDL's key as the console's. The toggle is the key left of 1 by its place
// (the scancode); a key that types is the character of the layout (the key
// code), so Ctrl-W is the W the user sees.
ConsoleKey consoleKey(const SDL_Keysym& k) {
    if (k.scancode == SDL_SCANCODE_GRAVE)
        return ConsoleKey::Toggle;
    static const struct {
        SDL_Keycode from;
        ConsoleKey to;
    } kKeys[] = {
        {SDLK_ESCAPE, ConsoleKey::Escape},
        {SDLK_RETURN, ConsoleKey::Enter},
        {SDLK_KP_ENTER, ConsoleKey::Enter},
        {SDLK_TAB, ConsoleKey::Tab},
        {SDLK_BACKSPACE, ConsoleKey::Backspace},
        {SDLK_LEFT, ConsoleKey::Left},
        {SDLK_RIGHT, ConsoleKey::Right},
        {SDLK_UP, ConsoleKey::Up},
        {SDLK_DOWN, ConsoleKey::Down},
        {SDLK_HOME, ConsoleKey::Home},
        {SDLK_END, ConsoleKey::End},
        {SDLK_PAGEUP, ConsoleKey::PageUp},
        {SDLK_PAGEDOWN, ConsoleKey::PageDown},
        {SDLK_INSERT, ConsoleKey::Insert},
        {SDLK_DELETE, ConsoleKey::Delete},
    };
    for (const auto& m : kKeys)
        if (m.from == k.sym)
            return m.to;
    // Ctrl, Shift, Alt and Super alone, both sides.
    if (k.scancode >= SDL_SCANCODE_LCTRL && k.scancode <= SDL_SCANCODE_RGUI)
        return ConsoleKey::Modifier;
    if (k.sym >= 32 && k.sym <= 126) // letters come in lower case
        return ConsoleKey(k.sym);
    return ConsoleKey::Other;
}

// Drawable pixels per window pixel: above 1 on a HiDPI screen.
float pixelRatio(SDL_Window* window) {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)
        SDL_GL_GetDrawableSize(window, &dw, &dh);
    else if (SDL_Renderer* renderer = SDL_GetRenderer(window))
        SDL_GetRendererOutputSize(renderer, &dw, &dh);
    return h > 0 && dh > 0 ? static_cast<float>(dh) / h : 1.0f;
}

int consoleY(int y) {
    return static_cast<int>(std::lround(y * pixelRatio(gWindow)));
}

// The modifiers held now, for the mouse's events (a selection takes Shift).
int heldModifiers() {
    const SDL_Keymod mod = SDL_GetModState();
    return ((mod & KMOD_SHIFT) ? KEYMOD_SHIFT : 0) | ((mod & KMOD_CTRL) ? KEYMOD_CTRL : 0) |
           ((mod & KMOD_ALT) ? KEYMOD_ALT : 0);
}

// UTF-8 text, one code point at a time; a broken sequence ends it.
bool typeText(const char* text) {
    bool taken = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        unsigned int c = *p, extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        c &= extra == 0 ? 0x7F : 0x3F >> extra;
        ++p;
        for (; extra > 0; --extra, ++p) {
            if ((*p & 0xC0) != 0x80)
                return taken;
            c = (c << 6) | (*p & 0x3F);
        }
        taken = gConsole->textEvent(c) || taken;
    }
    return taken;
}

bool wheel(const SDL_MouseWheelEvent& e) {
    const double notches = e.preciseY != 0.0f ? e.preciseY : e.y;
    return gConsole->wheelEvent(e.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches);
}

// 0 for the left button, as the console counts them.
int consoleButton(Uint8 button) {
    return button == SDL_BUTTON_LEFT ? 0 : button;
}

Uint32 windowOf(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return e.key.windowID;
    case SDL_TEXTINPUT:
        return e.text.windowID;
    case SDL_MOUSEWHEEL:
        return e.wheel.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return e.button.windowID;
    case SDL_MOUSEMOTION:
        return e.motion.windowID;
    case SDL_WINDOWEVENT:
        return e.window.windowID;
    default:
        return 0;
    }
}

} // namespace

bool attach(SDL_Window* window) {
    if (!window || !gConsole || gWindow)
        return false;
    gWindow = window;
    gConsole->setClipboard({[] {
                                char* text = SDL_GetClipboardText(); // ours to free
                                std::string s = text ? text : "";
                                SDL_free(text);
                                return s;
                            },
                            [](const std::string& text) { SDL_SetClipboardText(text.c_str()); }});
    gConsole->setDisplayScale(pixelRatio(window));
    return true;
}

void detach() {
    if (gWindow && gConsole)
        gConsole->setClipboard({});
    gWindow = nullptr;
}

bool processEvent(const SDL_Event& e) {
    if (!gWindow || !gConsole)
        return false;
    const Uint32 id = windowOf(e);
    if (id != 0 && id != SDL_GetWindowID(gWindow))
        return false;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return gConsole->keyEvent(consoleKey(e.key.keysym), consoleModifiers(e.key));
    case SDL_TEXTINPUT:
        return typeText(e.text.text);
    case SDL_MOUSEWHEEL:
        return wheel(e.wheel);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return gConsole->pointerButton(consoleButton(e.button.button),
                                       e.type == SDL_MOUSEBUTTONDOWN, consoleY(e.button.x),
                                       consoleY(e.button.y), heldModifiers());
    case SDL_MOUSEMOTION:
        return gConsole->pointerMove(consoleY(e.motion.x), consoleY(e.motion.y));
    case SDL_WINDOWEVENT:
        // Moved to a screen of another scale, or resized: the same text at the same
        // physical size. The host still wants the event.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
            gConsole->setDisplayScale(pixelRatio(gWindow));
        return false;
    default:
        return false;
    }
}

} // namespace sdl2
} // namespace vorlik
