// vorlik-sdlrenderer-demo: how an SDL2 program that draws with SDL_Renderer,
// and knows no OpenGL, embeds the console, step by step. The same host as the
// SDL2 demo (source/demo-sdl2/), which draws with OpenGL ES: compare them line by line.
//
// The console draws into pixels of the host's (vorlik::SoftwareRenderer, as a
// layer), and the host blends them over its scene as a texture. The host keeps
// no pointer of its own to the console: it creates it with new and reaches it
// through gConsole from then on, also to delete it.
#include <vorlik/CVar.h>
#include <vorlik/Console.h>
#include <vorlik/Renderer.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace vorlik;

namespace {

const float kDemoVersion = 0.5f;
const int kFontSize = 12; // at one output pixel per window pixel

// The mouse as the last button event left it; drags scroll relative to it.
// Positions are output pixels, the console's own, 0 at the top.
int gMouseButton = SDL_BUTTON_LEFT;
int gMouseState = SDL_RELEASED; // the pointer moves over the window unpressed
int gMouseY = 0;                // y at that event
int gLastMotionY = -1;          // y of the previous motion event since then; -1: none yet
int gFontSize = 0;              // the size the console was last given

// A key the host acted on (the toggle, a paste, an editing key) must not also
// be typed: its text event, when the layout gives one, comes right after it.
bool gKeyTaken = false;

// ---- the console's layer --------------------------------------------------

// The console draws into gPixels, the renderer's output size, top row first as
// textures have it; every frame they go into gLayer and over the scene.
SoftwareRenderer gSoftwareRenderer;
std::vector<std::uint8_t> gPixels;
SDL_Texture* gLayer = nullptr;
int gLayerWidth = 0, gLayerHeight = 0;

// A new size means new pixels and a new texture, and the renderer told of both
// before the next frame (it keeps a pointer into gPixels). An empty window
// (minimised) gets neither: the console then draws nothing.
void resizeLayer(SDL_Renderer* renderer, int w, int h) {
    if (w == gLayerWidth && h == gLayerHeight)
        return;
    if (gLayer)
        SDL_DestroyTexture(gLayer);
    gLayer = nullptr;
    gLayerWidth = std::max(0, w);
    gLayerHeight = std::max(0, h);
    gPixels.assign(static_cast<std::size_t>(gLayerWidth) * gLayerHeight * 4, 0);
    if (gLayerWidth > 0 && gLayerHeight > 0) {
        // RGBA32 is the bytes R, G, B, A in memory on every machine, as the
        // renderer writes them; BLEND is the straight alpha a layer needs.
        gLayer = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                   gLayerWidth, gLayerHeight);
        if (gLayer)
            SDL_SetTextureBlendMode(gLayer, SDL_BLENDMODE_BLEND);
        else
            std::fprintf(stderr, "vorlik-sdlrenderer-demo: %s\n", SDL_GetError());
    }
    gSoftwareRenderer.setTarget(gLayer ? gPixels.data() : nullptr, gLayerWidth, gLayerHeight,
                                gLayerWidth * 4, true, SoftwareRenderer::Mode::Layer);
}

// Output pixels per window pixel: above 1 on a HiDPI screen.
float pixelRatio(SDL_Window* window, SDL_Renderer* renderer) {
    int w, h, ow, oh;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    return h > 0 ? static_cast<float>(oh) / h : 1.0f;
}

// The layer is the output's size, which on a HiDPI screen is larger than the
// window's: that is what keeps the console's text sharp.
void reshape(SDL_Window* window, SDL_Renderer* renderer) {
    int w, h;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    resizeLayer(renderer, w, h);
    // Moved to a screen of another scale: the same text at the same physical size.
    const int fontSize = static_cast<int>(std::lround(kFontSize * pixelRatio(window, renderer)));
    if (gConsole && fontSize != gFontSize)
        gConsole->setFontSize(fontSize);
    gFontSize = fontSize;
}

// ---- the scene: the GLUT demo's triangle, flat ----------------------------

// The triangle where the GLUT demo's perspective (80 degrees of view, 2 units
// into the screen) puts it: one unit is a quarter of the height over tan 40.
void drawTriangle(SDL_Renderer* renderer, int w, int h, float size) {
    const float unit = h / (4.0f * std::tan(40.0f * 3.14159265f / 180.0f)) * size;
    const float cx = w / 2.0f, cy = h / 2.0f;
    // The size scales green and blue too, as in the GLUT demo, up to full.
    const Uint8 c = static_cast<Uint8>(std::lround(std::clamp(size, 0.0f, 1.0f) * 255.0f));
    const SDL_Vertex corners[3] = {
        {{cx, cy - unit}, {255, 0, 0, 255}, {0, 0}},      // top: red
        {{cx - unit, cy + unit}, {0, c, 0, 255}, {0, 0}}, // bottom left: green
        {{cx + unit, cy + unit}, {0, 0, c, 255}, {0, 0}}, // bottom right: blue
    };
    SDL_RenderGeometry(renderer, nullptr, corners, 3, nullptr, 0);
}

void display(SDL_Renderer* renderer) {
    // Declaring a variable every frame is cheap and always sees its current
    // value: the registry keeps it, the handle is only a view.
    CVar size("triangle.size", 1.0f);

    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    drawTriangle(renderer, gLayerWidth, gLayerHeight, size.getFloat());

    // Step 4: let the console draw its layer after the scene, then blend the
    // layer over it. While closed the layer is transparent: the scene shows.
    gConsole->render();
    if (gLayer) {
        SDL_UpdateTexture(gLayer, nullptr, gPixels.data(), gLayerWidth * 4);
        SDL_RenderCopy(renderer, gLayer, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer);
}

// ---- input ----------------------------------------------------------------

int consoleModifiers(Uint16 mod) {
    return (mod & KMOD_SHIFT ? KEYMOD_SHIFT : 0) | (mod & KMOD_CTRL ? KEYMOD_CTRL : 0) |
           (mod & KMOD_ALT ? KEYMOD_ALT : 0);
}

// The console's name for a key that is not a typed character, or 0.
ConsoleKey editingKey(SDL_Keycode sym, Uint16 mod) {
    static const struct {
        SDL_Keycode from;
        ConsoleKey to;
    } kKeys[] = {
        {SDLK_LEFT, ConsoleKey::Left},     {SDLK_RIGHT, ConsoleKey::Right},
        {SDLK_HOME, ConsoleKey::Home},     {SDLK_END, ConsoleKey::End},
        {SDLK_PAGEUP, ConsoleKey::PageUp}, {SDLK_PAGEDOWN, ConsoleKey::PageDown},
        {SDLK_INSERT, ConsoleKey::Insert}, {SDLK_DELETE, ConsoleKey::Delete},
    };
    for (const auto& k : kKeys)
        if (k.from == sym)
            return k.to;
    // Ctrl-W, Alt-B: a key code is the letter the layout puts on the key.
    if ((mod & (KMOD_CTRL | KMOD_ALT)) && sym >= SDLK_a && sym <= SDLK_z)
        return ConsoleKey(sym);
    return ConsoleKey(0);
}

// Step 3: forward keys only while the console is open; the history answers
// whether the console is shown or not. False once Escape asks to end.
bool keyDown(const SDL_KeyboardEvent& e) {
    const int modifiers = consoleModifiers(e.keysym.mod);
    const ConsoleKey editing = editingKey(e.keysym.sym, e.keysym.mod);
    if (e.keysym.sym == SDLK_ESCAPE) {
        return false; // the clean-up below deletes the console
    } else if (e.keysym.scancode == SDL_SCANCODE_GRAVE) {
        // The key left of 1, whatever the layout prints on it. It is not typed.
        if (!e.repeat)
            gConsole->toggle();
        gKeyTaken = true;
    } else if (e.keysym.sym == SDLK_UP) {
        gConsole->historyBack();
    } else if (e.keysym.sym == SDLK_DOWN) {
        gConsole->historyForward();
    } else if (!gConsole->open) {
        return true;
    } else if ((editing == ConsoleKey('v') && modifiers == KEYMOD_CTRL) ||
               (editing == ConsoleKey::Insert && modifiers == KEYMOD_SHIFT)) {
        char* text = SDL_GetClipboardText(); // "" when there is none; ours to free
        gConsole->paste(text ? text : "");
        SDL_free(text);
        gKeyTaken = true;
    } else if (editing != ConsoleKey(0)) {
        gConsole->processKey(editing, modifiers);
        gKeyTaken = true;
    } else if (e.keysym.sym == SDLK_RETURN || e.keysym.sym == SDLK_KP_ENTER ||
               e.keysym.sym == SDLK_TAB || e.keysym.sym == SDLK_BACKSPACE) {
        // With Ctrl or Alt these are editing keys (Ctrl-Backspace); else what they type.
        const char c = e.keysym.sym == SDLK_TAB         ? '\t'
                       : e.keysym.sym == SDLK_BACKSPACE ? '\b'
                                                        : '\r';
        if (modifiers & (KEYMOD_CTRL | KEYMOD_ALT))
            gConsole->processKey(ConsoleKey(c), modifiers);
        else
            gConsole->processKey(c);
    }
    return true;
}

// Typed text comes as UTF-8. The console's characters are 8-bit: Latin-1's
// two-byte sequences become their character, longer ones have no place on its line.
void textInput(const char* text) {
    const bool taken = gKeyTaken;
    gKeyTaken = false;
    if (taken || !gConsole->open)
        return;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80)
            gConsole->processKey(static_cast<char>(*p));
        else if ((*p == 0xC2 || *p == 0xC3) && (p[1] & 0xC0) == 0x80) {
            gConsole->processKey(static_cast<char>(((p[0] & 0x03) << 6) | (p[1] & 0x3F)));
            ++p;
        }
    }
}

void wheel(const SDL_MouseWheelEvent& e) {
    const int notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
    for (int i = 0; i < notches; ++i)
        gConsole->processKey(ConsoleKey::WheelUp, 0);
    for (int i = 0; i > notches; --i)
        gConsole->processKey(ConsoleKey::WheelDown, 0);
}

void mouse(float ratio, const SDL_MouseButtonEvent& e) {
    gMouseButton = e.button;
    gMouseState = e.state;
    gMouseY = static_cast<int>(std::lround(e.y * ratio));
    gLastMotionY = -1;
}

void motion(float ratio, const SDL_MouseMotionEvent& e) {
    const int y = static_cast<int>(std::lround(e.y * ratio));
    int prev = gLastMotionY == -1 ? gMouseY : gLastMotionY;
    gLastMotionY = y;
    int d = y - prev;
    if (gMouseButton != SDL_BUTTON_LEFT || gMouseState != SDL_PRESSED)
        return;
    // Dragging down shows older text; steps of one pixel are jitter.
    if (d > 1)
        gConsole->scrollUp(d);
    else if (d < -1)
        gConsole->scrollDown(-d);
}

// One event to the host or the console; false once the program should end.
bool handle(SDL_Window* window, SDL_Renderer* renderer, const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        gKeyTaken = false;
        if (e.type == SDL_KEYDOWN)
            return keyDown(e.key);
    } else if (e.type == SDL_TEXTINPUT) {
        textInput(e.text.text);
    } else if (e.type == SDL_MOUSEWHEEL) {
        wheel(e.wheel);
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        mouse(pixelRatio(window, renderer), e.button);
    } else if (e.type == SDL_MOUSEMOTION) {
        motion(pixelRatio(window, renderer), e.motion);
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        reshape(window, renderer);
    } else if (e.type == SDL_QUIT) {
        return false;
    }
    return true;
}

} // namespace

int main(int, char**) {
    // Step 1: the window and its renderer come first; the console's layer
    // takes the renderer's output size. The software renderer needs no GPU
    // and no OpenGL; without the hint SDL would show its pixels on X11
    // through an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "vorlik-sdlrenderer-demo: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Vorlik SDL_Renderer Demo", 300, 50, 800, 600,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // SDL paces a software renderer's frames to the display's refresh itself.
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC)
               : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "vorlik-sdlrenderer-demo: no SDL_Renderer window: %s\n",
                     SDL_GetError());
        SDL_Quit();
        return 1;
    }
    reshape(window, renderer);
    SDL_StartTextInput();

    // Step 2: create the console, drawn by the software renderer into the
    // layer (which must have its size by now: the console reads it), and turn
    // on what it does beyond its first form. It sets gConsole, loads
    // "cvar.ini" and registers its built-in functions; it starts open, sliding in.
    new Console(nullptr, nullptr, gFontSize, 0.75f, &gSoftwareRenderer);
    gConsole->enableExtendedMode();

    gConsole->printBoth("Vorlik SDL_Renderer Example App version %f\n",
                        static_cast<double>(kDemoVersion));
    gConsole->printBoth("Written by the vorlik developers\n");
    gConsole->printBoth("New releases: see the vorlik project's home page\n\n");
    gConsole->printBoth("PRESS ESCAPE TO EXIT \n(console variables are not saved if this is not "
                        "done)...\n");

    // Type "help" as a user would: it runs, and becomes the newest history entry.
    for (char c : {'h', 'e', 'l', 'p', '\r'})
        gConsole->processKey(c);

    gConsole->print("%s", "");
    gConsole->print("Tip: try adjusting the transparency of the console by setting "
                    "'console.blend'");
    gConsole->print("(exit the app and reload and your transparency value will be restored!!)");

    // Continuous frames drive the slide-in and the blink. After Escape nothing
    // more reaches the console: it saves what the user saw.
    for (bool running = true; running;) {
        for (SDL_Event e; running && SDL_PollEvent(&e);)
            running = handle(window, renderer, e);
        display(renderer);
    }

    // Step 5: clean up in reverse. Deleting the console is what writes
    // "cvar.ini"; the renderer it draws with must outlive it, and does (a
    // global). Closing the window saves as Escape does.
    delete gConsole;
    if (gLayer)
        SDL_DestroyTexture(gLayer);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
