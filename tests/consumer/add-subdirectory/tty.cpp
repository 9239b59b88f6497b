// The terminal backend as a server would use it: a console with no GL, the
// lines of standard input run, the output printed. Ends with its input.
#include <vorlik/TerminalBackend.h>

int main() {
    new vorlik::Console(nullptr, nullptr, 12, 0.75f, vorlik::ConsoleRenderer::Headless);
    vorlik::gConsole->scrollback.clear(); // only what the input's lines print
    vorlik::TerminalBackend terminal;
    while (terminal.poll(50)) {
    }
    terminal.detach();
    delete vorlik::gConsole;
    return 0;
}
