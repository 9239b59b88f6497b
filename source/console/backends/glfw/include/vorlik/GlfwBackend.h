// vorlik's GLFW backend: the console wired to one GLFW window in one call.
//
// It turns GLFW's events into the console's (Console::keyEvent, textEvent,
// the pointer and the wheel), which decide what each key means; it puts the
// clipboard behind glfwGetClipboardString and glfwSetClipboardString, and it
// tells the console the window's content scale and each change of it.
//
// How a host uses it (after its window, its context and the console exist):
//
//     vorlik::glfw::attach(window);   // installs callbacks, chained to the host's
//     ...                             // the host's callbacks get what the console left
//     vorlik::glfw::detach();         // before glfwDestroyWindow; the console may stay
//
// Callbacks the host installed before attach() are called for every event the
// console did not take (keys, text, buttons, the wheel) and for every cursor
// move and content-scale change. A host that installs its callbacks after
// attach() passes installCallbacks = false and calls the forwarders below from
// its own callbacks instead; each returns whether the console took the event.
//
// One window at a time; GLFW's main thread, the console's thread.
#pragma once

struct GLFWwindow;

namespace vorlik {
namespace glfw {

// Needs gConsole. Sets the console's clipboard and display scale. False, doing
// nothing, when there is no console or another window is attached.
bool attach(GLFWwindow* window, bool installCallbacks = true);
// Restores the callbacks attach() replaced, and the console's clipboard to
// none. Safe to call when nothing is attached.
void detach();

// The forwarders: the same arguments as GLFW's callbacks; true when the
// console took the event. They do nothing (false) for a window not attached,
// without a console, or once the window has been asked to close.
bool key(GLFWwindow* window, int key, int scancode, int action, int mods);
bool character(GLFWwindow* window, unsigned int codepoint);
bool mouseButton(GLFWwindow* window, int button, int action, int mods);
bool cursorPosition(GLFWwindow* window, double x, double y); // window coordinates
bool scroll(GLFWwindow* window, double dx, double dy);
void contentScale(GLFWwindow* window, float xscale, float yscale);

} // namespace glfw
} // namespace vorlik
