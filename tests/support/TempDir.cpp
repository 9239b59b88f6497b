// The fixtures of TestSupport.h. readFile reads in text mode, as the library
// does, so on Windows a test sees "cvar.ini" with LF line ends whatever the
// platform writes; tests of the bytes on disk there read the file themselves.
#include "TestSupport.h"

#include <vorlik/Display.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
#include <direct.h>
#include <io.h>
#include <string.h>
#else
#include <unistd.h>
#endif

namespace vorlik {
namespace test {

namespace {

// A new directory from a template ending in "XXXXXX"; false when none can be made.
bool makeTempDirectory(std::string* path) {
#if defined(_WIN32)
    const std::string pattern = *path;
    for (int attempt = 0; attempt < 26; ++attempt) {
        std::string candidate = pattern;
        if (_mktemp_s(&candidate[0], candidate.size() + 1) != 0)
            return false;
        if (_mkdir(candidate.c_str()) == 0) {
            *path = candidate;
            return true;
        }
    }
    return false;
#else
    return ::mkdtemp(&(*path)[0]) != nullptr;
#endif
}

double readFakeClock() {
    return FakeClock::now;
}

} // namespace

void TempDirTest::SetUp() {
    previous = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlik-test-XXXXXX").string();
    ASSERT_TRUE(makeTempDirectory(&pattern));
    dir = pattern;
    std::filesystem::current_path(dir);
}

void TempDirTest::TearDown() {
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path); // text mode: CR LF reads as LF on Windows
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

double FakeClock::now = 0.0;

FakeClock::FakeClock() {
    now = 1000.0;
    setStopwatchClock(readFakeClock);
}

FakeClock::~FakeClock() {
    setStopwatchClock(nullptr);
}

} // namespace test
} // namespace vorlik
