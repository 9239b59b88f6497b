// vorlik-sdl2-demo: how an SDL2 program with an OpenGL ES 3.0 context embeds
// the console, step by step. The same host as the GLUT demo (source/demo/) and
// the GLFW demo (source/demo-glfw/): compare them line by line.
//
// The host keeps no pointer of its own: it creates the console with new and
// reaches it through gConsole from then on, also to delete it.
#include <vorlik/CVar.h>
#include <vorlik/Console.h>

#include <GLES3/gl3.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace vorlik;

namespace {

const float kDemoVersion = 0.5f;
const int kFontSize = 12; // at one drawable pixel per window pixel

// The mouse as the last button event left it; drags scroll relative to it.
// Positions are drawable pixels, the console's own, 0 at the top.
int gMouseButton = SDL_BUTTON_LEFT;
int gMouseState = SDL_RELEASED; // the pointer moves over the window unpressed
int gMouseY = 0;                // y at that event
int gLastMotionY = -1;          // y of the previous motion event since then; -1: none yet
int gFontSize = 0;              // the size the console was last given

// A key the host acted on (the toggle, a paste, an editing key) must not also
// be typed: its text event, when the layout gives one, comes right after it.
bool gKeyTaken = false;

// ---- the scene: the GLUT demo's triangle, in a shader ---------------------

const char* const kVertexShader = R"(#version 300 es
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
const char* const kFragmentShader = R"(#version 300 es
precision mediump float;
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
        std::fprintf(stderr, "vorlik-sdl2-demo: shader: %s\n", log);
    }
    return shader;
}

void initGL() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepthf(1.0f);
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

// Drawable pixels per window pixel: above 1 on a HiDPI screen.
float pixelRatio(SDL_Window* window) {
    int w, h, dw, dh;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    return h > 0 ? static_cast<float>(dh) / h : 1.0f;
}

// The viewport is the drawable's size, which on a HiDPI screen is larger than
// the window's: that is what keeps the console's text sharp.
void reshape(SDL_Window* window) {
    int w, h;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    // 80 degrees of view, planes at 1 and 5000, then 2 units into the screen.
    const float aspect = h == 0 ? static_cast<float>(w) : static_cast<float>(w) / h;
    const float f = 1.0f / std::tan(40.0f * 3.14159265f / 180.0f), n = 1.0f, z = 5000.0f;
    const float a = (z + n) / (n - z), b = 2.0f * z * n / (n - z);
    const float projection[16] = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, a, -1, 0, 0, b - 2 * a, 2};
    glUseProgram(gProgram);
    glUniformMatrix4fv(gProjection, 1, GL_FALSE, projection);
    // Moved to a screen of another scale: the same text at the same physical size.
    const int fontSize = static_cast<int>(std::lround(kFontSize * pixelRatio(window)));
    if (gConsole && fontSize != gFontSize)
        gConsole->setFontSize(fontSize);
    gFontSize = fontSize;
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

int consoleModifiers(Uint16 mod) {
    return (mod & KMOD_SHIFT ? KEYMOD_SHIFT : 0) | (mod & KMOD_CTRL ? KEYMOD_CTRL : 0) |
           (mod & KMOD_ALT ? KEYMOD_ALT : 0);
}

// The console's name for a key that is not a typed character, or 0.
ConsoleKey editingKey(SDL_Keycode sym, Uint16 mod) {
    static const struct {
        SDL_Keycode from;
        ConsoleKey to;
    } kKeys[] = {
        {SDLK_LEFT, ConsoleKey::Left},     {SDLK_RIGHT, ConsoleKey::Right},
        {SDLK_HOME, ConsoleKey::Home},     {SDLK_END, ConsoleKey::End},
        {SDLK_PAGEUP, ConsoleKey::PageUp}, {SDLK_PAGEDOWN, ConsoleKey::PageDown},
        {SDLK_INSERT, ConsoleKey::Insert}, {SDLK_DELETE, ConsoleKey::Delete},
    };
    for (const auto& k : kKeys)
        if (k.from == sym)
            return k.to;
    // Ctrl-W, Alt-B: a key code is the letter the layout puts on the key.
    if ((mod & (KMOD_CTRL | KMOD_ALT)) && sym >= SDLK_a && sym <= SDLK_z)
        return ConsoleKey(sym);
    return ConsoleKey(0);
}

// Step 3: forward keys only while the console is open; the history answers
// whether the console is shown or not. False once Escape asks to end.
bool keyDown(const SDL_KeyboardEvent& e) {
    const int modifiers = consoleModifiers(e.keysym.mod);
    const ConsoleKey editing = editingKey(e.keysym.sym, e.keysym.mod);
    if (e.keysym.sym == SDLK_ESCAPE) {
        return false; // the clean-up below deletes the console
    } else if (e.keysym.scancode == SDL_SCANCODE_GRAVE) {
        // The key left of 1, whatever the layout prints on it. It is not typed.
        if (!e.repeat)
            gConsole->toggle();
        gKeyTaken = true;
    } else if (e.keysym.sym == SDLK_UP) {
        gConsole->historyBack();
    } else if (e.keysym.sym == SDLK_DOWN) {
        gConsole->historyForward();
    } else if (!gConsole->open) {
        return true;
    } else if ((editing == ConsoleKey('v') && modifiers == KEYMOD_CTRL) ||
               (editing == ConsoleKey::Insert && modifiers == KEYMOD_SHIFT)) {
        char* text = SDL_GetClipboardText(); // "" when there is none; ours to free
        gConsole->paste(text ? text : "");
        SDL_free(text);
        gKeyTaken = true;
    } else if (editing != ConsoleKey(0)) {
        gConsole->processKey(editing, modifiers);
        gKeyTaken = true;
    } else if (e.keysym.sym == SDLK_RETURN || e.keysym.sym == SDLK_KP_ENTER ||
               e.keysym.sym == SDLK_TAB || e.keysym.sym == SDLK_BACKSPACE) {
        // With Ctrl or Alt these are editing keys (Ctrl-Backspace); else what they type.
        const char c = e.keysym.sym == SDLK_TAB         ? '\t'
                       : e.keysym.sym == SDLK_BACKSPACE ? '\b'
                                                        : '\r';
        if (modifiers & (KEYMOD_CTRL | KEYMOD_ALT))
            gConsole->processKey(ConsoleKey(c), modifiers);
        else
            gConsole->processKey(c);
    }
    return true;
}

// Typed text comes as UTF-8. The console's characters are 8-bit: Latin-1's
// two-byte sequences become their character, longer ones have no place on its line.
void textInput(const char* text) {
    const bool taken = gKeyTaken;
    gKeyTaken = false;
    if (taken || !gConsole->open)
        return;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80)
            gConsole->processKey(static_cast<char>(*p));
        else if ((*p == 0xC2 || *p == 0xC3) && (p[1] & 0xC0) == 0x80) {
            gConsole->processKey(static_cast<char>(((p[0] & 0x03) << 6) | (p[1] & 0x3F)));
            ++p;
        }
    }
}

void wheel(const SDL_MouseWheelEvent& e) {
    const int notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
    for (int i = 0; i < notches; ++i)
        gConsole->processKey(ConsoleKey::WheelUp, 0);
    for (int i = 0; i > notches; --i)
        gConsole->processKey(ConsoleKey::WheelDown, 0);
}

void mouse(SDL_Window* window, const SDL_MouseButtonEvent& e) {
    gMouseButton = e.button;
    gMouseState = e.state;
    gMouseY = static_cast<int>(std::lround(e.y * pixelRatio(window)));
    gLastMotionY = -1;
}

void motion(SDL_Window* window, const SDL_MouseMotionEvent& e) {
    const int y = static_cast<int>(std::lround(e.y * pixelRatio(window)));
    int prev = gLastMotionY == -1 ? gMouseY : gLastMotionY;
    gLastMotionY = y;
    int d = y - prev;
    if (gMouseButton != SDL_BUTTON_LEFT || gMouseState != SDL_PRESSED)
        return;
    // Dragging down shows older text; steps of one pixel are jitter.
    if (d > 1)
        gConsole->scrollUp(d);
    else if (d < -1)
        gConsole->scrollDown(-d);
}

// One event to the host or the console; false once the program should end.
bool handle(SDL_Window* window, const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        gKeyTaken = false;
        if (e.type == SDL_KEYDOWN)
            return keyDown(e.key);
    } else if (e.type == SDL_TEXTINPUT) {
        textInput(e.text.text);
    } else if (e.type == SDL_MOUSEWHEEL) {
        wheel(e.wheel);
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        mouse(window, e.button);
    } else if (e.type == SDL_MOUSEMOTION) {
        motion(window, e.motion);
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        reshape(window);
    } else if (e.type == SDL_QUIT) {
        return false;
    }
    return true;
}

} // namespace

int main(int, char**) {
    // Step 1: the window and its GL context come first; the console needs both.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "vorlik-sdl2-demo: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("Vorlik SDL2 Demo", 300, 50, 800, 600,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "vorlik-sdl2-demo: no OpenGL ES 3.0 window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    initGL();
    reshape(window);
    SDL_StartTextInput();

    // Step 2: create the console, drawn with shaders as OpenGL ES needs, and
    // turn on what it does beyond its first form. It sets gConsole, loads
    // "cvar.ini" and registers its built-in functions; it starts open, sliding in.
    new Console(nullptr, nullptr, gFontSize, 0.75f, ConsoleRenderer::Shader);
    gConsole->enableExtendedMode();

    gConsole->printBoth("Vorlik SDL2 Example App version %f\n", static_cast<double>(kDemoVersion));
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

    // Continuous frames drive the slide-in and the blink. After Escape nothing
    // more reaches the console: it saves what the user saw.
    for (bool running = true; running;) {
        for (SDL_Event e; running && SDL_PollEvent(&e);)
            running = handle(window, e);
        display();
        SDL_GL_SwapWindow(window);
    }

    // Step 5: clean up in reverse. Deleting the console is what writes "cvar.ini";
    // it needs the context still current. Closing the window saves as Escape does.
    delete gConsole;
    glDeleteBuffers(1, &gBuffer);
    glDeleteVertexArrays(1, &gVertexArray);
    glDeleteProgram(gProgram);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
