// vorlik's GLUT backend: the console wired to the current GLUT window.
//
// It turns GLUT's keyboard, special-key (presses and releases) and mouse callbacks into the
// console's events (Console::keyEvent, textEvent, the pointer and the wheel),
// which decide what each key means. GLUT keeps no list of earlier callbacks,
// so the host hands install() the ones that get what the console leaves; or
// it keeps its own callbacks and calls the forwarders below from them.
//
//     new vorlik::Console(nullptr, nullptr, 12, 0.75f);
//     vorlik::glut::install({hostKeyboard, hostSpecial, nullptr, nullptr});
//
// GLUT has no clipboard and no content scale: a host that has either passes it
// on itself (Console::setClipboard, Console::setDisplayScale). GLUT reports
// characters, not key positions, so the toggle is the backquote character.
// GLUT's thread, the console's thread; inside GLUT's callbacks only (the
// modifiers are read with glutGetModifiers).
#pragma once

namespace vorlik {
namespace glut {

// The host's callbacks for what the console leaves; any may be null.
struct HostCallbacks {
    void (*keyboard)(unsigned char key, int x, int y) = nullptr;
    void (*special)(int key, int x, int y) = nullptr;
    void (*mouse)(int button, int state, int x, int y) = nullptr;
    void (*motion)(int x, int y) = nullptr;
    void (*keyboardUp)(unsigned char key, int x, int y) = nullptr; // releases: always the host's
    void (*specialUp)(int key, int x, int y) = nullptr;
};

// Installs the keyboard, special, their release, mouse and motion callbacks
// of the current window. Needs gConsole by the time the first event comes.
void install(const HostCallbacks& host = {});

// The forwarders, with GLUT's arguments: true when the console took the event.
bool keyboard(unsigned char key);
bool special(int key);
bool keyboardUp(unsigned char key); // a release: false, always the host's
bool specialUp(int key);
bool mouse(int button, int state, int x, int y);
bool motion(int x, int y);

} // namespace glut
} // namespace vorlik
