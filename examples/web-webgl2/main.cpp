// vorlik-web-demo: how a program compiled for the browser embeds the console,
// step by step. The same host as the GLFW demo (examples/glfw-gl3/), on
// emscripten's GLFW (a WebGL 2 context, typed text, keys): compare them line by
// line. The same scene, banner and commands. The web backend (vorlik::web)
// does the input, the physical Backquote key, the wheel, paste, the pixel
// ratio and the context's loss; what else a page needs is set up here with a
// few lines of the browser's own JavaScript: settings kept in IndexedDB, the
// canvas in device pixels, saving when the page is hidden.
//
// A page is closed, never deleted: no destructor runs when the tab goes away.
// So the host saves after every command that may change a value and when the
// page is hidden, and Escape closes the console and saves instead of ending
// the program.
#include <vorlik/CVar.h>
#include <vorlik/Console.h>
#include <vorlik/GlfwBackend.h>
#include <vorlik/WebBackend.h>

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace vorlik;

namespace {

const float kDemoVersion = 0.5f;
const int kFontSize = 12; // CSS pixels; the console gets this times devicePixelRatio

GLFWwindow* gWindow = nullptr;
bool gPersistent = false;    // the settings folder is kept in IndexedDB
bool gEndRequested = false;  // "exit" or "quit" ran: the console goes at the end of the frame
int gWidth = 0, gHeight = 0; // the canvas in device pixels

//-----------------------------------------------------------------------------
// The scene: a triangle sized by "triangle.size", as in the GLUT demo
//-----------------------------------------------------------------------------

struct Scene {
    GLuint program = 0, vertexArray = 0, buffer = 0;
    GLint projection = -1;
} gScene;

const char* const kVertexShader = R"(#version 300 es
uniform vec2 projection; // x and y scale of an 80 degree perspective, 2 units away
in vec3 position;
in vec3 color;
out vec3 shade;
void main() {
    gl_Position = vec4(position.xy * projection, 0.0, 2.0);
    shade = color;
}
)";

const char* const kFragmentShader = R"(#version 300 es
precision mediump float;
in vec3 shade;
out vec4 fragment;
void main() { fragment = vec4(shade, 1.0); }
)";

GLuint compileShader(GLenum kind, const char* text) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

void createScene() {
    gScene.program = glCreateProgram();
    GLuint vs = compileShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(gScene.program, vs);
    glAttachShader(gScene.program, fs);
    glBindAttribLocation(gScene.program, 0, "position");
    glBindAttribLocation(gScene.program, 1, "color");
    glLinkProgram(gScene.program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    gScene.projection = glGetUniformLocation(gScene.program, "projection");
    glGenVertexArrays(1, &gScene.vertexArray);
    glGenBuffers(1, &gScene.buffer);
    glBindVertexArray(gScene.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gScene.buffer);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

void drawScene() {
    // Declaring a variable every frame is cheap and always sees its current
    // value: the registry keeps it, the handle is only a view.
    CVar size("triangle.size", 1.0f);
    const float s = size.getFloat();
    const float vertices[] = {
        0.0f, s,  0.0f, 1.0f, 0.0f, 0.0f, // top, red
        -s,   -s, 0.0f, 0.0f, s,    0.0f, // left, green
        s,    -s, 0.0f, 0.0f, 0.0f, s,    // right, blue
    };
    const float f = 1.0f / std::tan(40.0f * 3.14159265f / 180.0f);
    const float aspect = gHeight == 0 ? 1.0f : static_cast<float>(gWidth) / gHeight;

    glViewport(0, 0, gWidth, gHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(gScene.program);
    glUniform2f(gScene.projection, f / aspect, f);
    glBindVertexArray(gScene.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gScene.buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
}

//-----------------------------------------------------------------------------
// The page: status line, settings folder, canvas size
//-----------------------------------------------------------------------------

// The page's JavaScript, as the browser reads it.
// clang-format off
// The one-line status under the canvas.
EM_JS(void, showStatus, (const char* text), {
    var status = document.getElementById("status");
    if (status)
        status.textContent = UTF8ToString(text);
});

// Mounts IndexedDB on /settings, makes it the working directory and reads it
// back; then calls startConsole(1), or startConsole(0) where the browser
// refuses IndexedDB (the folder then lives only as long as the page).
EM_JS(void, mountSettings, (), {
    FS.mkdir("/settings");
    FS.mount(IDBFS, {}, "/settings");
    FS.chdir("/settings");
    // One flush at a time: a save asked for while one runs is done after it.
    Module.vorlikSync = {running: false, again: false};
    Module.vorlikFlush = function() {
        var sync = Module.vorlikSync;
        if (sync.running) {
            sync.again = true;
            return;
        }
        sync.running = true;
        FS.syncfs(false, function(error) {
            sync.running = false;
            if (sync.again) {
                sync.again = false;
                Module.vorlikFlush();
            }
        });
    };
    // Where the browser has no IndexedDB at all, IDBFS would abort the program:
    // ask first. A refusal later (a private window) comes back as an error.
    var available = false;
    try {
        available = typeof indexedDB != "undefined" && !!indexedDB;
    } catch (error) {
    }
    if (!available)
        return Module._startConsole(0);
    FS.syncfs(true, function(error) { Module._startConsole(error ? 0 : 1); });
});

EM_JS(void, flushSettings, (), { Module.vorlikFlush(); });

// Saving when the page is hidden: a page is closed, never deleted.
EM_JS(void, installSaveHandlers, (), {
    window.addEventListener("pagehide", function() { Module._saveSettings(); });
    document.addEventListener("visibilitychange", function() {
        if (document.visibilityState == "hidden")
            Module._saveSettings();
    });
});
// clang-format on

// Keeps the canvas's backing store at its CSS size in device pixels, so text
// is sharp on HiDPI screens (the web backend scales the console's font).
void fitCanvas() {
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = static_cast<int>(std::lround(cssWidth * ratio));
    const int height = static_cast<int>(std::lround(cssHeight * ratio));
    if (width != gWidth || height != gHeight) {
        emscripten_set_canvas_element_size("#canvas", width, height);
        gWidth = width;
        gHeight = height;
    }
}

//-----------------------------------------------------------------------------
// Keys
//-----------------------------------------------------------------------------

void saveNow() {
    if (!gConsole)
        return;
    saveCVars();
    if (gPersistent)
        flushSettings();
}

// Step 3, as a page has it: the host's key callback, installed after the
// backend, hands each key to it first and acts on what is left. Escape closes
// the console and saves (a page is closed by its tab, and nothing runs then);
// after Enter, "exit" and "quit" only ask, and any other command may have
// changed a value, so the page saves.
void onKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    if (glfw::key(window, key, scancode, action, mods)) {
        if (gConsole && (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER))
            saveNow();
        return;
    }
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS && gConsole) {
        if (gConsole->open)
            gConsole->toggle();
        saveNow();
    }
}

//-----------------------------------------------------------------------------
// The web's "exit" and "quit"
//-----------------------------------------------------------------------------

// A page cannot end its process: "exit" and "quit" end the program at the end
// of the frame (the console is deleted, which saves), and the status line says
// how to start again.
const char* endFunction(std::vector<std::string>* args) {
    if (!args->empty())
        return "this takes no parameters!";
    gEndRequested = true;
    return "";
}

void endProgram() {
    delete gConsole; // writes "cvar.ini"
    if (gPersistent)
        flushSettings();
    emscripten_cancel_main_loop();
    showStatus("Ended by \"exit\"; the settings are saved. Reload the page to start again.");
}

void frame() {
    fitCanvas();
    web::newFrame();
    if (!gConsole) {
        // The settings are still being read: the scene's variable is declared
        // after the console's, as in the desktop hosts, so "cvar.ini" lists
        // them in the same order.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    drawScene();
    // Step 4: draw the console last, over the scene. It draws nothing while closed.
    gConsole->render();
    if (gEndRequested)
        endProgram();
}

} // namespace

//-----------------------------------------------------------------------------
// Called from the page's JavaScript
//-----------------------------------------------------------------------------

extern "C" {

// Step 2: create the console once the settings folder is read back, so that
// it loads the saved "cvar.ini". It sets gConsole and registers its built-ins.
EMSCRIPTEN_KEEPALIVE void startConsole(int persistent) {
    gPersistent = persistent != 0;
    CVar("exit", endFunction); // before the console: the built-ins keep what is registered
    CVar("quit", endFunction);
    new Console(nullptr, nullptr, kFontSize, 0.75f, ConsoleRenderer::Shader);
    gConsole->enableExtendedMode();
    // Step 3: attach the backend; a paste runs its lines, so the page saves.
    web::PageCallbacks page;
    page.pasted = saveNow;
    page.contextRestored = createScene; // the scene's GL objects went with the old context
    web::attach(gWindow, "#canvas", page);
    glfwSetKeyCallback(gWindow, onKey); // after attach: it calls the backend's forwarder
    CVar name("player.name", "Player One"); // a string variable, saved with the others

    gConsole->printBoth("Vorlik Web Example App version %f\n", static_cast<double>(kDemoVersion));
    gConsole->printBoth("Written by the vorlik developers\n");
    gConsole->printBoth("New releases: see the vorlik project's home page\n\n");
    gConsole->printBoth("PRESS ESCAPE TO CLOSE THE CONSOLE \n(console variables are saved after "
                        "every command)...\n");

    // The help as start-up text: it shows, and stays out of the history, so the
    // first Up of a run recalls what the user typed last time.
    gConsole->executeQuietly("help");

    gConsole->print("%s", "");
    gConsole->print("Tip: try adjusting the transparency of the console by setting "
                    "'console.blend'");
    gConsole->print("(reload the page and your transparency value will be restored!!)");
    gConsole->print("Tip: quotes keep spaces in a text: player.name = \"The Big One\"");
    if (!gPersistent)
        gConsole->addLine("This browser keeps no settings here (IndexedDB is refused): "
                          "values last until the page is closed.",
                          LINE_ERROR);
    showStatus(gPersistent ? "Running: settings are kept in this browser."
                           : "Running: settings are not kept (IndexedDB is refused).");
    saveNow();
}

EMSCRIPTEN_KEEPALIVE void saveSettings() {
    saveNow();
}

// For scripts and tests: what the console holds, as text. Each pointer stays
// valid until the next call of the same function.

// The value of a variable as the prompt shows it; "" for an unknown name or a function.
EMSCRIPTEN_KEEPALIVE const char* variableText(const char* name) {
    static std::string text;
    text.clear();
    if (cvarExists(name)) {
        CVar handle(name, 0); // shares the registered cell and type
        text = cvarValueText(&handle);
    }
    return text.c_str();
}

// The n-th newest scrollback line (0 the newest); "" past the oldest.
EMSCRIPTEN_KEEPALIVE const char* lineText(int n) {
    static std::string text;
    text.clear();
    if (gConsole && n >= 0 && static_cast<std::size_t>(n) < gConsole->scrollback.size())
        text = gConsole->scrollback[static_cast<std::size_t>(n)].text;
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* commandLineText() {
    static std::string text;
    text = gConsole ? gConsole->commandLine : std::string();
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int scrollOffset() {
    return gConsole ? gConsole->scrollOffset : 0;
}

EMSCRIPTEN_KEEPALIVE int consoleOpen() {
    return gConsole && gConsole->open ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int consoleFontSize() {
    return gConsole ? gConsole->fontSize : 0;
}

} // extern "C"

int main() {
    // Step 1: the window and its GL context come first; the console needs both.
    // Emscripten's GLFW makes the canvas the window and, asked for OpenGL ES 3,
    // gives a WebGL 2 context (the build allows WebGL 2 only).
    glfwInit();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_ALPHA_BITS, 0); // an opaque canvas, as a desktop window is
    gWindow = glfwCreateWindow(800, 600, "Vorlik Web Demo", nullptr, nullptr);
    if (!gWindow) {
        showStatus("This browser gives no WebGL 2 context.");
        std::fprintf(stderr, "vorlik-web-demo: no WebGL 2 context\n");
        return 1;
    }
    glfwMakeContextCurrent(gWindow);
    createScene();
    fitCanvas();

    installSaveHandlers();

    // Step 2 runs once the saved settings are read back (startConsole).
    showStatus("Reading the saved settings...");
    mountSettings();
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
