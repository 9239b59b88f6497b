/* vorlik-c-demo: how a game written in C, drawing with SDL_Renderer and no
 * OpenGL, embeds the console through its C interface (<vorlik/vorlik.h>),
 * step by step. The scene is a few coloured boxes; the console draws into a
 * layer of the game's pixels, which the game blends over the scene. */
#include <vorlik/vorlik.h>

#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>

enum { FONT_SIZE = 12 };

/* ---- the game's variables and functions ------------------------------- */

static vorlik_var* gSpeed; /* "game.speed": how fast the boxes move */
static vorlik_var* gBoxes; /* "game.boxes": how many are drawn, 1 to 8 */
static vorlik_var* gPaused;

/* A console function: the words after its name, and the user data given at
 * registration (here the count of resets, the game's own). */
static const char* resetFunction(int argc, const char* const* argv, void* user) {
    (void)argv;
    if (argc != 0)
        return "game.reset takes no arguments";
    vorlik_var_set(gSpeed, "1");
    vorlik_var_set(gBoxes, "4");
    *(int*)user += 1;
    return NULL;
}

/* A typed command: the console converts and checks the words against the
 * signature before the call ("game.more 99" is refused with its range), so
 * the callback reads the values it was promised. */
static const char* moreCommand(const vorlik_args* args, void* user) {
    (void)user;
    char boxes[16];
    const int total = vorlik_var_get_int(gBoxes) + vorlik_args_int(args, "boxes");
    snprintf(boxes, sizeof boxes, "%d", total);
    vorlik_var_set(gBoxes, boxes);
    return NULL;
}

/* ---- the console's layer ----------------------------------------------- */

/* The console draws into gPixels at the renderer's output size, top row
 * first; every frame they go into gLayer and over the scene. */
static unsigned char* gPixels;
static SDL_Texture* gLayer;
static int gLayerWidth, gLayerHeight;

/* New pixels and a new texture for a new size. RGBA32 is the bytes R, G, B,
 * A in memory, as the console writes them; BLEND is the straight alpha a
 * layer needs. Returns 0 when the window is empty (minimised). */
static int resizeLayer(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    if (w == gLayerWidth && h == gLayerHeight)
        return gLayer != NULL;
    if (gLayer)
        SDL_DestroyTexture(gLayer);
    gLayer = NULL;
    free(gPixels);
    gPixels = NULL;
    gLayerWidth = w;
    gLayerHeight = h;
    if (w <= 0 || h <= 0)
        return 0;
    gPixels = calloc((size_t)w * (size_t)h, 4);
    gLayer = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!gPixels || !gLayer)
        return 0;
    SDL_SetTextureBlendMode(gLayer, SDL_BLENDMODE_BLEND);
    return 1;
}

/* ---- input: SDL's events as the console's ------------------------------ */

/* The key left of 1 by its place, whatever it prints; named keys; keys that
 * type a character as that character; the rest "other". */
static int consoleKey(const SDL_Keysym* key) {
    if (key->scancode == SDL_SCANCODE_GRAVE)
        return VORLIK_KEY_TOGGLE;
    switch (key->sym) {
    case SDLK_BACKSPACE:
        return VORLIK_KEY_BACKSPACE;
    case SDLK_TAB:
        return VORLIK_KEY_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VORLIK_KEY_ENTER;
    case SDLK_ESCAPE:
        return VORLIK_KEY_ESCAPE;
    case SDLK_LEFT:
        return VORLIK_KEY_LEFT;
    case SDLK_RIGHT:
        return VORLIK_KEY_RIGHT;
    case SDLK_UP:
        return VORLIK_KEY_UP;
    case SDLK_DOWN:
        return VORLIK_KEY_DOWN;
    case SDLK_HOME:
        return VORLIK_KEY_HOME;
    case SDLK_END:
        return VORLIK_KEY_END;
    case SDLK_PAGEUP:
        return VORLIK_KEY_PAGE_UP;
    case SDLK_PAGEDOWN:
        return VORLIK_KEY_PAGE_DOWN;
    case SDLK_INSERT:
        return VORLIK_KEY_INSERT;
    case SDLK_DELETE:
        return VORLIK_KEY_DELETE;
    default:
        break;
    }
    return key->sym >= 32 && key->sym <= 126 ? (int)key->sym : VORLIK_KEY_OTHER;
}

static int consoleModifiers(const SDL_KeyboardEvent* e) {
    int mods = 0;
    if (e->keysym.mod & KMOD_SHIFT)
        mods |= VORLIK_MOD_SHIFT;
    if (e->keysym.mod & KMOD_CTRL)
        mods |= VORLIK_MOD_CTRL;
    if (e->keysym.mod & KMOD_ALT)
        mods |= VORLIK_MOD_ALT;
    if (e->repeat)
        mods |= VORLIK_MOD_REPEAT;
    return mods;
}

/* SDL's text comes as UTF-8; the console takes one code point at a time. */
static void typeText(vorlik_console* console, const char* text) {
    const unsigned char* p = (const unsigned char*)text;
    while (*p) {
        unsigned int c = *p++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= more == 3 ? 0x07u : more == 2 ? 0x0Fu : more == 1 ? 0x1Fu : 0x7Fu;
        for (; more > 0 && (*p & 0xC0) == 0x80; --more)
            c = (c << 6) | (*p++ & 0x3Fu);
        vorlik_text(console, more == 0 ? c : 0xFFFDu); /* a cut sequence: U+FFFD */
    }
}

/* Pointer positions in the layer's pixels (the output size, at HiDPI more
 * than the window's). */
static void toLayer(SDL_Window* window, int x, int y, int* lx, int* ly) {
    int w = 1, h = 1;
    SDL_GetWindowSize(window, &w, &h);
    *lx = w > 0 ? x * gLayerWidth / w : x;
    *ly = h > 0 ? y * gLayerHeight / h : y;
}

/* The console first; what it leaves is the game's. 0 once the game ends:
 * Escape and closing the window end it alike, so both save. */
static int handleEvent(vorlik_console* console, SDL_Window* window, const SDL_Event* e) {
    int x, y;
    switch (e->type) {
    case SDL_QUIT:
        return 0;
    case SDL_KEYDOWN:
        if (vorlik_key(console, consoleKey(&e->key.keysym), consoleModifiers(&e->key)))
            return 1;
        return e->key.keysym.sym != SDLK_ESCAPE; /* the game's own keys would go here */
    case SDL_TEXTINPUT:
        typeText(console, e->text.text);
        return 1;
    case SDL_MOUSEWHEEL:
        vorlik_wheel(console, e->wheel.y);
        return 1;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        toLayer(window, e->button.x, e->button.y, &x, &y);
        vorlik_pointer_button(console, e->button.button - SDL_BUTTON_LEFT,
                              e->type == SDL_MOUSEBUTTONDOWN, x, y,
                              (SDL_GetModState() & KMOD_SHIFT) ? VORLIK_MOD_SHIFT : 0);
        return 1;
    case SDL_MOUSEMOTION:
        toLayer(window, e->motion.x, e->motion.y, &x, &y);
        vorlik_pointer_move(console, x, y);
        return 1;
    default:
        return 1;
    }
}

/* The clipboard is SDL's. SDL hands out a copy the caller frees; the console
 * copies the text at once, so the last one is freed at the next paste. */
static char* gClipboardText;
static const char* clipboardGet(void* user) {
    (void)user;
    SDL_free(gClipboardText);
    gClipboardText = SDL_GetClipboardText();
    return gClipboardText;
}
static void clipboardSet(const char* text, void* user) {
    (void)user;
    SDL_SetClipboardText(text);
}

/* ---- the frame --------------------------------------------------------- */

static void drawScene(SDL_Renderer* renderer, double seconds) {
    static const SDL_Color colours[] = {
        {220, 60, 60, 255},  {60, 200, 90, 255},  {70, 110, 230, 255}, {230, 200, 50, 255},
        {200, 80, 210, 255}, {60, 210, 210, 255}, {240, 140, 40, 255}, {200, 200, 200, 255}};
    int boxes = vorlik_var_get_int(gBoxes);
    boxes = boxes < 1 ? 1 : boxes > 8 ? 8 : boxes;
    double shift =
        vorlik_var_get_bool(gPaused) ? 0.0 : seconds * 40.0 * vorlik_var_get_float(gSpeed);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (int i = 0; i < boxes; ++i) {
        int span = gLayerWidth > 60 ? gLayerWidth - 60 : 1;
        SDL_Rect box = {(int)(i * 90 + shift) % span, gLayerHeight - 60 - (i % 3) * 40, 60, 36};
        SDL_SetRenderDrawColor(renderer, colours[i].r, colours[i].g, colours[i].b, 255);
        SDL_RenderFillRect(renderer, &box);
    }
}

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    /* Step 1: the window and its renderer first. The software renderer needs
     * no GPU; without the hint SDL would show its pixels through OpenGL. */
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "vorlik-c-demo: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Vorlik C Demo", 300, 50, 800, 600,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC)
               : NULL;
    if (!renderer || !resizeLayer(renderer)) {
        fprintf(stderr, "vorlik-c-demo: no SDL_Renderer window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_StartTextInput();

    /* Step 2: the game's variables, before or after the console: either way
     * "cvar.ini" gives them their saved values when the console is made. */
    gSpeed = vorlik_var_float("game.speed", 1.0f);
    gBoxes = vorlik_var_int("game.boxes", 4);
    gPaused = vorlik_var_bool("game.paused", 0);
    int resets = 0;
    vorlik_register_function("game.reset", resetFunction, &resets);
    vorlik_command("game.more", "boxes:int=1[1..8]", "game.more [BOXES]: adds boxes", 0,
                   moreCommand, NULL);

    /* Step 3: the console, drawing into the layer (which has its size by
     * now), in extended mode. It loads "cvar.ini" and starts open. */
    vorlik_console* console = vorlik_create_software(gPixels, gLayerWidth, gLayerHeight,
                                                     gLayerWidth * 4, FONT_SIZE, 0.75f);
    if (!console) {
        fprintf(stderr, "vorlik-c-demo: no console\n");
        return 1;
    }
    vorlik_enable_extended_mode(console);
    vorlik_set_clipboard(console, clipboardGet, clipboardSet, NULL);
    vorlik_set_display_scale(console, (float)gLayerHeight / 600.0f);
    vorlik_print(console, VORLIK_INFO, "%s",
                 "vorlik C demo: try game.speed = 3, game.boxes = 8, game.reset");

    /* Step 4: every frame, the events, the scene, then the console's layer
     * over it. A new size gives the console new pixels first. */
    for (int running = 1; running;) {
        for (SDL_Event e; running && SDL_PollEvent(&e);)
            running = handleEvent(console, window, &e);
        int shown = resizeLayer(renderer);
        if (shown)
            vorlik_set_software_target(console, gPixels, gLayerWidth, gLayerHeight,
                                       gLayerWidth * 4);
        drawScene(renderer, SDL_GetTicks() / 1000.0);
        if (shown) {
            vorlik_render(console);
            SDL_UpdateTexture(gLayer, NULL, gPixels, gLayerWidth * 4);
            SDL_RenderCopy(renderer, gLayer, NULL, NULL);
        }
        SDL_RenderPresent(renderer);
    }

    /* Step 5: destroying the console is what writes "cvar.ini"; its pixels
     * must outlive it. */
    vorlik_destroy(console);
    SDL_free(gClipboardText);
    SDL_DestroyTexture(gLayer);
    free(gPixels);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
