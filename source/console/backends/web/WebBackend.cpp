// The web backend: the GLFW backend, and what a page adds to it in a few lines
// of the browser's own JavaScript. The JavaScript only forwards; the console
// decides what each event means.
#include <vorlik/Console.h>
#include <vorlik/GlfwBackend.h>
#include <vorlik/WebBackend.h>

#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>

namespace vorlik {
namespace web {

namespace {

bool gAttached = false;
PageCallbacks gCallbacks;

// clang-format off
// The page's handlers. Capturing on the window, they come before the GLFW
// handlers emscripten installs, and keep the browser from acting on keys the
// console uses. Ctrl-C, Ctrl-V and Ctrl-X stay the browser's: its paste event
// is the only way a page reads the clipboard.
EM_JS(void, vorlikInstallPage, (const char* selector), {
    var canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas)
        return;
    window.addEventListener("blur", function() { Module._vorlikWebFocusLost(); });
    window.addEventListener("keydown", function(event) {
        if (event.code == "Backquote") {
            event.preventDefault(); // also keeps its character from being typed
            event.stopImmediatePropagation();
            Module._vorlikWebToggle(event.repeat ? 1 : 0);
            return;
        }
        if (document.activeElement != canvas)
            return;
        var navigation = ["Tab", "Backspace", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
                          "PageUp", "PageDown", "Home", "End", "Escape", "Insert", "Delete"];
        var chord = (event.ctrlKey || event.altKey) && /^Key[A-Z]$/.test(event.code) &&
                    !(event.ctrlKey && /^Key[CVX]$/.test(event.code));
        if (navigation.indexOf(event.key) >= 0 || chord)
            event.preventDefault();
    }, true);
    canvas.addEventListener("wheel", function(event) {
        event.preventDefault();
        var step = event.deltaMode == 0 ? 100 : event.deltaMode == 1 ? 3 : 1;
        var notches = Math.max(1, Math.round(Math.abs(event.deltaY) / step));
        if (event.deltaY != 0)
            Module._vorlikWebWheel(event.deltaY < 0 ? notches : -notches);
    }, {passive: false});
    document.addEventListener("paste", function(event) {
        if (document.activeElement != canvas)
            return;
        var text = event.clipboardData ? event.clipboardData.getData("text/plain") : "";
        event.preventDefault();
        if (text)
            Module.ccall("vorlikWebPaste", null, ["string"], [text]);
    });
    canvas.addEventListener("webglcontextlost", function(event) {
        event.preventDefault(); // asks the browser to restore it
        Module._vorlikWebContext(0);
    });
    canvas.addEventListener("webglcontextrestored", function() { Module._vorlikWebContext(1); });
    canvas.focus();
});

// Copying: the page's clipboard, where the browser allows it.
EM_JS(void, vorlikCopy, (const char* text), {
    if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(UTF8ToString(text)).catch(function() {});
});
// clang-format on

bool live() {
    return gAttached && gConsole;
}

} // namespace

bool attach(GLFWwindow* window, const char* canvasSelector, const PageCallbacks& callbacks) {
    if (gAttached || !glfw::attach(window))
        return false;
    gAttached = true;
    gCallbacks = callbacks;
    // The clipboard is read only in the browser's paste event: Ctrl-V asks for
    // it, and the paste comes from the page's handler.
    gConsole->setClipboard(
        {[] { return std::string(); }, [](const std::string& text) { vorlikCopy(text.c_str()); }});
    newFrame();
    static bool installed = false; // the page keeps its handlers; they check live()
    if (!installed)
        vorlikInstallPage(canvasSelector);
    installed = true;
    return true;
}

void detach() {
    if (!gAttached)
        return;
    glfw::detach();
    gAttached = false;
    gCallbacks = PageCallbacks{};
}

void newFrame() {
    if (live())
        gConsole->setDisplayScale(static_cast<float>(emscripten_get_device_pixel_ratio()));
}

} // namespace web
} // namespace vorlik

// Called from the page's handlers.
extern "C" {

EMSCRIPTEN_KEEPALIVE void vorlikWebToggle(int repeat) {
    if (vorlik::web::live())
        vorlik::gConsole->keyEvent(vorlik::ConsoleKey::Toggle, repeat ? vorlik::KEYMOD_REPEAT : 0);
}

EMSCRIPTEN_KEEPALIVE void vorlikWebFocusLost() {
    if (vorlik::web::live())
        vorlik::gConsole->focusLost(); // held keys send no keyup to a page that lost focus
}

EMSCRIPTEN_KEEPALIVE void vorlikWebWheel(int notches) {
    if (vorlik::web::live())
        vorlik::gConsole->wheelEvent(notches);
}

EMSCRIPTEN_KEEPALIVE void vorlikWebPaste(const char* text) {
    if (!vorlik::web::live() || !vorlik::gConsole->pasteEvent(text)) // taken while open
        return;
    if (vorlik::web::gCallbacks.pasted)
        vorlik::web::gCallbacks.pasted();
}

EMSCRIPTEN_KEEPALIVE void vorlikWebContext(int restored) {
    if (!vorlik::web::live())
        return;
    if (restored) {
        vorlik::gConsole->restoreContext();
        if (vorlik::web::gCallbacks.contextRestored)
            vorlik::web::gCallbacks.contextRestored();
    } else {
        vorlik::gConsole->releaseContext();
        if (vorlik::web::gCallbacks.contextLost)
            vorlik::web::gCallbacks.contextLost();
    }
}

} // extern "C"
