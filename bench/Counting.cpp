// Counts the process's live heap, for the registry's bytes per name.
#include "Bench.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

// Zero before any dynamic initialisation runs, so allocations made by other files' static
// constructors are counted too.
std::int64_t gLive = 0;
const std::int64_t kChunkHeader = 8; // glibc's size field before each block

void* allocate(std::size_t size) {
    // malloc(0) may return null, which would pass for a failure here, so an empty request takes
    // one byte.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    // Counts what the block occupies, not what was asked: on 64-bit glibc, 20 bytes get 24 usable
    // and add 32.
    gLive += static_cast<std::int64_t>(malloc_usable_size(p)) + kChunkHeader;
    return p;
}

void release(void* p) {
    if (!p)
        return;
    // Must be read before free, and must mirror allocate()'s sum so that each block cancels out.
    gLive -= static_cast<std::int64_t>(malloc_usable_size(p)) + kChunkHeader;
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would terminate the program, so bad_alloc becomes
    // null.
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
// The size passed in is not needed, as release() asks malloc for it.
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace vorlik {
namespace bench {

std::int64_t liveHeapBytes() {
    return gLive;
}

} // namespace bench
} // namespace vorlik
