// vorlik-sdl2-demo: how an SDL2 program with an OpenGL ES 3.0 context embeds
// the console, step by step. The same host as the GLUT demo (examples/glut-gl1/)
// and the GLFW demo (examples/glfw-gl3/): compare them line by line. The SDL2
// backend (vorlik::sdl2) does the input, the clipboard and the pixel scale;
// the program draws its scene and the console.
//
// The host keeps no pointer of its own: it creates the console with new and
// reaches it through gConsole from then on, also to delete it.
#include <vorlik/CVar.h>
#include <vorlik/Console.h>
#include <vorlik/Sdl2Backend.h>

#include <GLES3/gl3.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace vorlik;

namespace {

const float kDemoVersion = 0.5f;
const int kFontSize = 12; // at one drawable pixel per window pixel; the backend scales it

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

// What the console left to the host; false once the program should end.
// Closing the window ends it as Escape does, so both save.
bool hostEvent(SDL_Window* window, const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)
        return false; // the clean-up below deletes the console
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        reshape(window);
    return e.type != SDL_QUIT;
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
    new Console(nullptr, nullptr, kFontSize, 0.75f, ConsoleRenderer::Shader);
    gConsole->enableExtendedMode();

    // Step 3: attach the backend; every event goes to it first (the loop below).
    // The toggle key is never typed.
    sdl2::attach(window);

    CVar name("player.name", "Player One"); // a string variable, saved with the others
    gConsole->printBoth("Vorlik SDL2 Example App version %f\n", static_cast<double>(kDemoVersion));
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

    // Continuous frames drive the slide-in and the blink. After Escape nothing
    // more reaches the console: it saves what the user saw.
    for (bool running = true; running;) {
        for (SDL_Event e; running && SDL_PollEvent(&e);)
            running = sdl2::processEvent(e) || hostEvent(window, e);
        display();
        SDL_GL_SwapWindow(window);
    }

    // Step 5: clean up in reverse. Deleting the console is what writes "cvar.ini";
    // it needs the context still current. Closing the window saves as Escape does.
    sdl2::detach();
    delete gConsole;
    glDeleteBuffers(1, &gBuffer);
    glDeleteVertexArrays(1, &gVertexArray);
    glDeleteProgram(gProgram);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
