#include "FuzzSupport.h"

#include "OffscreenGL.h"

#include <vorlik/CVarTrie.h>
#include <vorlik/Display.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <unistd.h>

namespace vorlik {
namespace fuzz {

namespace {

std::string gTempDir;

void removeTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(gTempDir, ignored);
}

double readNow() {
    return gNow;
}

} // namespace

double gNow = 1000.0;

void enterTempDir() {
    // Memory-backed when the system has it: every save ends in fsync, which on a
    // disk would make the loader target a hundred times slower.
    std::error_code error;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vorlik-fuzz-XXXXXX").string();
    if (!::mkdtemp(&pattern[0]) || ::chdir(pattern.c_str()) != 0) {
        std::perror("vorlik fuzz: temporary directory");
        std::abort();
    }
    gTempDir = pattern;
    std::atexit(removeTempDir);
}

void startGL() {
    if (!test::makeOffscreenContextCurrent()) {
        std::fprintf(stderr, "vorlik fuzz: no offscreen GL context\n");
        std::abort();
    }
    glViewport(0, 0, test::kWidth, test::kHeight);
}

void checkGL(const char* where) {
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "vorlik fuzz: GL error 0x%x after %s\n", error, where);
        std::abort();
    }
}

void installClock() {
    setStopwatchClock(readNow);
}

void freshRegistry() {
    // The registry's own end and a new start, as at process start: its
    // destructor frees the nodes and drops whatever refers to them.
    gCVarTrie.~CVarTrie();
    new (&gCVarTrie) CVarTrie(CVarTrie::LazyRoot{});
}

} // namespace fuzz
} // namespace vorlik
