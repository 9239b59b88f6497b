// vorlik-sdlrenderer-demo: how an SDL2 program that draws with SDL_Renderer,
// and knows no OpenGL, embeds the console, step by step. The same host as the
// SDL2 demo (examples/sdl2-es3/), which draws with OpenGL ES: compare them line
// by line. The SDL2 backend (vorlik::sdl2) does the input, the clipboard and
// the pixel scale; the scene, the banner and the demo's variables are the
// examples' own (examples/common/), the scene drawn flat.
//
// The console draws as a layer over the scene: the SDL2 backend's
// RendererLayer draws it in software, uploads it into a texture and blends
// it over whatever the renderer holds, all inside render(). The host keeps
// no pointer of its own to the console: it creates it with new and reaches it
// through gConsole from then on, also to delete it.
#include <vorlik/Console.h>
#include <vorlik/Sdl2Backend.h>

#include "DemoBanner.h"
#include "DemoFunctions.h"
#include "DemoScene.h"
#include "DemoVariables.h"

#include <SDL.h>

#include <cstdio>
#include <memory>

using namespace vorlik;

namespace {

const int kFontSize = 12; // at one output pixel per window pixel; the backend scales it

// ---- the scene: the examples' triangle, flat -----------------------------

void drawTriangle(SDL_Renderer* renderer, int w, int h, float size) {
    SDL_Vertex corners[3];
    int i = 0;
    for (const demo::FlatCorner& corner : demo::flatTriangle(w, h, size))
        corners[i++] = {{corner.x, corner.y}, {corner.r, corner.g, corner.b, 255}, {0, 0}};
    SDL_RenderGeometry(renderer, nullptr, corners, 3, nullptr, 0);
}

// The scene is drawn at the output's size, which on a HiDPI screen is larger
// than the window's: the console's layer takes the same size, which keeps
// its text sharp.
void display(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    drawTriangle(renderer, w, h, demo::triangleSize());

    // Step 4: let the console draw last, over the scene: its layer goes over
    // what the renderer holds. While closed it draws nothing: the scene shows.
    gConsole->render();
    SDL_RenderPresent(renderer);
}

// What the console left to the host; false once the program should end.
// Closing the window ends it as Escape does, so both save.
bool hostEvent(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)
        return false; // the clean-up below deletes the console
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
    SDL_StartTextInput();

    // Step 2: create the console, drawn as a layer over the renderer's
    // picture (the layer must outlive the console), and turn on extended
    // mode. It sets gConsole, loads "cvar.ini" and registers its built-in
    // functions; it starts open, sliding in.
    std::unique_ptr<sdl2::RendererLayer> layer(new sdl2::RendererLayer(renderer));
    new Console(nullptr, nullptr, kFontSize, 0.75f, layer.get());
    demo::registerFunctions(); // "add", the demo's own function
    gConsole->enableExtendedMode();
    demo::registerTypedCommand(); // "spawn", checked and completed by the console

    // Step 3: attach the backend; every event goes to it first (the loop below).
    // The toggle key is never typed.
    sdl2::attach(window);

    // The banner, the help and the tips.
    demo::showStartUpText(demo::StartUpText{"SDL_Renderer"});

    // Continuous frames drive the slide-in and the blink. After Escape nothing
    // more reaches the console: it saves what the user saw.
    for (bool running = true; running;) {
        for (SDL_Event e; running && SDL_PollEvent(&e);)
            running = sdl2::processEvent(e) || hostEvent(e);
        display(renderer);
    }

    // Step 5: clean up in reverse. Deleting the console is what writes
    // "cvar.ini"; the layer it draws with goes after it, and before the
    // renderer its texture belongs to. Closing the window saves as Escape does.
    sdl2::detach();
    delete gConsole;
    layer.reset();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
