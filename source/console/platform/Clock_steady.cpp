/*
 * Reads the standard library's steady clock, which never goes backwards, as fractional seconds.
 */
#include "platform/Clock.h"

#include <chrono>

namespace vorlik {
namespace platform {

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace platform
} // namespace vorlik
