// The key test's GLFW host: the console on the GLFW backend, and the host's
// own key and character callbacks, installed before attach, recording what
// the console leaves them. F1 ends the program. No context: the console draws nothing.
#include "KeyRecord.h"

#include <vorlik/GlfwBackend.h>

#include <GLFW/glfw3.h>

namespace {

const char* keyName(int key) {
    switch (key) {
    case GLFW_KEY_ESCAPE:
        return "Escape";
    case GLFW_KEY_UP:
        return "Up";
    case GLFW_KEY_DOWN:
        return "Down";
    case GLFW_KEY_F1:
        return "F1";
    case GLFW_KEY_LEFT_CONTROL:
        return "Control_L";
    case GLFW_KEY_LEFT_SHIFT:
        return "Shift_L";
    case GLFW_KEY_LEFT_ALT:
        return "Alt_L";
    case GLFW_KEY_LEFT_SUPER:
        return "Super_L";
    case GLFW_KEY_GRAVE_ACCENT:
        return "grave";
    default:
        // GLFW numbers its letter keys as capital ASCII, so the offset from A is moved to the
        // small letters: W is 87 - 65 + 97 = 119, "w". The name sits in a buffer shared by all
        // calls and must be used before the next one.
        return key >= GLFW_KEY_A && key <= GLFW_KEY_Z
                   ? keytest::characterName(key - GLFW_KEY_A + 'a')
                   : "other";
    }
}

void hostKey(GLFWwindow* window, int key, int, int action, int) {
    keytest::record(action == GLFW_RELEASE  ? "release"
                    : action == GLFW_REPEAT ? "repeat"
                                            : "press",
                    keyName(key));
    // This only sets a flag; the program ends when the loop in main next tests it. F1 is recorded
    // first, so the press still shows in the output.
    if (key == GLFW_KEY_F1 && action == GLFW_PRESS)
        glfwSetWindowShouldClose(window, GLFW_TRUE);
}

void hostCharacter(GLFWwindow*, unsigned int codepoint) {
    keytest::recordText(codepoint);
}

} // namespace

int main(int argc, char** argv) {
    if (!glfwInit())
        return 1;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    GLFWwindow* window = glfwCreateWindow(320, 240, "Vorlik Keys GLFW", nullptr, nullptr);
    if (!window)
        return 1;
    glfwSetKeyCallback(window, hostKey);
    glfwSetCharCallback(window, hostCharacter);
    new vorlik::Console(nullptr, nullptr, 12, 0.75f, vorlik::ConsoleRenderer::Headless);
    vorlik::gConsole->enableExtendedMode();
    keytest::bindKeysIfAsked(argc, argv);
    vorlik::glfw::attach(window);
    // The callbacks run inside glfwWaitEvents, which sleeps until something arrives.
    while (!glfwWindowShouldClose(window))
        glfwWaitEvents();
    // The backend lets go of the window while both the window and the console still exist.
    vorlik::glfw::detach();
    delete vorlik::gConsole;
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
