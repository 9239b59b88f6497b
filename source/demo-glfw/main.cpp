// vorlik-glfw-demo: how a GLFW program with a GL 3.3 core-profile context
// embeds the console, step by step. The same host as the GLUT demo
// (source/demo/) and the SDL2 demo (source/demo-sdl2/): compare them line by line.
//
// The host keeps no pointer of its own: it creates the console with new and
// reaches it through gConsole from then on, also to delete it.
#include <vorlik/CVar.h>
#include <vorlik/Console.h>

#define GL_GLEXT_PROTOTYPES // the GL 3.3 entry points, which Mesa's libGL exports
#define GLFW_INCLUDE_GLCOREARB
#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace vorlik;

namespace {

const float kDemoVersion = 0.5f;
const int kFontSize = 12; // at a content scale of 1

// The mouse as the last button event left it; drags scroll relative to it.
// Positions are framebuffer pixels, the console's own, 0 at the top.
int gMouseButton = GLFW_MOUSE_BUTTON_LEFT;
int gMouseAction = GLFW_RELEASE; // the pointer moves over the window unpressed
int gMouseY = 0;                 // y at that event
int gLastMotionY = -1;           // y of the previous motion event since then; -1: none yet
double gCursorY = 0.0;           // the latest cursor y, in window coordinates
double gWheel = 0.0;             // the wheel's part of a notch not yet passed on

// A key the host acted on (the toggle, a paste, an editing key) must not also
// be typed: its character, when the layout gives one, comes right after it.
bool gKeyTaken = false;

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

// ---- input ----------------------------------------------------------------

int consoleModifiers(int mods) {
    return (mods & GLFW_MOD_SHIFT ? KEYMOD_SHIFT : 0) |
           (mods & GLFW_MOD_CONTROL ? KEYMOD_CTRL : 0) | (mods & GLFW_MOD_ALT ? KEYMOD_ALT : 0);
}

// The console's name for a key that is not a typed character, or 0.
ConsoleKey editingKey(int key, int scancode, int mods) {
    static const struct {
        int from;
        ConsoleKey to;
    } kKeys[] = {
        {GLFW_KEY_LEFT, ConsoleKey::Left},      {GLFW_KEY_RIGHT, ConsoleKey::Right},
        {GLFW_KEY_HOME, ConsoleKey::Home},      {GLFW_KEY_END, ConsoleKey::End},
        {GLFW_KEY_PAGE_UP, ConsoleKey::PageUp}, {GLFW_KEY_PAGE_DOWN, ConsoleKey::PageDown},
        {GLFW_KEY_INSERT, ConsoleKey::Insert},  {GLFW_KEY_DELETE, ConsoleKey::Delete},
    };
    for (const auto& k : kKeys)
        if (k.from == key)
            return k.to;
    // Ctrl-W, Alt-B: the letter the layout puts on the key, not its US position.
    const char* name = glfwGetKeyName(key, scancode);
    if ((mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT)) && name && name[0] >= 'a' && name[0] <= 'z' &&
        !name[1])
        return ConsoleKey(name[0]);
    return ConsoleKey(0);
}

// Step 3: forward keys only while the console is open; the history answers
// whether the console is shown or not.
void key(GLFWwindow* window, int key, int scancode, int action, int mods) {
    gKeyTaken = false;
    if (action == GLFW_RELEASE || glfwWindowShouldClose(window))
        return; // after Escape nothing reaches the console: it saves what the user saw
    const int modifiers = consoleModifiers(mods);
    const ConsoleKey editing = editingKey(key, scancode, mods);
    if (key == GLFW_KEY_ESCAPE) {
        glfwSetWindowShouldClose(window, GLFW_TRUE); // the clean-up below deletes the console
    } else if (key == GLFW_KEY_GRAVE_ACCENT) {
        // The key left of 1, whatever the layout prints on it. It is not typed.
        if (action == GLFW_PRESS)
            gConsole->toggle();
        gKeyTaken = true;
    } else if (key == GLFW_KEY_UP) {
        gConsole->historyBack();
    } else if (key == GLFW_KEY_DOWN) {
        gConsole->historyForward();
    } else if (!gConsole->open) {
        return;
    } else if ((editing == ConsoleKey('v') && modifiers == KEYMOD_CTRL) ||
               (editing == ConsoleKey::Insert && modifiers == KEYMOD_SHIFT)) {
        if (const char* text = glfwGetClipboardString(window))
            gConsole->paste(text);
        gKeyTaken = true;
    } else if (editing != ConsoleKey(0)) {
        gConsole->processKey(editing, modifiers);
        gKeyTaken = true;
    } else if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER || key == GLFW_KEY_TAB ||
               key == GLFW_KEY_BACKSPACE) {
        // With Ctrl or Alt these are editing keys (Ctrl-Backspace); else what they type.
        const char c = key == GLFW_KEY_TAB ? '\t' : key == GLFW_KEY_BACKSPACE ? '\b' : '\r';
        if (modifiers & (KEYMOD_CTRL | KEYMOD_ALT))
            gConsole->processKey(ConsoleKey(c), modifiers);
        else
            gConsole->processKey(c);
    }
}

// Typed text, as characters of the layout. The console's characters are 8-bit:
// those beyond Latin-1 have no place on its line.
void character(GLFWwindow* window, unsigned int codepoint) {
    const bool taken = gKeyTaken;
    gKeyTaken = false;
    if (taken || glfwWindowShouldClose(window) || !gConsole->open || codepoint > 255)
        return;
    gConsole->processKey(static_cast<char>(codepoint));
}

void scroll(GLFWwindow*, double, double dy) {
    // A touchpad sends fractions of a notch; the console takes whole ones.
    for (gWheel += dy; gWheel >= 1.0; gWheel -= 1.0)
        gConsole->processKey(ConsoleKey::WheelUp, 0);
    for (; gWheel <= -1.0; gWheel += 1.0)
        gConsole->processKey(ConsoleKey::WheelDown, 0);
}

// Window coordinates to framebuffer pixels, where the console measures its scroll.
int framebufferY(GLFWwindow* window, double y) {
    int w, h, fbw, fbh;
    glfwGetWindowSize(window, &w, &h);
    glfwGetFramebufferSize(window, &fbw, &fbh);
    return static_cast<int>(std::lround(h > 0 ? y * fbh / h : y));
}

void mouse(GLFWwindow* window, int button, int action, int) {
    gMouseButton = button;
    gMouseAction = action;
    gMouseY = framebufferY(window, gCursorY);
    gLastMotionY = -1;
}

void motion(GLFWwindow* window, double, double cursorY) {
    gCursorY = cursorY;
    const int y = framebufferY(window, cursorY);
    int prev = gLastMotionY == -1 ? gMouseY : gLastMotionY;
    gLastMotionY = y;
    int d = y - prev;
    if (gMouseButton != GLFW_MOUSE_BUTTON_LEFT || gMouseAction != GLFW_PRESS)
        return;
    // Dragging down shows older text; steps of one pixel are jitter.
    if (d > 1)
        gConsole->scrollUp(d);
    else if (d < -1)
        gConsole->scrollDown(-d);
}

int fontSizeFor(GLFWwindow* window) {
    float sx = 1.0f, sy = 1.0f;
    glfwGetWindowContentScale(window, &sx, &sy);
    return static_cast<int>(std::lround(kFontSize * sy));
}

// Moved to a screen of another scale: the same text at the same physical size.
void contentScale(GLFWwindow* window, float, float) {
    gConsole->setFontSize(fontSizeFor(window));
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
    glfwSetKeyCallback(window, key);
    glfwSetCharCallback(window, character);
    glfwSetScrollCallback(window, scroll);
    glfwSetMouseButtonCallback(window, mouse);
    glfwSetCursorPosCallback(window, motion);
    glfwSetWindowContentScaleCallback(window, contentScale);

    // Step 2: create the console, drawn with shaders as a core profile needs,
    // and turn on what it does beyond its first form. It sets gConsole, loads
    // "cvar.ini" and registers its built-in functions; it starts open, sliding in.
    new Console(nullptr, nullptr, fontSizeFor(window), 0.75f, ConsoleRenderer::Shader);
    gConsole->enableExtendedMode();

    gConsole->printBoth("Vorlik GLFW Example App version %f\n", static_cast<double>(kDemoVersion));
    gConsole->printBoth("Written by the vorlik developers\n");
    gConsole->printBoth("New releases: see the vorlik project's home page\n\n");
    gConsole->printBoth("PRESS ESCAPE TO EXIT \n(console variables are not saved if this is not "
                        "done)...\n");

    // Type "help" as a user would: it runs, and becomes the newest history entry.
    for (char c : {'h', 'e', 'l', 'p', '\r'})
        gConsole->processKey(c);

    gConsole->print("%s", "");
    gConsole->print("Tip: try adjusting the transparency of the console by setting "
                    "'console.blend'");
    gConsole->print("(exit the app and reload and your transparency value will be restored!!)");

    // Continuous frames drive the slide-in and the blink.
    while (!glfwWindowShouldClose(window)) {
        display();
        glfwSwapBuffers(window);
        glfwPollEvents();
    }

    // Step 5: clean up in reverse. Deleting the console is what writes "cvar.ini";
    // it needs the context still current. Closing the window saves as Escape does.
    delete gConsole;
    glDeleteBuffers(1, &gBuffer);
    glDeleteVertexArrays(1, &gVertexArray);
    glDeleteProgram(gProgram);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
