// The band's blend over a run of RGBA8 pixels: each byte d becomes
// src + d * keep / 255 saturated, where x / 255 of a product x is
// (x + (x >> 8) + 128) >> 8, the division llvmpipe's blending does.
// Internal to the software renderer; the tests compare the two forms.
#pragma once

#include <cstdint>

namespace vorlik {

// One byte at a time: the reference, on any compiler and target.
void blendBandPortable(std::uint8_t* pixels, int count, const std::uint8_t src[4],
                       std::uint16_t keep);

// The same bytes, sixteen at a time in SSE2 or NEON lanes where the compiler
// offers them (the portable loop otherwise, and for the last pixels).
void blendBandWide(std::uint8_t* pixels, int count, const std::uint8_t src[4],
                   std::uint16_t keep);

// Whether blendBandWide has lanes of its own on this build.
bool blendBandHasLanes();

} // namespace vorlik
