// A GLFW host's link, with vorlik::glfw its only library: the backend and
// GLFW itself must both come with it. Run without arguments it only starts,
// which proves its shared libraries are found.
#include <GLFW/glfw3.h>
#include <vorlik/GlfwBackend.h>

int main(int argc, char**) {
    if (argc > 1 && glfwInit()) { // never with the test's command line: no display needed
        GLFWwindow* window = glfwCreateWindow(64, 64, "consumer", nullptr, nullptr);
        vorlik::glfw::attach(window);
        vorlik::glfw::detach();
        glfwTerminate();
    }
    return 0;
}
