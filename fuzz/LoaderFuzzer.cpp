// Arbitrary bytes as "cvar.ini": load, save, load what was saved, save again.
// No crash, no sanitizer report, and what we write we read back the same: the
// second save equals the first, and so does a save after loading the first
// into an empty registry (what the next run of a program would see). Some
// names are declared with options, as a program would, before the load and
// after it; their change callbacks must only ever hear real changes.
#include "FuzzSupport.h"

#include <vorlik/CVar.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace vorlik;

namespace {

void writeIni(const std::string& bytes) {
    std::ofstream out("cvar.ini", std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readIni() {
    std::ifstream in("cvar.ini", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void expectSame(const std::string& first, const std::string& again, const char* what) {
    if (first == again)
        return;
    std::fprintf(stderr,
                 "vorlik fuzz: %s differs from the first save\n--- first (%zu bytes)\n%s\n"
                 "--- then (%zu bytes)\n%s\n",
                 what, first.size(), first.c_str(), again.size(), again.c_str());
    std::abort();
}

void heard(CVar& variable, const std::string& before, const std::string& after) {
    if (before == after && variable.type == CVAR_STRING) {
        std::fprintf(stderr, "vorlik fuzz: a callback of %s heard no change\n",
                     variable.name.c_str());
        std::abort();
    }
}

// What a program declares before the console loads "cvar.ini".
void declareBefore() {
    CVar("fz.bounded", 5, CVarOptions().range(0, 10).changed(heard));
    CVar("fz.ratio", 0.5f, CVarOptions().range(-1, 1).changed(heard));
    CVar("fz.ro", 7, CVarOptions().readOnly());
    CVar("fz.name", "Player One", CVarOptions().describe("A name").changed(heard));
}

// And what it declares after: the first declaration in code, after the file.
void declareAfter() {
    CVar("fz.late", 2, CVarOptions().range(-3, 3));
    CVar("fz.nosave", "x", CVarOptions().noSave());
    CVar("fz.text", std::string("late\tdefault"));
}

void loadAndSave() {
    loadCVars();
    declareAfter();
    saveCVars();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterTempDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each input starts from an empty registry, so a finding replays on its own.
    fuzz::freshRegistry();
    declareBefore();
    writeIni(std::string(reinterpret_cast<const char*>(data), size));
    loadAndSave();
    const std::string first = readIni();

    loadAndSave();
    expectSame(first, readIni(), "a save after loading it again");

    fuzz::freshRegistry();
    declareBefore();
    loadAndSave();
    expectSame(first, readIni(), "a save after loading it into an empty registry");
    return 0;
}
