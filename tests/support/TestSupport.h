// Fixtures shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vorlik {
namespace test {

// The demo window's size: every host's window, the offscreen contexts'
// pbuffers, and the size cells of a console that no context gives a viewport.
const int kWidth = 800;
const int kHeight = 600;

// Runs each test in a fresh, empty temporary working directory (removed after),
// so nothing reads or writes a "cvar.ini" of another test or of the user.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string dir;      // the temporary directory, now the working directory
    std::string previous; // the working directory before
};

std::string readFile(const std::string& path);                        // "" when missing
void writeFile(const std::string& path, const std::string& contents); // replaces the file

// The time every stopwatch reads while a test holds a FakeClock.
class FakeClock {
public:
    FakeClock();  // installs itself at time 1000.0 s
    ~FakeClock(); // restores the platform clock
    void set(double seconds) { now = seconds; }
    void advance(double seconds) { now += seconds; }
    static double now;
};

} // namespace test
} // namespace vorlik
