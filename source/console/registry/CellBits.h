// The four bytes of a variable's cell, stored and read as one atomic word so
// that any thread may read a number while the console's thread sets it.
// Relaxed order is enough: each variable stands alone, and a reader only
// needs a value that was stored, never half of one.
#pragma once

#include <vorlik/CVar.h>

#include <cstdint>
#include <cstring>

namespace vorlik {

inline std::int32_t cvarLoadBits(const CVarCell* cell) {
#if defined(__GNUC__) || defined(__clang__)
    return __atomic_load_n(&cell->i, __ATOMIC_RELAXED);
#else
    return *static_cast<const volatile std::int32_t*>(&cell->i); // an aligned word: one access
#endif
}

inline void cvarStoreBits(CVarCell* cell, std::int32_t bits) {
#if defined(__GNUC__) || defined(__clang__)
    __atomic_store_n(&cell->i, bits, __ATOMIC_RELAXED);
#else
    *static_cast<volatile std::int32_t*>(&cell->i) = bits;
#endif
}

inline float cvarLoadFloat(const CVarCell* cell) {
    std::int32_t bits = cvarLoadBits(cell);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline void cvarStoreFloat(CVarCell* cell, float f) {
    std::int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    cvarStoreBits(cell, bits);
}

} // namespace vorlik
