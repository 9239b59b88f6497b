// Declares a variable at namespace scope, changes it and saves "cvar.ini" in
// the working directory. Prints the value it ends with.
#include <vorlik/CVar.h>

#include <cstdio>

vorlik::CVar gSpeed("player.speed", 1.5f);

int main() {
    vorlik::loadCVars();
    if (!vorlik::cvarSetFromText(&gSpeed, "2.5"))
        return 1;
    vorlik::CVar lives("player.lives", 3);
    vorlik::saveCVars();
    std::printf("player.speed %s\n", vorlik::cvarValueText(&gSpeed).c_str());
    return 0;
}
