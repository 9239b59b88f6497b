// vorlik-glyph-dump: the console font's 96 glyph images at the given pixel
// sizes, as text. Built for the desktop and for the browser, where the same
// output means the web's text has the desktop's pixels (scripts/web.sh --test
// compares the two).
// Usage: vorlik-glyph-dump SIZE...
#include "platform/GlyphLists.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    using vorlik::platform::GlyphImage;
    for (int a = 1; a < argc; ++a) {
        const int size = std::atoi(argv[a]);
        static GlyphImage images[96];
        if (!vorlik::platform::loadGlyphImages("Courier New", size, images)) {
            std::printf("size %d: no face\n", size);
            return 1;
        }
        for (int c = 32; c < 128; ++c) {
            const GlyphImage& g = images[c - 32];
            std::printf("size %d char %d: %dx%d origin %g %g move %g %g bits", size, c, g.width,
                        g.height, static_cast<double>(g.xorig), static_cast<double>(g.yorig),
                        static_cast<double>(g.xmove), static_cast<double>(g.ymove));
            for (unsigned char b : g.bits)
                std::printf(" %02x", b);
            std::printf("\n");
        }
    }
    return 0;
}
