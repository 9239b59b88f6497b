// An SDL2 host's link, with vorlik::sdl2 its only library: the backend and
// SDL2 itself must both come with it. Run without arguments it only starts.
#include <SDL.h>
#include <vorlik/Sdl2Backend.h>

int main(int argc, char** argv) {
    (void)argv;
    if (argc > 1 && SDL_Init(SDL_INIT_VIDEO) == 0) { // never with the test's command line
        SDL_Window* window = SDL_CreateWindow("consumer", 0, 0, 64, 64, 0);
        vorlik::sdl2::attach(window);
        for (SDL_Event e; SDL_PollEvent(&e);)
            vorlik::sdl2::processEvent(e);
        vorlik::sdl2::detach();
        SDL_Quit();
    }
    return 0;
}
