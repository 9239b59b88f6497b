// vorlik-glfw-demo: how a GLFW program with a GL 3.3 core-profile context
// embeds the console, step by step. The same host as the GLUT demo
// (examples/glut-gl1/) and the SDL2 demo (examples/sdl2-es3/): compare them
// line by line. The GLFW backend (vorlik::glfw) does the input, the clipboard
// and the content scale; the program draws its scene and the console.
//
// The host keeps no pointer of its own: it creates the console with new and
// reaches it through gConsole from then on, also to delete it.
#include <vorlik/CVar.h>
#include <vorlik/Console.h>
#include <vorlik/GlfwBackend.h>

#define GL_GLEXT_PROTOTYPES // the GL 3.3 entry points, which Mesa's libGL exports
#define GLFW_INCLUDE_GLCOREARB
#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdio>

using namespace vorlik;

namespace {

const float kDemoVersion = 0.5f;
const int kFontSize = 12; // at a content scale of 1; the backend passes the scale on

// The host's own key callback, installed before the console's backend: it gets
// every key the console leaves, Escape among them.
void hostKey(GLFWwindow* window, int key, int, int action, int) {
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS)
        glfwSetWindowShouldClose(window, GLFW_TRUE); // the clean-up below deletes the console
}

// ---- the scene: the GLUT demo's triangle, in a shader ---------------------

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 corner; // of the unit triangle
layout(location = 1) in vec3 color;
uniform mat4 projection;             // the perspective, 2 units into the screen
uniform float size;                  // "triangle.size"
out vec3 cornerColor;
void main() {
    cornerColor = color * vec3(1.0, size, size); // the size scales green and blue too
    gl_Position = projection * vec4(corner * size, 0.0, 1.0);
}
)";
const char* const kFragmentShader = R"(#version 330 core
in vec3 cornerColor;
out vec4 fragColor;
void main() { fragColor = vec4(cornerColor, 1.0); }
)";

GLuint gProgram = 0, gVertexArray = 0, gBuffer = 0;
GLint gProjection = -1, gSize = -1;

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "vorlik-glfw-demo: shader: %s\n", log);
    }
    return shader;
}

void initGL() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    gProgram = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(gProgram, vs);
    glAttachShader(gProgram, fs);
    glLinkProgram(gProgram);
    glDeleteShader(vs);
    glDeleteShader(fs);
    gProjection = glGetUniformLocation(gProgram, "projection");
    gSize = glGetUniformLocation(gProgram, "size");

    // Corner x, y and colour r, g, b: top red, bottom left green, bottom right blue.
    const float corners[] = {0, 1, 1, 0, 0, -1, -1, 0, 1, 0, 1, -1, 0, 0, 1};
    glGenVertexArrays(1, &gVertexArray);
    glBindVertexArray(gVertexArray);
    glGenBuffers(1, &gBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
}

// The viewport is the framebuffer's size, which on a HiDPI screen is larger
// than the window's: that is what keeps the console's text sharp.
void reshape(GLFWwindow*, int w, int h) {
    glViewport(0, 0, w, h);
    // 80 degrees of view, planes at 1 and 5000, then 2 units into the screen.
    const float aspect = h == 0 ? static_cast<float>(w) : static_cast<float>(w) / h;
    const float f = 1.0f / std::tan(40.0f * 3.14159265f / 180.0f), n = 1.0f, z = 5000.0f;
    const float a = (z + n) / (n - z), b = 2.0f * z * n / (n - z);
    const float projection[16] = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, a, -1, 0, 0, b - 2 * a, 2};
    glUseProgram(gProgram);
    glUniformMatrix4fv(gProjection, 1, GL_FALSE, projection);
}

void display() {
    // Declaring a variable every frame is cheap and always sees its current
    // value: the registry keeps it, the handle is only a view.
    CVar size("triangle.size", 1.0f);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(gProgram);
    glUniform1f(gSize, size.getFloat());
    glBindVertexArray(gVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);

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
    initGL();
    int fbw, fbh;
    glfwGetFramebufferSize(window, &fbw, &fbh);
    reshape(window, fbw, fbh);

    glfwSetFramebufferSizeCallback(window, reshape);
    glfwSetKeyCallback(window, hostKey);

    // Step 2: create the console, drawn with shaders as a core profile needs,
    // and turn on what it does beyond its first form. It sets gConsole, loads
    // "cvar.ini" and registers its built-in functions; it starts open, sliding in.
    new Console(nullptr, nullptr, kFontSize, 0.75f, ConsoleRenderer::Shader);
    gConsole->enableExtendedMode();

    // Step 3: attach the backend. Its callbacks go in front of the host's and
    // pass on what the console leaves; the toggle key is never typed.
    glfw::attach(window);

    CVar name("player.name", "Player One"); // a string variable, saved with the others
    gConsole->printBoth("Vorlik GLFW Example App version %f\n", static_cast<double>(kDemoVersion));
    gConsole->printBoth("Written by the vorlik developers\n");
    gConsole->printBoth("New releases: see the vorlik project's home page\n\n");
    gConsole->printBoth("PRESS ESCAPE TO EXIT \n(console variables are saved when you press "
                        "Escape or close the window)...\n");

    // The help as start-up text: it shows, and stays out of the history, so the
    // first Up of a run recalls what the user typed last time.
    gConsole->executeQuietly("help");

    gConsole->print("%s", "");
    gConsole->print("Tip: try adjusting the transparency of the console by setting "
                    "'console.blend'");
    gConsole->print("(exit the app and reload and your transparency value will be restored!!)");
    gConsole->print("Tip: quotes keep spaces in a text: player.name = \"The Big One\"");
    // Colour escapes in printed text draw as colours in extended mode.
    gConsole->print("Tip: \x1b[92mShift-drag\x1b[0m or a double click selects text, "
                    "\x1b[92mCtrl-Shift-C\x1b[0m copies it");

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
    glDeleteBuffers(1, &gBuffer);
    glDeleteVertexArrays(1, &gVertexArray);
    glDeleteProgram(gProgram);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
