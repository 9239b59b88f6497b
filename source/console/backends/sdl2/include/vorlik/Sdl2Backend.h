// vorlik's SDL2 backend: the console wired to one SDL window in one call.
//
// It turns SDL's events into the console's (Console::keyEvent, textEvent,
// the pointer and the wheel), which decide what each key means; it puts the
// clipboard behind SDL_GetClipboardText and SDL_SetClipboardText, and it tells
// the console the window's scale (drawable pixels per window pixel) and each
// change of it. Works for an OpenGL window and for one an SDL_Renderer draws.
//
// How a host uses it (after its window, its renderer or context, and the console):
//
//     vorlik::sdl2::attach(window);
//     for (SDL_Event e; SDL_PollEvent(&e);)
//         if (!vorlik::sdl2::processEvent(e))
//             hostEvent(e);              // what the console left: Escape, SDL_QUIT, ...
//     vorlik::sdl2::detach();            // before SDL_DestroyWindow; the console may stay
//
// Text input must be on (SDL_StartTextInput, SDL's default on the desktop).
// One window at a time; SDL's main thread, the console's thread.
#pragma once

struct SDL_Window;
union SDL_Event;

namespace vorlik {
namespace sdl2 {

// Needs gConsole. Sets the console's clipboard and display scale. False, doing
// nothing, when there is no console or another window is attached.
bool attach(SDL_Window* window);
// The console's clipboard back to none. Safe to call when nothing is attached.
void detach();

// One event: true when the console took it, and the host should not act on it.
// Events of other windows, and every event while nothing is attached, are left.
bool processEvent(const SDL_Event& event);

} // namespace sdl2
} // namespace vorlik
