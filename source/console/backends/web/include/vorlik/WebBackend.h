// vorlik's web backend: the console wired to a page's canvas, for a program
// built with emscripten on its GLFW (-sUSE_GLFW=3) and a WebGL 2 context.
//
// On top of the GLFW backend (keys, text, the pointer) it gives the page's
// own handlers: the key left of 1 found by its place (KeyboardEvent.code
// "Backquote", on every layout) and kept from being typed, the wheel, the
// browser's paste, copying with the page's clipboard, keys the browser would
// act on kept from it while the canvas has focus, the devicePixelRatio as the
// display scale, and the WebGL context's loss and restoration
// (Console::releaseContext and restoreContext).
//
//     new vorlik::Console(nullptr, nullptr, 12, 0.75f, vorlik::ConsoleRenderer::Shader);
//     vorlik::web::attach(window, "#canvas");
//     // every frame: vorlik::web::newFrame(); the scene; gConsole->render();
//
// The browser's thread, the console's thread.
#pragma once

struct GLFWwindow;

namespace vorlik {
namespace web {

// Host hooks, called after the console has handled the event; any may be null.
struct PageCallbacks {
    void (*pasted)() = nullptr;          // the browser's paste went into the line
    void (*contextLost)() = nullptr;     // the console has released its GL objects
    void (*contextRestored)() = nullptr; // the console has made them anew
};

// Needs gConsole. Attaches the GLFW backend to the window (its callbacks
// chained to the host's) and installs the page's handlers on the canvas the
// CSS selector names. False when the GLFW backend would not attach.
bool attach(GLFWwindow* window, const char* canvasSelector = "#canvas",
            const PageCallbacks& callbacks = {});
void detach(); // the GLFW backend detached; the page's handlers stay and do nothing

// Once a frame, before drawing: follows a change of devicePixelRatio (a zoom,
// a move to another screen).
void newFrame();

} // namespace web
} // namespace vorlik
