// The band's blend in wide lanes against the portable loop: random pixels,
// every alpha, runs of every length up to past two lane widths, starting off
// any 16-byte boundary, so each tail and each lane is seen, and every product
// of two bytes. Also the bytes the portable loop gives for a few hand-worked
// pixels, so the reference itself is pinned to the division llvmpipe's
// blending does.
#include "renderers/software/PixelLanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vorlik {
namespace {

// The band's colour times its alpha, as the renderer passes it.
std::uint8_t premultiplied(unsigned colour, unsigned alpha) {
    const unsigned ab = colour * alpha;
    return static_cast<std::uint8_t>((ab + (ab >> 8) + 128) >> 8);
}

// The lanes this build and processor offer beyond the portable loop.
std::vector<BlendLanes> wideLanes() {
    std::vector<BlendLanes> lanes;
    for (BlendLanes l : {BlendLanes::Sse2OrNeon, BlendLanes::Avx2})
        if (blendBandOffers(l))
            lanes.push_back(l);
    return lanes;
}

TEST(PixelLanesTest, WideLanesGiveThePortableBytes) {
    std::mt19937 random(20261231);
    std::uniform_int_distribution<int> byte(0, 255);
    const int kLongest = 37; // pixels: past two of the widest steps, with a tail
    std::vector<std::uint8_t> start((kLongest + 4) * 4), wide, portable;
    for (unsigned alpha = 0; alpha <= 255; ++alpha) {
        for (std::uint8_t& b : start)
            b = static_cast<std::uint8_t>(byte(random));
        const std::uint8_t src[4] = {premultiplied(static_cast<unsigned>(byte(random)), alpha),
                                     premultiplied(static_cast<unsigned>(byte(random)), alpha),
                                     premultiplied(static_cast<unsigned>(byte(random)), alpha),
                                     premultiplied(alpha, alpha)};
        const auto keep = static_cast<std::uint16_t>(255 - alpha);
        for (int offset = 0; offset < 4; ++offset) {
            for (int count = 0; count <= kLongest; ++count) {
                portable = start;
                blendBandPortable(portable.data() + offset * 4, count, src, keep);
                wide = start;
                blendBandWide(wide.data() + offset * 4, count, src, keep);
                ASSERT_EQ(wide, portable)
                    << "widest, alpha " << alpha << ", offset " << offset << ", pixels " << count;
                for (BlendLanes lanes : wideLanes()) {
                    wide = start;
                    blendBandWith(lanes, wide.data() + offset * 4, count, src, keep);
                    ASSERT_EQ(wide, portable)
                        << "lanes " << static_cast<int>(lanes) << ", alpha " << alpha << ", offset "
                        << offset << ", pixels " << count;
                }
            }
        }
    }
}

// Every destination byte under every keep, through the widest step: all
// 65,536 products, including the 24 where the division gives one lower.
TEST(PixelLanesTest, WideLanesGiveThePortableBytesForEveryProduct) {
    std::vector<std::uint8_t> wide, portable;
    const std::uint8_t src[4] = {0, 7, 128, 255};
    for (unsigned keep = 0; keep <= 255; ++keep) {
        SCOPED_TRACE(testing::Message() << "keep " << keep);
        std::vector<std::uint8_t> start(256 * 4);
        for (unsigned d = 0; d < 256 * 4; ++d)
            start[d] = static_cast<std::uint8_t>(d / 4);
        portable = start;
        blendBandPortable(portable.data(), 256, src, static_cast<std::uint16_t>(keep));
        for (BlendLanes lanes : wideLanes()) {
            wide = start;
            blendBandWith(lanes, wide.data(), 256, src, static_cast<std::uint16_t>(keep));
            ASSERT_EQ(wide, portable) << "lanes " << static_cast<int>(lanes);
        }
    }
}

TEST(PixelLanesTest, PortableLoopDividesAsTheGLDoes) {
    struct Case {
        std::uint8_t d, src;
        std::uint16_t keep;
        std::uint8_t expected;
    } const cases[] = {
        {191, 0, 253, 189},   // 189.502, one lower than the nearest
        {255, 0, 255, 255},   // keep everything
        {200, 0, 0, 0},       // keep nothing
        {102, 48, 64, 74},    // 48 + 25.6 -> 26
        {255, 200, 128, 255}, // saturates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.d) << " keep " << c.keep);
        std::uint8_t pixel[4] = {c.d, c.d, c.d, c.d};
        const std::uint8_t src[4] = {c.src, c.src, c.src, c.src};
        blendBandPortable(pixel, 1, src, c.keep);
        EXPECT_EQ(pixel[0], c.expected);
        EXPECT_EQ(pixel[3], c.expected);
    }
}

} // namespace
} // namespace vorlik
