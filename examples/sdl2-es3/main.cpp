// vorlik-sdl2-demo: how an SDL2 program with an OpenGL ES 3.0 context embeds
// the console, step by step. The same host as the GLUT demo (examples/glut-gl1/)
// and the GLFW demo (examples/glfw-gl3/): compare them line by line. The SDL2
// backend (vorlik::sdl2) does the input, the clipboard and the pixel scale;
// the scene, the banner and the demo's variables are the examples' own
// (examples/common/), drawn here with OpenGL ES 3.0 shaders.
//
// The host keeps no pointer of its own: it creates the console with new and
// reaches it through gConsole from then on, also to delete it.
#include <vorlik/Console.h>
#include <vorlik/Sdl2Backend.h>

#include "DemoBanner.h"
#include "DemoFunctions.h"
#include "DemoScene.h"
#include "DemoSpin.h"
#include "DemoVariables.h"

#include <SDL.h>

#include <cstdio>

using namespace vorlik;

namespace {

const int kFontSize = 12; // at one drawable pixel per window pixel; the backend scales it

demo::ShaderScene gScene("#version 300 es");

// The viewport is the drawable's size, which on a HiDPI screen is larger than
// the window's: that is what keeps the console's text sharp.
void reshape(SDL_Window* window) {
    int w, h;
    SDL_GL_GetDrawableSize(window, &w, &h);
    gScene.reshape(w, h);
}

void display() {
    gScene.draw(demo::triangleSize(), demo::spinAngle());

    // Step 4: draw the console last, over the scene. It draws nothing while
    // closed, and leaves the program, vertex array and the rest as it found them.
    gConsole->render();
}

// What the console left to the host; false once the program should end.
// Closing the window ends it as Escape does, so both save.
bool hostEvent(SDL_Window* window, const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)
        return false; // the clean-up below deletes the console
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        reshape(window);
    return e.type != SDL_QUIT;
}

} // namespace

int main(int, char**) {
    // Step 1: the window and its GL context come first; the console needs both.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "vorlik-sdl2-demo: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("Vorlik SDL2 Demo", 300, 50, 800, 600,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "vorlik-sdl2-demo: no OpenGL ES 3.0 window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    gScene.create();
    reshape(window);
    SDL_StartTextInput();

    // Step 2: create the console, drawn with shaders as OpenGL ES needs, and
    // turn on extended mode. It sets gConsole, loads "cvar.ini" and registers
    // its built-in functions; it starts open, sliding in.
    new Console(nullptr, nullptr, kFontSize, 0.75f, ConsoleRenderer::Shader);
    demo::registerFunctions(); // "add", the demo's own function
    gConsole->enableExtendedMode();
    demo::registerTypedCommand(); // "spawn", checked and completed by the console
    // The game's own binds (F1, and R held to turn the triangle): the console runs
    // them while closed, before this host sees the key; "binds.cfg" keeps the user's.
    demo::bindDemoKeys();

    // Step 3: attach the backend; every event goes to it first (the loop below).
    // The toggle key is never typed.
    sdl2::attach(window);

    // The banner, the help and the tips; this renderer draws colour escapes.
    demo::StartUpText text{"SDL2"};
    text.colourTip = true;
    demo::showStartUpText(text);

    // Continuous frames drive the slide-in and the blink. After Escape nothing
    // more reaches the console: it saves what the user saw.
    for (bool running = true; running;) {
        for (SDL_Event e; running && SDL_PollEvent(&e);)
            running = sdl2::processEvent(e) || hostEvent(window, e);
        display();
        SDL_GL_SwapWindow(window);
    }

    // Step 5: clean up in reverse. Deleting the console is what writes "cvar.ini";
    // it needs the context still current. Closing the window saves as Escape does.
    sdl2::detach();
    delete gConsole;
    gScene.destroy();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
