// One run of a host in extended mode with a string variable "host.title", for
// the UTF-8 round trip: pastes each argument as a line of its own (each line
// break enters it), then prints every line Up reaches, newest first, and the
// variable's text, one a line, and deletes the console (which saves).
#include <vorlik/Console.h>

#include <cstdio>
#include <string>

using namespace vorlik;

int main(int argc, char** argv) {
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless); // nothing here draws
    gConsole->enableExtendedMode();
    static CVar title("host.title", "untitled");
    for (int i = 1; i < argc; ++i)
        gConsole->paste(std::string(argv[i]) + "\n");
    for (int before = -1; gConsole->historyIndex != before;) {
        before = gConsole->historyIndex;
        gConsole->historyBack();
        if (gConsole->historyIndex != before)
            std::printf("%s\n", gConsole->commandLine.c_str());
    }
    std::printf("title: %s\n", title.getString().c_str());
    delete gConsole;
    return 0;
}
