// The GLUT backend: GLUT's characters, special keys and mouse as the
// console's events. The console decides what a key means; this file only
// translates.
#include <vorlik/Console.h>
#include <vorlik/GlutBackend.h>

#include <GL/freeglut.h>

namespace vorlik {
namespace glut {

namespace {

HostCallbacks gHost;

int consoleModifiers() {
    const int active = glutGetModifiers();
    return ((active & GLUT_ACTIVE_SHIFT) ? KEYMOD_SHIFT : 0) |
           ((active & GLUT_ACTIVE_CTRL) ? KEYMOD_CTRL : 0) |
           ((active & GLUT_ACTIVE_ALT) ? KEYMOD_ALT : 0);
}

// GLUT reports Ctrl with a letter as its control character (Ctrl-A is 1),
// Delete as 127, and Backspace, Tab and Enter as 8, 9 and 13.
ConsoleKey keyOfCharacter(unsigned char c, int mods) {
    switch (c) {
    case 27:
        return ConsoleKey::Escape;
    case '`':
        return ConsoleKey::Toggle;
    case 8:
        return ConsoleKey::Backspace;
    case 9:
        return ConsoleKey::Tab;
    case 13:
        return ConsoleKey::Enter;
    case 127:
        // Windows types Ctrl-Backspace as 127.
        return (mods & KEYMOD_CTRL) ? ConsoleKey::Backspace : ConsoleKey::Delete;
    default:
        break;
    }
    if (c >= 1 && c <= 26)
        return ConsoleKey('a' + c - 1);
    if (c < 32 || c > 126)
        return ConsoleKey::Other;
    return ConsoleKey(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

ConsoleKey keyOfSpecial(int key) {
    switch (key) {
    case GLUT_KEY_LEFT:
        return ConsoleKey::Left;
    case GLUT_KEY_RIGHT:
        return ConsoleKey::Right;
    case GLUT_KEY_UP:
        return ConsoleKey::Up;
    case GLUT_KEY_DOWN:
        return ConsoleKey::Down;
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
    case GLUT_KEY_F3:
        return ConsoleKey::F3;
    default:
        break;
    }
    // freeglut reports the modifiers alone as special keys too, both sides.
    switch (key) {
    case GLUT_KEY_SHIFT_L:
    case GLUT_KEY_SHIFT_R:
    case GLUT_KEY_CTRL_L:
    case GLUT_KEY_CTRL_R:
    case GLUT_KEY_ALT_L:
    case GLUT_KEY_ALT_R:
    case GLUT_KEY_SUPER_L:
    case GLUT_KEY_SUPER_R:
        return ConsoleKey::Modifier;
    default:
        return ConsoleKey::Other;
    }
}

// GLUT tells no key's place: its function keys are named here, and every
// other key is told from what it types (the console's fallback), so a bind
// on a letter follows the layout in this backend alone.
const char* specialPosition(int key) {
    static const char* const kFunctionKeys[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                                "f7", "f8", "f9", "f10", "f11", "f12"};
    if (key >= GLUT_KEY_F1 && key <= GLUT_KEY_F12)
        return kFunctionKeys[key - GLUT_KEY_F1];
    switch (key) {
    case GLUT_KEY_SHIFT_L:
    case GLUT_KEY_SHIFT_R:
        return "shift";
    case GLUT_KEY_CTRL_L:
    case GLUT_KEY_CTRL_R:
        return "ctrl";
    case GLUT_KEY_ALT_L:
    case GLUT_KEY_ALT_R:
        return "alt";
    default:
        return nullptr; // told from the console's key
    }
}

void onKeyboard(unsigned char key, int x, int y) {
    if (!keyboard(key) && gHost.keyboard)
        gHost.keyboard(key, x, y);
}
void onSpecial(int key, int x, int y) {
    if (!special(key) && gHost.special)
        gHost.special(key, x, y);
}
void onKeyboardUp(unsigned char key, int x, int y) {
    if (!keyboardUp(key) && gHost.keyboardUp)
        gHost.keyboardUp(key, x, y);
}
void onSpecialUp(int key, int x, int y) {
    if (!specialUp(key) && gHost.specialUp)
        gHost.specialUp(key, x, y);
}
void onMouse(int button, int state, int x, int y) {
    if (!mouse(button, state, x, y) && gHost.mouse)
        gHost.mouse(button, state, x, y);
}
void onMotion(int x, int y) {
    motion(x, y);
    if (gHost.motion) // the host follows the pointer even through a drag
        gHost.motion(x, y);
}

} // namespace

void install(const HostCallbacks& host) {
    gHost = host;
    glutKeyboardFunc(onKeyboard);
    glutSpecialFunc(onSpecial);
    glutKeyboardUpFunc(onKeyboardUp);
    glutSpecialUpFunc(onSpecialUp);
    glutMouseFunc(onMouse);
    glutMotionFunc(onMotion);
}

bool keyboard(unsigned char c) {
    if (!gConsole)
        return false;
    // One callback is both the key and its text: the key first, then the text
    // (which the console drops when it acted on the key), as other toolkits send them.
    const int mods = consoleModifiers();
    const ConsoleKey key = keyOfCharacter(c, mods);
    const bool chord = c >= 1 && c <= 26 && key != ConsoleKey::Backspace &&
                       key != ConsoleKey::Tab && key != ConsoleKey::Enter;
    bool taken = gConsole->keyEvent(key, chord ? mods | KEYMOD_CTRL : mods);
    if (c >= 32 && c != 127)
        taken = gConsole->textEvent(c) || taken;
    return taken;
}

bool special(int key) {
    return gConsole && gConsole->keyEvent(keyOfSpecial(key), consoleModifiers(), specialPosition(key));
}

bool keyboardUp(unsigned char c) {
    if (!gConsole)
        return false;
    const int mods = consoleModifiers();
    return gConsole->keyEvent(keyOfCharacter(c, mods), mods | KEYMOD_RELEASE);
}

bool specialUp(int key) {
    return gConsole && gConsole->keyEvent(keyOfSpecial(key), consoleModifiers() | KEYMOD_RELEASE,
                                          specialPosition(key));
}

bool mouse(int button, int state, int x, int y) {
    if (!gConsole)
        return false;
    // freeglut reports each notch of the wheel as a press of button 3 (up) or 4 (down).
    if (button == 3 || button == 4)
        return state == GLUT_DOWN && gConsole->wheelEvent(button == 3 ? 1.0 : -1.0);
    // The console's buttons are left, right, middle (GLUT's 0, 2, 1), then the side ones.
    const int b = button == GLUT_RIGHT_BUTTON    ? 1
                  : button == GLUT_MIDDLE_BUTTON ? 2
                  : button >= 7                  ? button - 4
                                                 : button;
    return gConsole->pointerButton(b, state == GLUT_DOWN, x, y, consoleModifiers());
}

bool motion(int x, int y) {
    return gConsole && gConsole->pointerMove(x, y);
}

} // namespace glut
} // namespace vorlik
