// vorlik-sdlrenderer-demo: how an SDL2 program that draws with SDL_Renderer,
// and knows no OpenGL, embeds the console, step by step. The same host as the
// SDL2 demo (examples/sdl2-es3/), which draws with OpenGL ES: compare them line
// by line. The SDL2 backend (vorlik::sdl2) does the input, the clipboard and
// the pixel scale; the scene, the banner and the demo's variables are the
// examples' own (examples/common/), the scene drawn flat.
//
// The console draws into pixels of the host's (vorlik::SoftwareRenderer, as a
// layer), and the host blends them over its scene as a texture. The host keeps
// no pointer of its own to the console: it creates it with new and reaches it
// through gConsole from then on, also to delete it.
#include <vorlik/Console.h>
#include <vorlik/Renderer.h>
#include <vorlik/Sdl2Backend.h>

#include "DemoBanner.h"
#include "DemoFunctions.h"
#include "DemoScene.h"
#include "DemoVariables.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace vorlik;

namespace {

const int kFontSize = 12; // at one output pixel per window pixel; the backend scales it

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

// The layer is the output's size, which on a HiDPI screen is larger than the
// window's: that is what keeps the console's text sharp.
void reshape(SDL_Renderer* renderer) {
    int w, h;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    resizeLayer(renderer, w, h);
}

// ---- the scene: the examples' triangle, flat -----------------------------

void drawTriangle(SDL_Renderer* renderer, int w, int h, float size) {
    SDL_Vertex corners[3];
    int i = 0;
    for (const demo::FlatCorner& corner : demo::flatTriangle(w, h, size))
        corners[i++] = {{corner.x, corner.y}, {corner.r, corner.g, corner.b, 255}, {0, 0}};
    SDL_RenderGeometry(renderer, nullptr, corners, 3, nullptr, 0);
}

void display(SDL_Renderer* renderer) {
    const float size = demo::triangleSize();

    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    drawTriangle(renderer, gLayerWidth, gLayerHeight, size);

    // Step 4: let the console draw its layer after the scene, then blend the
    // layer over it. While closed the layer is transparent: the scene shows.
    gConsole->render();
    if (gLayer) {
        SDL_UpdateTexture(gLayer, nullptr, gPixels.data(), gLayerWidth * 4);
        SDL_RenderCopy(renderer, gLayer, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer);
}

// What the console left to the host; false once the program should end.
// Closing the window ends it as Escape does, so both save.
bool hostEvent(SDL_Renderer* renderer, const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)
        return false; // the clean-up below deletes the console
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        reshape(renderer);
    return e.type != SDL_QUIT;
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
    reshape(renderer);
    SDL_StartTextInput();

    // Step 2: create the console, drawn by the software renderer into the
    // layer (which must have its size by now: the console reads it), and turn
    // on extended mode. It sets gConsole, loads "cvar.ini" and registers its
    // built-in functions; it starts open, sliding in.
    new Console(nullptr, nullptr, kFontSize, 0.75f, &gSoftwareRenderer);
    demo::registerFunctions(); // "add", the demo's own function
    gConsole->enableExtendedMode();

    // Step 3: attach the backend; every event goes to it first (the loop below).
    // The toggle key is never typed.
    sdl2::attach(window);

    // The banner, the help and the tips.
    demo::showStartUpText(demo::StartUpText{"SDL_Renderer"});

    // Continuous frames drive the slide-in and the blink. After Escape nothing
    // more reaches the console: it saves what the user saw.
    for (bool running = true; running;) {
        for (SDL_Event e; running && SDL_PollEvent(&e);)
            running = sdl2::processEvent(e) || hostEvent(renderer, e);
        display(renderer);
    }

    // Step 5: clean up in reverse. Deleting the console is what writes
    // "cvar.ini"; the renderer it draws with must outlive it, and does (a
    // global). Closing the window saves as Escape does.
    sdl2::detach();
    delete gConsole;
    if (gLayer)
        SDL_DestroyTexture(gLayer);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
