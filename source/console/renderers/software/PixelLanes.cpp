// Every step of the blend fits 16 bits: the largest sum before the last shift
// is 65,025 + 254 + 128 = 65,407. So a lane of 16 bits holds the product, the
// quotient is at most 255, and the saturated add of src is a byte lane's
// saturating add: the wide forms give exactly the portable loop's bytes.
#include "renderers/software/PixelLanes.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define VORLIK_BLEND_SSE2 1
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define VORLIK_BLEND_AVX2 1 // compiled for AVX2 on its own, used where the processor has it
#endif
#elif defined(__ARM_NEON) || defined(__ARM_NEON__)
#include <arm_neon.h>
#define VORLIK_BLEND_NEON 1
#endif

namespace vorlik {

namespace {

std::uint8_t blendByte(std::uint8_t d, std::uint8_t src, std::uint16_t keep) {
    const std::uint16_t dk = static_cast<std::uint16_t>(d * keep);
    const std::uint16_t q = static_cast<std::uint16_t>((dk + (dk >> 8) + 128) >> 8);
    const std::uint16_t sum = static_cast<std::uint16_t>(src + q);
    return static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
}

#if defined(VORLIK_BLEND_SSE2)

// Sixteen bytes: widened to two vectors of eight 16-bit lanes, divided, and
// packed back (no quotient exceeds 255, so the pack never saturates).
__m128i blend16(__m128i d, __m128i src, __m128i keep, __m128i half) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep);
    __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep);
    lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), half), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), half), 8);
    return _mm_adds_epu8(_mm_packus_epi16(lo, hi), src);
}

int blendLanes(std::uint8_t* p, int count, const std::uint8_t src[4], std::uint16_t keep) {
    std::uint32_t pixel;
    std::memcpy(&pixel, src, 4);
    const __m128i s = _mm_set1_epi32(static_cast<int>(pixel));
    const __m128i k = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i half = _mm_set1_epi16(128);
    int done = 0;
    for (; count - done >= 8; done += 8, p += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), blend16(a, s, k, half));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), blend16(b, s, k, half));
    }
    for (; count - done >= 4; done += 4, p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), blend16(a, s, k, half));
    }
    return done;
}

#if defined(VORLIK_BLEND_AVX2)

// As blend16 in 256-bit lanes; unpack and pack work within each 128-bit half,
// so the bytes come back in their order.
__attribute__((target("avx2"))) __m256i blend32(__m256i d, __m256i src, __m256i keep,
                                                __m256i half) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keep);
    __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keep);
    lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), half),
                           8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), half),
                           8);
    return _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), src);
}

__attribute__((target("avx2"))) int blendLanesAvx2(std::uint8_t* p, int count,
                                                   const std::uint8_t src[4], std::uint16_t keep) {
    std::uint32_t pixel;
    std::memcpy(&pixel, src, 4);
    const __m256i s = _mm256_set1_epi32(static_cast<int>(pixel));
    const __m256i k = _mm256_set1_epi16(static_cast<short>(keep));
    const __m256i half = _mm256_set1_epi16(128);
    int done = 0;
    for (; count - done >= 8; done += 8, p += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), blend32(a, s, k, half));
    }
    return done;
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

#elif defined(VORLIK_BLEND_NEON)

// Sixteen bytes: the products widen to 16 bits, and the rounding narrow shift
// is the + 128 >> 8 without a lane to overflow.
uint8x16_t blend16(uint8x16_t d, uint8x16_t src, uint8x8_t keep) {
    const uint16x8_t lo = vmull_u8(vget_low_u8(d), keep);
    const uint16x8_t hi = vmull_u8(vget_high_u8(d), keep);
    const uint8x8_t qlo = vrshrn_n_u16(vaddq_u16(lo, vshrq_n_u16(lo, 8)), 8);
    const uint8x8_t qhi = vrshrn_n_u16(vaddq_u16(hi, vshrq_n_u16(hi, 8)), 8);
    return vqaddq_u8(vcombine_u8(qlo, qhi), src);
}

int blendLanes(std::uint8_t* p, int count, const std::uint8_t src[4], std::uint16_t keep) {
    std::uint32_t pixel;
    std::memcpy(&pixel, src, 4);
    const uint8x16_t s = vreinterpretq_u8_u32(vdupq_n_u32(pixel));
    const uint8x8_t k = vdup_n_u8(static_cast<std::uint8_t>(keep)); // keep is 255 - alpha
    int done = 0;
    for (; count - done >= 4; done += 4, p += 16)
        vst1q_u8(p, blend16(vld1q_u8(p), s, k));
    return done;
}

#endif

} // namespace

void blendBandPortable(std::uint8_t* p, int count, const std::uint8_t src[4], std::uint16_t keep) {
    for (int i = 0; i < count * 4; ++i)
        p[i] = blendByte(p[i], src[i & 3], keep);
}

// The pixels the lanes leave (fewer than a step) go through the portable loop.
void blendBandWith(BlendLanes lanes, std::uint8_t* p, int count, const std::uint8_t src[4],
                   std::uint16_t keep) {
    int done = 0;
    if (keep <= 255 && blendBandOffers(lanes)) { // a byte lane holds keep; the renderer's always
#if defined(VORLIK_BLEND_AVX2)
        if (lanes == BlendLanes::Avx2)
            done = blendLanesAvx2(p, count, src, keep);
#endif
#if defined(VORLIK_BLEND_SSE2) || defined(VORLIK_BLEND_NEON)
        if (lanes != BlendLanes::Portable)
            done += blendLanes(p + static_cast<std::ptrdiff_t>(done) * 4, count - done, src, keep);
#endif
    }
    blendBandPortable(p + static_cast<std::ptrdiff_t>(done) * 4, count - done, src, keep);
}

bool blendBandOffers(BlendLanes lanes) {
    switch (lanes) {
    case BlendLanes::Portable:
        return true;
    case BlendLanes::Sse2OrNeon:
#if defined(VORLIK_BLEND_SSE2) || defined(VORLIK_BLEND_NEON)
        return true;
#else
        return false;
#endif
    case BlendLanes::Avx2:
#if defined(VORLIK_BLEND_AVX2)
        return hasAvx2();
#else
        return false;
#endif
    }
    return false;
}

void blendBandWide(std::uint8_t* p, int count, const std::uint8_t src[4], std::uint16_t keep) {
    static const BlendLanes widest = blendBandOffers(BlendLanes::Avx2) ? BlendLanes::Avx2
                                     : blendBandOffers(BlendLanes::Sse2OrNeon)
                                         ? BlendLanes::Sse2OrNeon
                                         : BlendLanes::Portable;
    blendBandWith(widest, p, count, src, keep);
}

} // namespace vorlik
