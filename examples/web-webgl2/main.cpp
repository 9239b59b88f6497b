// vorlik-web-demo: how a program compiled for the browser embeds the console,
// step by step. The same host as the GLFW demo (examples/glfw-gl3/), on
// emscripten's GLFW (a WebGL 2 context, typed text, keys): compare them line by
// line. The same scene, banner and commands, the examples' own
// (examples/common/), the scene in WebGL 2 shaders. The web backend (vorlik::web)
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

#include "DemoBanner.h"
#include "DemoFunctions.h"
#include "DemoScene.h"
#include "DemoSpin.h"
#include "DemoVariables.h"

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

const int kFontSize = 12; // CSS pixels; the console gets this times devicePixelRatio

GLFWwindow* gWindow = nullptr;
bool gPersistent = false;    // the settings folder is kept in IndexedDB
bool gEndRequested = false;  // "exit" or "quit" ran: the console goes at the end of the frame
int gWidth = 0, gHeight = 0; // the canvas in device pixels

//-----------------------------------------------------------------------------
// The scene: the examples' triangle, sized by "triangle.size"
//-----------------------------------------------------------------------------

demo::ShaderScene gScene("#version 300 es");

// The scene's GL objects, made again when the browser gives back a lost
// context (the old ones went with it), for the canvas's current size.
void createScene() {
    gScene.create();
    gScene.reshape(gWidth, gHeight);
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
        gScene.reshape(gWidth, gHeight);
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
// The keys the console left to the host, for the page's tests to read.
std::string gHostKeys;

void onKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    if (glfw::key(window, key, scancode, action, mods)) {
        if (gConsole && (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER))
            saveNow();
        return;
    }
    gHostKeys += action == GLFW_PRESS ? "press " : action == GLFW_RELEASE ? "release " : "repeat ";
    gHostKeys += std::to_string(key) + "\n";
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
        gScene.clear();
        return;
    }
    gScene.draw(demo::triangleSize(), demo::spinAngle());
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
    demo::registerFunctions(); // "add", the demo's own function
    gConsole->enableExtendedMode();
    demo::registerTypedCommand(); // "spawn", checked and completed by the console
    // The game's own binds (F1, and R held to turn the triangle): the console runs
    // them while closed, before this host sees the key; "binds.cfg" keeps the user's.
    demo::bindDemoKeys();
    // Step 3: attach the backend; a paste runs its lines, so the page saves.
    web::PageCallbacks page;
    page.pasted = saveNow;
    page.contextRestored = createScene; // the scene's GL objects went with the old context
    web::attach(gWindow, "#canvas", page);
    glfwSetKeyCallback(gWindow, onKey); // after attach: it calls the backend's forwarder

    // The banner, the help and the tips; a page saves after every command.
    demo::StartUpText text{"Web"};
    text.leaving = "PRESS ESCAPE TO CLOSE THE CONSOLE \n(console variables are saved after "
                   "every command)...\n";
    text.restored = "(reload the page and your transparency value will be restored!!)";
    demo::showStartUpText(text);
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

// What the host's key callback got since the last call, one key a line
// ("press 265"), and forgets it.
EMSCRIPTEN_KEEPALIVE const char* hostKeysSeen() {
    static std::string seen;
    seen.swap(gHostKeys);
    gHostKeys.clear();
    return seen.c_str();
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
