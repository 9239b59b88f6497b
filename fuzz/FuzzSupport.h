// Shared pieces of the fuzz targets: a private working directory, the offscreen
// GL context, a settable clock and a reader that turns input bytes into choices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorlik {
namespace fuzz {

// Moves the process into a fresh temporary directory, removed at exit, so that
// no run reads or writes a "cvar.ini" of the user's or of another run.
void enterTempDir();

// The offscreen context of the tests (EGL, 800x600); aborts when there is none.
void startGL();

// Aborts with a message when GL has recorded an error since the last call.
void checkGL(const char* where);

// Every stopwatch reads this moment once installClock() has run.
extern double gNow;
void installClock();

// Ends the registry and starts an empty one, as if the process had just
// started. Only for targets that hold no handle or node across inputs: the
// variables themselves stay allocated (the registry never frees them).
void freshRegistry();

// Reads choices from the input front to back; past the end every read is 0.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ == end_; }
    std::uint8_t byte() { return p_ == end_ ? 0 : *p_++; }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | byte();
        return v;
    }
    std::string rest() {
        std::string s(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(end_ - p_));
        p_ = end_;
        return s;
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

} // namespace fuzz
} // namespace vorlik
