// vorlik-glfw-demo: how a GLFW program with a GL 3.3 core-profile context
// embeds the console, step by step. The same host as the GLUT demo
// (examples/glut-gl1/) and the SDL2 demo (examples/sdl2-es3/): compare them
// line by line. The GLFW backend (vorlik::glfw) does the input, the clipboard
// and the content scale; the scene, the banner and the demo's variables are
// the examples' own (examples/common/), drawn here with GL 3.3 shaders.
//
// The host keeps no pointer of its own: it creates the console with new and
// reaches it through gConsole from then on, also to delete it.
#include <vorlik/Console.h>
#include <vorlik/GlfwBackend.h>

#include "DemoBanner.h"
#include "DemoFunctions.h"
#include "DemoScene.h"
#include "DemoSpin.h"
#include "DemoVariables.h"

#include <GLFW/glfw3.h> // the window only: the scene and the console call GL themselves

#include <cstdio>

using namespace vorlik;

namespace {

const int kFontSize = 12; // at a content scale of 1; the backend passes the scale on

// The host's own key callback, installed before the console's backend: it gets
// every key the console leaves, Escape among them.
void hostKey(GLFWwindow* window, int key, int, int action, int) {
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS)
        glfwSetWindowShouldClose(window, GLFW_TRUE); // the clean-up below deletes the console
}

demo::ShaderScene gScene("#version 330 core");

// The viewport is the framebuffer's size, which on a HiDPI screen is larger
// than the window's: that is what keeps the console's text sharp.
void reshape(GLFWwindow*, int w, int h) {
    gScene.reshape(w, h);
}

void display() {
    gScene.draw(demo::triangleSize(), demo::spinAngle());

    // Step 4: draw the console last, over the scene. It draws nothing while
    // closed, and leaves the program, vertex array and the rest as it found them.
    gConsole->render();
}

} // namespace

int main() {
    // Step 1: the window and its GL context come first; the console needs both.
    if (!glfwInit())
        return 1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE); // macOS offers core only this way
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    GLFWwindow* window = glfwCreateWindow(800, 600, "Vorlik GLFW Demo", nullptr, nullptr);
    if (!window) {
        std::fprintf(stderr, "vorlik-glfw-demo: no OpenGL 3.3 core-profile window\n");
        glfwTerminate();
        return 1;
    }
    glfwSetWindowPos(window, 300, 50);
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    gScene.create();
    int fbw, fbh;
    glfwGetFramebufferSize(window, &fbw, &fbh);
    reshape(window, fbw, fbh);

    glfwSetFramebufferSizeCallback(window, reshape);
    glfwSetKeyCallback(window, hostKey);

    // Step 2: create the console, drawn with shaders as a core profile needs,
    // and turn on extended mode. It sets gConsole, loads "cvar.ini" and
    // registers its built-in functions; it starts open, sliding in.
    new Console(nullptr, nullptr, kFontSize, 0.75f, ConsoleRenderer::Shader);
    demo::registerFunctions(); // "add", the demo's own function
    gConsole->enableExtendedMode();
    demo::registerTypedCommand(); // "spawn", checked and completed by the console
    // The game's own binds (F1, and R held to turn the triangle): the console runs
    // them while closed, before this host sees the key; "binds.cfg" keeps the user's.
    demo::bindDemoKeys();

    // Step 3: attach the backend. Its callbacks go in front of the host's and
    // pass on what the console leaves; the toggle key is never typed.
    glfw::attach(window);

    // The banner, the help and the tips; this renderer draws colour escapes.
    demo::StartUpText text{"GLFW"};
    text.colourTip = true;
    demo::showStartUpText(text);

    // Continuous frames drive the slide-in and the blink.
    while (!glfwWindowShouldClose(window)) {
        display();
        glfwSwapBuffers(window);
        glfwPollEvents();
    }

    // Step 5: clean up in reverse. Deleting the console is what writes "cvar.ini";
    // it needs the context still current. Closing the window saves as Escape does.
    glfw::detach();
    delete gConsole;
    gScene.destroy();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
