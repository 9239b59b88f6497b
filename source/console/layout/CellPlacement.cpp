// The console's grid of cells in extended mode.
#include "layout/CellPlacement.h"

namespace vorlik {

float cellPixels(const GlyphAtlas& atlas) {
    return atlas.glyphs[0].xmove;
}

std::size_t textCells(const char* text, std::size_t length) {
    std::size_t cells = 0;
    // decodeUtf8 sets `size` before the loop's step adds it, so the 0 it starts with is never used
    // to advance.
    for (std::size_t at = 0, size = 0; at < length; at += size) {
        const char32_t c = decodeUtf8(text, length, at, &size);
        cells += isControl(c) ? 0 : static_cast<std::size_t>(cellWidth(c));
    }
    return cells;
}

std::size_t bytesInCells(const char* text, std::size_t length, std::size_t cells) {
    std::size_t used = 0, at = 0, size = 0;
    for (; at < length; at += size) {
        const char32_t c = decodeUtf8(text, length, at, &size);
        const std::size_t w = isControl(c) ? 0 : static_cast<std::size_t>(cellWidth(c));
        // Marks have no width and never end the row, so they stay with the character before them.
        // A character too wide for an empty row is let through: with cells 1, a two-cell one makes
        // `used` 2 and the next one with a width stops the walk. With cells 0 the first such
        // character stops it.
        if (w > 0 && used + w > cells && (used > 0 || cells == 0))
            break;
        used += w;
    }
    return at;
}

float textAdvance(const GlyphAtlas& atlas, const char* text, std::size_t length) {
    float x = 0.0f;
    for (std::size_t at = 0, size = 0; at < length; at += size) {
        const char32_t c = decodeUtf8(text, length, at, &size);
        if (isControl(c))
            continue;
        if (c >= GlyphAtlas::kFirst && c < GlyphAtlas::kFirst + GlyphAtlas::kCount)
            x += atlas.glyphs[c - GlyphAtlas::kFirst].xmove;
        else
            x += cellPixels(atlas) * static_cast<float>(cellWidth(c));
    }
    return x;
}

} // namespace vorlik
