// The platform's monotonic clock, one implementation per platform.
#pragma once

namespace vorlik {
namespace platform {

double monotonicSeconds(); // seconds from an arbitrary origin; sub-millisecond resolution

} // namespace platform
} // namespace vorlik
