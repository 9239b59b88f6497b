// A tiny host for the round-trip test: declares its variables the way the
// console and the demo do, loads "cvar.ini", applies "name=value" arguments and
// saves. Exits non-zero when an argument cannot be applied.
#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace vorlik;

namespace {

const char* help(std::vector<std::string>*) {
    return "";
}

} // namespace

int main(int argc, char** argv) {
    CVar overlay("console.overlay", 0.75f); // bound before the load, as the console does
    loadCVars();
    CVar size("triangle.size", 1.0f);
    CVar blend("console.blend", 0.75f);
    CVar lines("console.max_lines", 200);
    CVar helpFunc("help", help);

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "expected name=value: %s\n", argv[i]);
            return 2;
        }
        std::string name = arg.substr(0, eq);
        if (!cvarExists(name))
            CVar declared(name, 0); // a name only this run declares, as an integer
        if (!cvarSetFromText(gCVarTrie.findLeaf(name)->cvar, arg.substr(eq + 1))) {
            std::fprintf(stderr, "cannot set %s\n", argv[i]);
            return 1;
        }
    }
    saveCVars();
    return 0;
}
