// The SDL2 backend: SDL's keys, text, mouse and wheel as the console's, its
// clipboard and the window's pixel scale. The console decides what a key
// means; this file only translates.
#include <vorlik/Console.h>
#include <vorlik/Sdl2Backend.h>

#include <SDL.h>

#include <algorithm>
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
        {SDLK_F3, ConsoleKey::F3},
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

// The key's place as binds name it: SDL's scancodes are places on a US
// keyboard, whatever the layout types there. Null for a key of no name here.
const char* keyPosition(SDL_Scancode code) {
    static char single[2];
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        single[0] = static_cast<char>('a' + (code - SDL_SCANCODE_A));
        return single;
    }
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) {
        single[0] = code == SDL_SCANCODE_0 ? '0' : static_cast<char>('1' + (code - SDL_SCANCODE_1));
        return single;
    }
    static const char* const kFunctionKeys[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                                "f7", "f8", "f9", "f10", "f11", "f12"};
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return kFunctionKeys[code - SDL_SCANCODE_F1];
    static const char* const kKeypad[] = {"kp_1", "kp_2", "kp_3", "kp_4", "kp_5",
                                          "kp_6", "kp_7", "kp_8", "kp_9", "kp_0"};
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_0)
        return kKeypad[code - SDL_SCANCODE_KP_1];
    static const struct {
        SDL_Scancode code;
        const char* name;
    } kNames[] = {
        {SDL_SCANCODE_RETURN, "enter"},           {SDL_SCANCODE_ESCAPE, "escape"},
        {SDL_SCANCODE_BACKSPACE, "backspace"},    {SDL_SCANCODE_TAB, "tab"},
        {SDL_SCANCODE_SPACE, "space"},            {SDL_SCANCODE_MINUS, "minus"},
        {SDL_SCANCODE_EQUALS, "equals"},          {SDL_SCANCODE_LEFTBRACKET, "leftbracket"},
        {SDL_SCANCODE_RIGHTBRACKET, "rightbracket"}, {SDL_SCANCODE_BACKSLASH, "backslash"},
        {SDL_SCANCODE_SEMICOLON, "semicolon"},    {SDL_SCANCODE_APOSTROPHE, "apostrophe"},
        {SDL_SCANCODE_GRAVE, "grave"},            {SDL_SCANCODE_COMMA, "comma"},
        {SDL_SCANCODE_PERIOD, "period"},          {SDL_SCANCODE_SLASH, "slash"},
        {SDL_SCANCODE_CAPSLOCK, "capslock"},      {SDL_SCANCODE_PRINTSCREEN, "printscreen"},
        {SDL_SCANCODE_SCROLLLOCK, "scrolllock"},  {SDL_SCANCODE_PAUSE, "pause"},
        {SDL_SCANCODE_INSERT, "insert"},          {SDL_SCANCODE_HOME, "home"},
        {SDL_SCANCODE_PAGEUP, "pageup"},          {SDL_SCANCODE_DELETE, "delete"},
        {SDL_SCANCODE_END, "end"},                {SDL_SCANCODE_PAGEDOWN, "pagedown"},
        {SDL_SCANCODE_RIGHT, "right"},            {SDL_SCANCODE_LEFT, "left"},
        {SDL_SCANCODE_DOWN, "down"},              {SDL_SCANCODE_UP, "up"},
        {SDL_SCANCODE_NUMLOCKCLEAR, "numlock"},   {SDL_SCANCODE_KP_DIVIDE, "kp_divide"},
        {SDL_SCANCODE_KP_MULTIPLY, "kp_multiply"}, {SDL_SCANCODE_KP_MINUS, "kp_minus"},
        {SDL_SCANCODE_KP_PLUS, "kp_plus"},        {SDL_SCANCODE_KP_ENTER, "kp_enter"},
        {SDL_SCANCODE_KP_PERIOD, "kp_period"},    {SDL_SCANCODE_KP_EQUALS, "kp_equals"},
        {SDL_SCANCODE_LSHIFT, "shift"},           {SDL_SCANCODE_RSHIFT, "shift"},
        {SDL_SCANCODE_LCTRL, "ctrl"},             {SDL_SCANCODE_RCTRL, "ctrl"},
        {SDL_SCANCODE_LALT, "alt"},               {SDL_SCANCODE_RALT, "alt"},
        {SDL_SCANCODE_LGUI, "super"},             {SDL_SCANCODE_RGUI, "super"},
        {SDL_SCANCODE_APPLICATION, "menu"},
    };
    for (const auto& k : kNames)
        if (k.code == code)
            return k.name;
    return nullptr;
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
// The console's buttons as GLFW numbers them: left, right, middle, then the
// side buttons ("mouse1" to "mouse5" of binds).
int consoleButton(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return button; // X1 is 4 and X2 is 5: mouse4 and mouse5 are 3 and 4
    }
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
        return gConsole->keyEvent(consoleKey(e.key.keysym), consoleModifiers(e.key),
                                  keyPosition(e.key.keysym.scancode));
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
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) // held keys send no release
            gConsole->focusLost();
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
            gConsole->setDisplayScale(pixelRatio(gWindow));
        return false;
    default:
        return false;
    }
}

//-----------------------------------------------------------------------------
// The layer on an SDL_Renderer
//-----------------------------------------------------------------------------

namespace {

// The rows from the top a frame draws in: its band's clip box and its text's,
// which the frame gives with y from the bottom. [0, 0) when it draws nothing.
void drawnRows(const ConsoleFrame& f, int height, int* top, int* bottom) {
    *top = *bottom = 0;
    if (!f.drawn)
        return;
    const int y0 = std::min(f.bandBox[1], f.textBox[1]);
    const int y1 = std::max(f.bandBox[1] + f.bandBox[3], f.textBox[1] + f.textBox[3]);
    *top = std::max(0, height - y1);
    *bottom = std::min(height, height - y0);
    if (*bottom <= *top)
        *top = *bottom = 0;
}

} // namespace

RendererLayer::RendererLayer(SDL_Renderer* r) : renderer(r) {}

RendererLayer::~RendererLayer() {
    if (texture)
        SDL_DestroyTexture(texture);
}

void RendererLayer::viewport(int viewport[4]) {
    int w = 0, h = 0;
    if (renderer)
        SDL_GetRendererOutputSize(renderer, &w, &h);
    resize(w, h);
    software.viewport(viewport);
}

// A new size means new pixels and a new texture. An empty output (a window
// minimised) gets neither: the console then draws nothing.
void RendererLayer::resize(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    if (w == width && h == height)
        return;
    if (texture)
        SDL_DestroyTexture(texture);
    texture = nullptr;
    width = w;
    height = h;
    shownTop = shownBottom = 0;
    pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    if (w > 0 && h > 0) {
        // RGBA32 is the bytes R, G, B, A in memory on every machine, as the
        // software renderer writes them; BLEND is the straight alpha a layer needs.
        texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (texture) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4); // transparent
        }
    }
    software.setTarget(texture ? pixels.data() : nullptr, width, height, width * 4, true,
                       SoftwareRenderer::Mode::Layer);
}

void RendererLayer::draw(const ConsoleFrame& frame) {
    if (!texture)
        return;
    software.draw(frame);
    int top = 0, bottom = 0;
    drawnRows(frame, height, &top, &bottom);
    // What the last frame drew and this one does not is transparent again:
    // those rows go up too.
    if (shownBottom > shownTop)
        upload(top < bottom ? std::min(top, shownTop) : shownTop,
               top < bottom ? std::max(bottom, shownBottom) : shownBottom);
    else if (bottom > top)
        upload(top, bottom);
    shownTop = top;
    shownBottom = bottom;
    if (bottom > top)
        blend(top, bottom);
}

void RendererLayer::upload(int top, int bottom) {
    const SDL_Rect rows = {0, top, width, bottom - top};
    SDL_UpdateTexture(texture, &rows, pixels.data() + static_cast<std::size_t>(top) * width * 4,
                      width * 4);
}

// The rows over the same rows of the viewport, in the renderer's own
// coordinates (a logical size or a scale of the host's included).
void RendererLayer::blend(int top, int bottom) {
    SDL_Rect view;
    SDL_RenderGetViewport(renderer, &view);
    const float perRow = static_cast<float>(view.h) / height;
    const SDL_Rect from = {0, top, width, bottom - top};
    const SDL_FRect to = {0.0f, top * perRow, static_cast<float>(view.w), (bottom - top) * perRow};
    SDL_RenderCopyF(renderer, texture, &from, &to);
}

} // namespace sdl2
} // namespace vorlik
