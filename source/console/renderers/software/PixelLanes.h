// The software renderer's loops in wide lanes, beside their portable form:
// the band's blend over a run of RGBA8 pixels, where each byte d becomes
// src + d * keep / 255 saturated (x / 255 of a product x being
// (x + (x >> 8) + 128) >> 8, the division llvmpipe's blending does). A
// glyph's rows stay a plain loop: on the processors measured, a masked store
// of eight pixels cost more than the branch per texel. Internal to the
// software renderer; the tests compare the forms.
#pragma once

#include <cstdint>

namespace vorlik {

// One byte at a time: the reference, on any compiler and target.
void blendBandPortable(std::uint8_t* pixels, int count, const std::uint8_t src[4],
                       std::uint16_t keep);

// The same bytes, sixteen at a time in SSE2 or NEON lanes where the compiler
// offers them, 32 in AVX2 where the processor has it too (the portable loop
// otherwise, and for the last pixels).
void blendBandWide(std::uint8_t* pixels, int count, const std::uint8_t src[4], std::uint16_t keep);

// The lanes a build and processor offer, widest last. blendBandWide uses the
// widest; blendBandWith any one of them, for the tests to compare.
enum class BlendLanes { Portable, Sse2OrNeon, Avx2 };
bool blendBandOffers(BlendLanes lanes);
void blendBandWith(BlendLanes lanes, std::uint8_t* pixels, int count, const std::uint8_t src[4],
                   std::uint16_t keep);

} // namespace vorlik
