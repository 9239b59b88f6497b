// One run of a host in extended mode, for the history round trip: enters each
// argument as typed lines, then prints every line Up reaches, newest first,
// one a line, and deletes the console (which saves). "--plain" as the first
// argument leaves extended mode off; "--search TEXT" prints the prompt that
// Ctrl-R and TEXT show instead of entering anything more.
#include <vorlik/Console.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace vorlik;

int main(int argc, char** argv) {
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless); // nothing here draws
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--plain") == 0)
        ++first;
    else
        gConsole->enableExtendedMode();
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--search") == 0 && i + 1 < argc) {
            gConsole->processKey(static_cast<ConsoleKey>('r'), KEYMOD_CTRL);
            for (const char* c = argv[i + 1]; *c; ++c)
                gConsole->processKey(*c);
            std::printf("search: %s\n", gConsole->promptText().c_str());
            gConsole->processKey(static_cast<ConsoleKey>('g'), KEYMOD_CTRL);
            break;
        }
        for (const char* c = argv[i]; *c; ++c)
            gConsole->processKey(*c);
        gConsole->processKey(13);
    }
    for (int before = -1; gConsole->historyIndex != before;) {
        before = gConsole->historyIndex;
        gConsole->historyBack();
        if (gConsole->historyIndex != before)
            std::printf("%s\n", gConsole->commandLine.c_str());
    }
    delete gConsole;
    return 0;
}
