// The key test's SDL2 host: the console on the SDL2 backend, and the host's
// own event handling recording what the console leaves it. F1 ends the
// program. The console draws nothing.
#include "KeyRecord.h"

#include <vorlik/Sdl2Backend.h>

#include <SDL.h>

namespace {

const char* keyName(const SDL_Keysym& k) {
    // Named keys go by scancode, their place on the keyboard, while the default case uses the
    // keysym, which follows the layout and is a small ASCII letter for a letter key.
    switch (k.scancode) {
    case SDL_SCANCODE_ESCAPE:
        return "Escape";
    case SDL_SCANCODE_UP:
        return "Up";
    case SDL_SCANCODE_DOWN:
        return "Down";
    case SDL_SCANCODE_F1:
        return "F1";
    case SDL_SCANCODE_LCTRL:
        return "Control_L";
    case SDL_SCANCODE_LSHIFT:
        return "Shift_L";
    case SDL_SCANCODE_LALT:
        return "Alt_L";
    case SDL_SCANCODE_LGUI:
        return "Super_L";
    case SDL_SCANCODE_GRAVE:
        return "grave";
    default:
        return keytest::characterName(k.sym);
    }
}

// False once the program should end.
bool hostEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        keytest::record(e.type == SDL_KEYUP ? "release"
                        : e.key.repeat      ? "repeat"
                                            : "press",
                        keyName(e.key.keysym));
        // Only the press of F1 ends the program, and only after it has been recorded; its release
        // returns true.
        return !(e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F1);
    case SDL_TEXTINPUT:
        // SDL delivers UTF-8, and each byte is recorded by itself, so a three-byte character gives
        // three "text ?" lines.
        for (const char* p = e.text.text; *p; ++p)
            keytest::recordText(static_cast<unsigned char>(*p));
        return true;
    default:
        return e.type != SDL_QUIT;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("Vorlik Keys SDL2", 0, 0, 320, 240, 0);
    if (!window)
        return 1;
    // SDL sends SDL_TEXTINPUT events only while text input is started.
    SDL_StartTextInput();
    new vorlik::Console(nullptr, nullptr, 12, 0.75f, vorlik::ConsoleRenderer::Headless);
    vorlik::gConsole->enableExtendedMode();
    keytest::bindKeysIfAsked(argc, argv);
    vorlik::sdl2::attach(window);
    for (bool running = true; running;) {
        SDL_Event e;
        // The console is offered the event first; when it returns true, hostEvent is not called
        // and nothing is recorded, so an F1 it took would not end the loop.
        if (SDL_WaitEvent(&e))
            running = vorlik::sdl2::processEvent(e) || hostEvent(e);
    }
    // Detach comes while the console and the window are both still alive.
    vorlik::sdl2::detach();
    delete vorlik::gConsole;
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
