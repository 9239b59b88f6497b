// The key test's GLUT host: the console on the GLUT backend, and the host's
// keyboard, special and release callbacks, handed to install, recording what
// the console leaves them (GLUT has no text of its own: a character is its
// key). F1 ends the program. The console draws nothing; GLUT wants a frame.
#include "KeyRecord.h"

#include <vorlik/GlutBackend.h>

#include <GL/freeglut.h>

#include <cstdlib>

namespace {

const char* characterName(unsigned char c) {
    if (c == 27)
        return "Escape";
    if (c >= 1 && c <= 26) // Ctrl with a letter
        return keytest::characterName('a' + c - 1);
    return keytest::characterName(c);
}

const char* specialName(int key) {
    switch (key) {
    case GLUT_KEY_UP:
        return "Up";
    case GLUT_KEY_DOWN:
        return "Down";
    case GLUT_KEY_F1:
        return "F1";
    case GLUT_KEY_CTRL_L:
        return "Control_L";
    case GLUT_KEY_SHIFT_L:
        return "Shift_L";
    case GLUT_KEY_ALT_L:
        return "Alt_L";
    case GLUT_KEY_SUPER_L:
        return "Super_L";
    default:
        return "other";
    }
}

void keyboard(unsigned char c, int, int) {
    keytest::record("press", characterName(c));
}
void keyboardUp(unsigned char c, int, int) {
    keytest::record("release", characterName(c));
}
void special(int key, int, int) {
    keytest::record("press", specialName(key));
    if (key == GLUT_KEY_F1)
        glutLeaveMainLoop();
}
void specialUp(int key, int, int) {
    keytest::record("release", specialName(key));
}

void display() {
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

} // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(320, 240);
    glutCreateWindow("Vorlik Keys GLUT");
    glutIgnoreKeyRepeat(1);
    glutDisplayFunc(display);
    new vorlik::Console(nullptr, nullptr, 12, 0.75f, vorlik::ConsoleRenderer::Headless);
    vorlik::gConsole->enableExtendedMode();
    keytest::bindKeysIfAsked(argc, argv);
    vorlik::glut::HostCallbacks host;
    host.keyboard = keyboard;
    host.special = special;
    host.keyboardUp = keyboardUp;
    host.specialUp = specialUp;
    vorlik::glut::install(host);
    glutMainLoop();
    delete vorlik::gConsole;
    return 0;
}
