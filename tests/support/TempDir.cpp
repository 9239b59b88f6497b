#include "TestSupport.h"

#include <vorlik/Display.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace vorlik {
namespace test {

void TempDirTest::SetUp() {
    previous = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlik-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);
    dir = pattern;
    std::filesystem::current_path(dir);
}

void TempDirTest::TearDown() {
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

double FakeClock::now = 0.0;

static double readFakeClock() {
    return FakeClock::now;
}

FakeClock::FakeClock() {
    now = 1000.0;
    setStopwatchClock(readFakeClock);
}

FakeClock::~FakeClock() {
    setStopwatchClock(nullptr);
}

} // namespace test
} // namespace vorlik
