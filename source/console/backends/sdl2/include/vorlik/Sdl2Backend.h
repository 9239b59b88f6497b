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
//
// A host that draws with SDL_Renderer and no OpenGL hands the console a
// RendererLayer (below): the console then draws into it at every render(),
// and the layer goes over whatever the host drew before.
#pragma once

#include <vorlik/Renderer.h>

#include <cstdint>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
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

// The console as a layer over an SDL_Renderer's picture: the software
// renderer draws it into pixels of the renderer's output size (sharp on a
// HiDPI screen), a streaming texture of that size takes the rows that
// changed, and the rows the band covers are blended over the render target
// (straight alpha). It sizes itself to the output at every frame; while the
// console stays closed it uploads and draws nothing.
//
//     vorlik::sdl2::RendererLayer layer(renderer);               // outlives the console
//     new vorlik::Console(nullptr, nullptr, 12, 0.75f, &layer);
//     // every frame: the scene, gConsole->render(), SDL_RenderPresent(renderer)
//
// The draw colour, blend mode and target of the renderer are left as they
// were; the layer fills the renderer's viewport.
class RendererLayer : public Renderer {
public:
    explicit RendererLayer(SDL_Renderer* renderer); // not owned; must outlive the layer
    ~RendererLayer() override;                      // destroys its texture
    RendererLayer(const RendererLayer&) = delete;
    RendererLayer& operator=(const RendererLayer&) = delete;

    void viewport(int viewport[4]) override;       // the output's size; resizes the layer
    void draw(const ConsoleFrame& frame) override; // draws, uploads the changed rows, blends them
    bool ok() const { return texture != nullptr; } // false: no texture (an empty output, an error)

private:
    void resize(int width, int height);
    void upload(int top, int bottom); // rows from the top, [top, bottom)
    void blend(int top, int bottom);

    SDL_Renderer* renderer;
    SDL_Texture* texture = nullptr;
    SoftwareRenderer software;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    int shownTop = 0, shownBottom = 0; // the rows the last frame drew, from the top
};

} // namespace sdl2
} // namespace vorlik
