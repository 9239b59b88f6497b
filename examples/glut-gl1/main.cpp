// vorlik-demo: how a GLUT program embeds the console, step by step.
//
// The scene, the banner and the demo's variables are the examples' own
// (examples/common/); this file is the GLUT wiring. In classic mode the
// keyboard and the mouse handlers below are the host's code, calling the
// console's classic operations; with --extended the GLUT backend turns GLUT's
// callbacks into the console's events, and the console decides what each
// key means.
//
// The host keeps no pointer of its own: it creates the console with new and
// reaches it through gConsole from then on, also to delete it.
#include <vorlik/Console.h>
#include <vorlik/GlutBackend.h>

#include "Clipboard.h"
#include "DemoBanner.h"
#include "DemoFunctions.h"
#include "DemoScene.h"
#include "DemoVariables.h"
#include "platform/GL.h" // the platform's GL and GLU headers, in the right order
#include <GL/freeglut.h>

#include <cstdlib>
#include <cstring>

using namespace vorlik;

namespace {

// The mouse as the last button event left it; drags scroll relative to it.
int gMouseButton = 0;  // GLUT_LEFT_BUTTON
int gMouseState = 0;   // GLUT_DOWN
int gMouseY = 0;       // window y at that event, 0 at the top
int gLastMotionY = -1; // y of the previous motion event since then; -1: none yet

void reshape(int w, int h) {
    demo::reshapeFixedFunctionScene(w, h);
}

void display() {
    // Declaring a variable every frame is cheap and always sees its current
    // value: demo::triangleSize declares "triangle.size" and reads it.
    demo::drawFixedFunctionScene(demo::triangleSize());

    // Step 4: draw the console last, over the scene. It draws nothing while closed.
    gConsole->render();
    glutSwapBuffers();
}

// ---- classic mode: the host's own keyboard and mouse handlers --------------

// GLUT's modifier bits as the console's.
int modifiers() {
    const int active = glutGetModifiers();
    return ((active & GLUT_ACTIVE_SHIFT) ? KEYMOD_SHIFT : 0) |
           ((active & GLUT_ACTIVE_CTRL) ? KEYMOD_CTRL : 0) |
           ((active & GLUT_ACTIVE_ALT) ? KEYMOD_ALT : 0);
}

void pasteClipboard() {
    gConsole->paste(demo::clipboardText()); // nothing on the clipboard: nothing pasted
}

// Keys that are no typed character, while the console is open: Ctrl with a
// letter arrives as a control character (Ctrl-A is 1), GLUT's Delete as 127,
// Alt-B and Alt-F as their letters. Backspace, Tab and Enter are not among
// them (8, 9, 13) unless Ctrl or Alt is held with Backspace.
bool editingKey(unsigned char key) {
    const int mods = modifiers();
    if (key == 22) { // Ctrl-V
        pasteClipboard();
        return true;
    }
#ifdef _WIN32
    if (key == 127 && (mods & KEYMOD_CTRL)) { // Windows types Ctrl-Backspace as 127
        gConsole->processKey(ConsoleKey::Backspace, mods);
        return true;
    }
#endif
    if (key == 127) {
        gConsole->processKey(ConsoleKey::Delete, mods);
        return true;
    }
    if (key == 8 && (mods & (KEYMOD_CTRL | KEYMOD_ALT))) {
        gConsole->processKey(ConsoleKey::Backspace, mods);
        return true;
    }
    if (key == 8 || key == 9 || key == 13)
        return false; // Backspace, Tab and Enter: typed as always
    if (key >= 1 && key <= 26) {
        gConsole->processKey(static_cast<ConsoleKey>('a' + key - 1), mods | KEYMOD_CTRL);
        return true;
    }
    if (key < 32) // the rest of the control characters have no meaning here
        return true;
    const unsigned char lower = static_cast<unsigned char>(key | 0x20);
    if ((mods & KEYMOD_ALT) && (lower == 'b' || lower == 'f')) {
        gConsole->processKey(static_cast<ConsoleKey>(lower), mods);
        return true;
    }
    return false;
}

void keyboard(unsigned char key, int, int) {
    // Step 5: deleting the console is what writes "cvar.ini".
    if (key == 27) {
        if (gConsole)
            delete gConsole;
        std::exit(0);
    }
    if (key == 'H')
        glutPostRedisplay();
    else if (key == '`')
        gConsole->toggle();
    // Step 3: forward keys only while the console is open. The test comes after
    // the toggle, so the backquote that opens the console is typed too.
    if (gConsole->open && !editingKey(key))
        gConsole->processKey(static_cast<char>(key));
}

ConsoleKey consoleKey(int glutKey) {
    switch (glutKey) {
    case GLUT_KEY_LEFT:
        return ConsoleKey::Left;
    case GLUT_KEY_RIGHT:
        return ConsoleKey::Right;
    case GLUT_KEY_HOME:
        return ConsoleKey::Home;
    case GLUT_KEY_END:
        return ConsoleKey::End;
    case GLUT_KEY_PAGE_UP:
        return ConsoleKey::PageUp;
    case GLUT_KEY_PAGE_DOWN:
        return ConsoleKey::PageDown;
    case GLUT_KEY_INSERT:
        return ConsoleKey::Insert;
    case GLUT_KEY_DELETE:
        return ConsoleKey::Delete;
    default:
        return static_cast<ConsoleKey>(0); // no meaning
    }
}

void specialKey(int key, int, int) {
    // The history answers whether the console is shown or not.
    if (key == GLUT_KEY_UP)
        gConsole->historyBack();
    else if (key == GLUT_KEY_DOWN)
        gConsole->historyForward();
    else if (!gConsole->open)
        return;
    else if (key == GLUT_KEY_INSERT && (modifiers() & KEYMOD_SHIFT))
        pasteClipboard();
    else
        gConsole->processKey(consoleKey(key), modifiers());
}

void mouse(int button, int state, int, int y) {
    gMouseButton = button;
    gMouseState = state;
    gMouseY = y;
    gLastMotionY = -1;
    // freeglut reports each notch of the wheel as a press of button 3 (up) or 4 (down).
    if (state == GLUT_DOWN && (button == 3 || button == 4))
        gConsole->processKey(button == 3 ? ConsoleKey::WheelUp : ConsoleKey::WheelDown, 0);
}

void motion(int, int y) {
    int prev = gLastMotionY == -1 ? gMouseY : gLastMotionY;
    gLastMotionY = y;
    int d = y - prev;
    if (gMouseButton != GLUT_LEFT_BUTTON || gMouseState != GLUT_DOWN)
        return;
    // Dragging down shows older text; steps of one pixel are jitter.
    if (d > 1)
        gConsole->scrollUp(d);
    else if (d < -1)
        gConsole->scrollDown(-d);
}

// ---- extended mode: the console's events, through the GLUT backend ---------

// The backend takes the keys and the mouse first and the console's own rules
// apply (the backquote toggles and is not typed); this gets the keys it
// leaves, Escape among them.
void extendedKeyboard(unsigned char key, int, int) {
    if (key == 27) {
        if (gConsole)
            delete gConsole;
        std::exit(0);
    }
    if (key == 'H')
        glutPostRedisplay();
}

// Replaces the classic handlers: the backend installs its keyboard, special,
// mouse and motion callbacks in their place.
void attachExtendedInput() {
    gConsole->setClipboard({demo::clipboardText, {}}); // paste only: GLUT owns no selection
    glut::install({extendedKeyboard, nullptr, nullptr, nullptr});
}

// The window manager closed the window. The context is still current here,
// which deleting the console wants: it saves "cvar.ini" as Escape does, and
// the main loop then returns instead of GLUT ending the process.
void windowClosed() {
    if (gConsole)
        delete gConsole;
}

void idle() {
    glutPostRedisplay();
} // continuous frames drive the slide-in and the blink

void windowStatus(int) {}

} // namespace

int main(int argc, char** argv) {
    // Step 1: the window and its GL context come first; the console needs both.
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(300, 50);
    glutInitWindowSize(800, 600);
    glutCreateWindow("Vorlik Demo"); // the title the console's font looks for on Windows
    demo::setUpFixedFunctionScene();

    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(specialKey);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glutIdleFunc(idle);
    glutWindowStatusFunc(windowStatus);
    glutCloseFunc(windowClosed);

    // Step 2: create the console. It sets gConsole, loads "cvar.ini" and
    // registers its built-in functions; it starts open, sliding in. Then the
    // program's own functions ("add"), before anything else is declared.
    new Console(nullptr, nullptr, 12, 0.75f);
    demo::registerFunctions();
    // "--extended": extended mode, among its features the history of earlier
    // runs, and the input through the console's events; glutInit has taken
    // its own arguments out.
    bool extended = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--extended") == 0)
            extended = true;
    if (extended) {
        gConsole->enableExtendedMode();
        demo::registerTypedCommand(); // "spawn", checked and completed by the console
        attachExtendedInput();
    }

    // The banner, the help and the tips. In classic mode "help" is typed as a
    // user would: it runs, and becomes the newest history entry.
    demo::StartUpText text{"GLUT"};
    // Closing the window saves too (windowClosed); classic mode keeps the
    // banner's words of old.
    text.leaving = extended ? demo::kSavesOnEscapeOrClose : demo::kSavesOnEscapeOnly;
    text.extended = extended;
    demo::showStartUpText(text);

    glutMainLoop();

    if (gConsole)
        delete gConsole;
    return 0;
}
