// Declares a variable at namespace scope, changes it and saves "cvar.ini" in
// the working directory. Prints the value it ends with. Compiled as C++14: the
// public headers ask no more of a program that includes them.
#include <vorlik/CVar.h>
#include <vorlik/Console.h>

#include <cstdio>

vorlik::CVar gSpeed("player.speed", 1.5f);

int main(int argc, char**) {
    // Never run, but linked: the console brings in everything the library
    // needs (GL, FreeType, fontconfig, threads), which a link with the
    // package's flags must resolve.
    if (argc > 99)
        delete new vorlik::Console(nullptr, nullptr, 12, 0.75f, vorlik::ConsoleRenderer::Headless);
    vorlik::loadCVars();
    if (!vorlik::cvarSetFromText(&gSpeed, "2.5"))
        return 1;
    vorlik::CVar lives("player.lives", 3);
    vorlik::saveCVars();
    std::printf("player.speed %s\n", vorlik::cvarValueText(&gSpeed).c_str());
    return 0;
}
