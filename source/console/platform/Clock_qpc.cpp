// Moments from the Windows performance counter.
#include "platform/Clock.h"

#include "platform/Windows.h"

namespace vorlik {
namespace platform {

// Counter and frequency are both read for every moment, the counter first: the
// frequency is fixed at boot, but reading it costs next to nothing.
double monotonicSeconds() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace platform
} // namespace vorlik
