// Arbitrary bytes as "cvar.ini": load, save, load what was saved, save again.
// No crash, no sanitizer report, and what we write we read back the same: the
// second save equals the first, and so does a save after loading the first
// into an empty registry (what the next run of a program would see).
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterTempDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each input starts from an empty registry, so a finding replays on its own.
    fuzz::freshRegistry();
    writeIni(std::string(reinterpret_cast<const char*>(data), size));
    loadCVars();
    saveCVars();
    const std::string first = readIni();

    loadCVars();
    saveCVars();
    expectSame(first, readIni(), "a save after loading it again");

    fuzz::freshRegistry();
    loadCVars();
    saveCVars();
    expectSame(first, readIni(), "a save after loading it into an empty registry");
    return 0;
}
