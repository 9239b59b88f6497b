// The fast text path. Drawing a row of glyph lists makes the GL place and
// rasterise one bitmap per character, every frame. Here each row is composed
// once, from the same images the lists hold and by the same placement rule,
// into a slot of an alpha texture; each frame then draws one quad per row,
// textured with nearest sampling and pixel-aligned, in the row's colour, with
// the alpha test dropping the texels no glyph covers. A row is composed only
// when no slot holds it: a slot serves the row it was composed for, and the
// same text wherever its glyphs land alike relative to the image's corner and
// the text box does not cut it (a row that scrolled), so a new line composes
// one row and moves the others' quads. The texture keeps twice the rows a
// frame draws; the slot drawn longest ago is given up first.
//
// Why the pixels are the lists' pixels: a bitmap fragment takes the raster
// colour (the colour at the routine's raster position), alpha 1, and passes
// the scissor and the blend like any fragment; the quad's fragments take the
// same colour through GL_MODULATE with a texel of 1, alpha 1, so the blend
// would leave them as they are and the quads are drawn without it. Later rows cover
// earlier ones where they overlap, in both ways, because the quads are drawn in
// the order the routines would have been called.
//
// GL state: pushes GL_ENABLE_BIT, GL_TEXTURE_BIT, GL_COLOR_BUFFER_BIT,
// GL_VIEWPORT_BIT, GL_TRANSFORM_BIT, GL_POLYGON_BIT, the client pixel-store
// state and both matrices, and pops them all. Then it leaves what the text
// routines would leave: the colour and raster position of the last call, and
// the list base when a printRasterPos call was among them.
#include "renderers/gl1/FastText.h"
#include "layout/GlyphPlacement.h"
#include "renderers/gl1/WindowRaster.h"

#include <algorithm>
#include <cstdint>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorlik {
namespace fasttext {

namespace {

const int kFirstChar = 32;
const int kGlyphCount = 96;

bool gEnabled = true;
unsigned long gComposed = 0;
unsigned long gFrames = 0;

// A row image in the texture: slot k holds rows [k * rowHeight, ...).
struct Slot {
    bool windowPos = false; // the piece it was last drawn for
    int x = 0, y = 0;
    std::string text;
    int left = 0, bottom = 0, width = 0, height = 0; // window pixels; empty when nothing shows
    // Whether the text box cut the image; an uncut one also keeps each glyph's
    // place relative to its corner (x, y, width, height), and serves the same
    // text wherever its glyphs land the same way (a row that scrolled).
    bool cut = true;
    std::vector<int> placed;
    unsigned long drawnIn = 0; // the last frame that drew it
};

struct FontText {
    std::uint64_t generation = 0;                // of the atlas made from the same images
    const platform::GlyphImage* glyph = nullptr; // the font's 96 images
    int below = 0, above = 0; // the most pixels any glyph reaches below and above its origin
    int reachLeft = 0;        // ... left of its origin
    int reachRight = 0;       // ... right of its origin
    float maxMove = 0.0f;     // the largest advance
    int rowHeight = 1;        // texture rows per slot

    GLuint texture = 0;
    int texWidth = 0, texHeight = 0;
    GLint maxTexture = 0;
    GLint viewport[4] = {0, 0, 0, 0}; // what the slots were composed under
    GLint scissor[4] = {0, 0, 0, 0};
    std::vector<Slot> slots;
    std::vector<std::size_t> shown; // per frame: the pieces that can show, in order
    std::vector<int> shownSlot;     // ... the slot each is drawn from
    std::vector<int> shownAt;       // ... and where: left, bottom
    std::vector<int> placing;       // the piece being placed, as Slot::placed
    unsigned long frame = 0;
    std::vector<unsigned char> scratch;
};

// Never freed: fonts may outlive static destruction order.
std::unordered_map<const BitmapFont*, FontText*>& fonts() {
    static auto* map = new std::unordered_map<const BitmapFont*, FontText*>();
    return *map;
}

void measure(FontText* ft);

// The font's entry, made on its first frame from the images the font owns.
// An entry of another generation is an earlier font's that had this address.
FontText* fontText(const BitmapFont* font, std::uint64_t generation) {
    auto& map = fonts();
    auto it = map.find(font);
    if (it != map.end() && it->second->generation == generation)
        return it->second;
    if (it != map.end())
        forgetFont(font);
    if (!font->images || font->listBase == 0)
        return nullptr;
    FontText* ft = new FontText();
    ft->generation = generation;
    ft->glyph = font->images->glyph;
    measure(ft);
    map[font] = ft;
    return ft;
}

bool inRange(unsigned char c) {
    return c >= kFirstChar && c < kFirstChar + kGlyphCount;
}

int powerOfTwo(int n) {
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

void measure(FontText* ft) {
    for (int i = 0; i < kGlyphCount; ++i) {
        const platform::GlyphImage& g = ft->glyph[i];
        if (g.width <= 0 || g.height <= 0)
            continue;
        ft->below = std::max(ft->below, static_cast<int>(std::ceil(g.yorig)) + 1);
        ft->above = std::max(ft->above, g.height - static_cast<int>(std::floor(g.yorig)) + 1);
        ft->reachLeft = std::max(ft->reachLeft, static_cast<int>(std::ceil(g.xorig)) + 1);
        ft->reachRight =
            std::max(ft->reachRight, g.width - static_cast<int>(std::floor(g.xorig)) + 1);
    }
    for (int i = 0; i < kGlyphCount; ++i)
        ft->maxMove =
            std::max(ft->maxMove, std::fabs(ft->glyph[i].xmove) + std::fabs(ft->glyph[i].ymove));
    ft->rowHeight = ft->below + ft->above;
}

// Anything enabled that treats a bitmap's fragments otherwise than a quad's,
// or that the quad's own state would collide with, rules the fast path out.
bool stateAllows() {
    static const GLenum kRuledOut[] = {
        GL_TEXTURE_1D,       GL_TEXTURE_2D,     GL_FOG,
        GL_ALPHA_TEST,       GL_COLOR_LOGIC_OP, GL_INDEX_LOGIC_OP,
#ifdef GL_TEXTURE_3D
        GL_TEXTURE_3D,
#endif
#ifdef GL_TEXTURE_CUBE_MAP
        GL_TEXTURE_CUBE_MAP,
#endif
#ifdef GL_COLOR_SUM
        GL_COLOR_SUM,
#endif
    };
    for (GLenum cap : kRuledOut)
        if (glIsEnabled(cap))
            return false;
    GLint binding = 0;
#ifdef GL_CURRENT_PROGRAM
    glGetIntegerv(GL_CURRENT_PROGRAM, &binding);
    if (binding != 0)
        return false;
#endif
#ifdef GL_PIXEL_UNPACK_BUFFER_BINDING
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &binding);
    if (binding != 0)
        return false;
#endif
    (void)binding;
    return true;
}

// Where the routine's first glyph would go, before any GL call: exact for the
// prompt, within a rounding error for the others.
void roughStart(const Piece& p, const GLint viewport[4], int* x, int* y) {
    if (p.windowPos) {
        *x = pixelBefore(p.x);
        *y = pixelBefore(p.y);
    } else {
        *x = viewport[0] + p.x;
        *y = viewport[1] + p.y;
    }
}

// True when some pixel of the piece may fall inside the text box.
bool canShow(const FontText* ft, const Piece& p, const GLint viewport[4], const GLint scissor[4]) {
    int x, y;
    roughStart(p, viewport, &x, &y);
    const double reach = static_cast<double>(p.length) * ft->maxMove;
    const double x0 = x - ft->reachLeft - reach - 2.0, x1 = x + ft->reachRight + reach + 2.0;
    const double y0 = y - ft->below - reach - 2.0, y1 = y + ft->above + reach + 2.0;
    return x1 >= scissor[0] && x0 < scissor[0] + scissor[2] && y1 >= scissor[1] &&
           y0 < scissor[1] + scissor[3];
}

bool sameSource(const Slot& s, const Piece& p) {
    return s.windowPos == p.windowPos && s.x == p.x && s.y == p.y && s.text.size() == p.length &&
           std::memcmp(s.text.data(), p.text, p.length) == 0;
}

// Sets the raster position as the routine would and reads it back: false when
// it is invalid (the routine then draws nothing).
bool rasterStart(const Piece& p, float* x, float* y) {
    if (p.windowPos) {
        // printWindowPos maps the centre of the clip volume to this pixel.
        *x = static_cast<float>(pixelBefore(p.x));
        *y = static_cast<float>(pixelBefore(p.y));
        return true;
    }
    glRasterPos2f(static_cast<GLfloat>(p.x), static_cast<GLfloat>(p.y));
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!valid)
        return false;
    GLfloat pos[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
    *x = pos[0];
    *y = pos[1];
    return true;
}

// Calls f(glyph, left, bottom) for each glyph with an image, placed as the
// lists would place it from the raster position (x, y).
template <typename F> void placeGlyphs(const FontText* ft, const Piece& p, float x, float y, F f) {
    vorlik::placeGlyphs(
        ft->glyph, reinterpret_cast<const unsigned char*>(p.text), p.length, x, y,
        [&f](int, const platform::GlyphImage& g, int left, int bottom) { f(g, left, bottom); });
}

// Where the piece's glyphs land from the raster start (rx, ry): each one's
// place relative to the box they cover, into ft->placing; the box into box
// (x0, y0, x1, y1); false when no glyph has an image.
bool place(FontText* ft, const Piece& p, float rx, float ry, int box[4]) {
    ft->placing.clear();
    box[0] = box[1] = INT_MAX;
    box[2] = box[3] = INT_MIN;
    placeGlyphs(ft, p, rx, ry, [&](const platform::GlyphImage& g, int gx, int gy) {
        const int at[4] = {gx, gy, g.width, g.height};
        ft->placing.insert(ft->placing.end(), at, at + 4);
        box[0] = std::min(box[0], gx), box[1] = std::min(box[1], gy);
        box[2] = std::max(box[2], gx + g.width), box[3] = std::max(box[3], gy + g.height);
    });
    for (std::size_t i = 0; i < ft->placing.size(); i += 4) {
        ft->placing[i] -= box[0];
        ft->placing[i + 1] -= box[1];
    }
    return !ft->placing.empty();
}

// Composes the piece's row image, clipped to the text box, into slot k, its
// glyphs placed from the raster start (rx, ry); valid false: the routine
// would draw nothing.
void compose(FontText* ft, std::size_t k, const Piece& p, bool valid, float rx, float ry,
             const GLint scissor[4]) {
    ++gComposed;
    Slot* slot = &ft->slots[k];
    slot->windowPos = p.windowPos;
    slot->x = p.x;
    slot->y = p.y;
    slot->text.assign(p.text, p.length);
    slot->width = slot->height = 0;
    slot->cut = true;
    slot->placed.clear();
    if (!valid)
        return;

    int left = scissor[0] + scissor[2], bottom = scissor[1] + scissor[3];
    int right = scissor[0], top = scissor[1];
    placeGlyphs(ft, p, rx, ry, [&](const platform::GlyphImage& g, int gx, int gy) {
        left = std::min(left, std::max(gx, scissor[0]));
        bottom = std::min(bottom, std::max(gy, scissor[1]));
        right = std::max(right, std::min(gx + g.width, scissor[0] + scissor[2]));
        top = std::max(top, std::min(gy + g.height, scissor[1] + scissor[3]));
    });
    if (right <= left || top <= bottom)
        return;
    const int w = right - left, h = std::min(top - bottom, ft->rowHeight);
    ft->scratch.assign(static_cast<std::size_t>(w) * h, 0);
    placeGlyphs(ft, p, rx, ry, [&](const platform::GlyphImage& g, int gx, int gy) {
        const int rowBytes = (g.width + 7) / 8;
        for (int r = 0; r < g.height; ++r) {
            const int py = gy + r - bottom;
            if (py < 0 || py >= h)
                continue;
            const unsigned char* bits = g.bits.data() + static_cast<std::size_t>(r) * rowBytes;
            unsigned char* out = ft->scratch.data() + static_cast<std::size_t>(py) * w;
            for (int c = 0; c < g.width; ++c) {
                const int px = gx + c - left;
                if (px >= 0 && px < w && (bits[c >> 3] & (0x80 >> (c & 7))))
                    out[px] = 255;
            }
        }
    });
    slot->left = left;
    slot->bottom = bottom;
    slot->width = w;
    slot->height = h;
    int box[4];
    if (place(ft, p, rx, ry, box) && box[0] == left && box[1] == bottom && box[2] == left + w &&
        box[3] == bottom + h) {
        slot->cut = false;
        slot->placed = ft->placing;
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(k) * ft->rowHeight, w, h, GL_ALPHA,
                    GL_UNSIGNED_BYTE, ft->scratch.data());
}

// The slot drawn longest ago, never one this frame draws.
std::size_t freeSlot(const FontText* ft) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < ft->slots.size(); ++k)
        if (ft->slots[k].drawnIn < ft->slots[best].drawnIn)
            best = k;
    return best;
}

// The slot the piece is drawn from, and where: one composed for the same
// piece; else none when nothing of it lands inside the text box; else one
// whose uncut image holds the same text with its glyphs landing alike (a row
// that moved), which then stands for this piece; else a new one composed now.
// -1: nothing to draw.
void findSlot(FontText* ft, const Piece& p, const GLint scissor[4], int* slot, int at[2]) {
    for (std::size_t k = 0; k < ft->slots.size(); ++k) {
        const Slot& s = ft->slots[k];
        if (s.drawnIn != 0 && sameSource(s, p)) {
            *slot = static_cast<int>(k);
            at[0] = s.left, at[1] = s.bottom;
            return;
        }
    }
    float rx = 0.0f, ry = 0.0f;
    int box[4];
    if (!rasterStart(p, &rx, &ry) || !place(ft, p, rx, ry, box) || box[2] <= scissor[0] ||
        box[0] >= scissor[0] + scissor[2] || box[3] <= scissor[1] ||
        box[1] >= scissor[1] + scissor[3]) {
        *slot = -1;
        return;
    }
    if (box[0] >= scissor[0] && box[1] >= scissor[1] && box[2] <= scissor[0] + scissor[2] &&
        box[3] <= scissor[1] + scissor[3] && box[3] - box[1] <= ft->rowHeight)
        for (std::size_t k = 0; k < ft->slots.size(); ++k) {
            Slot& s = ft->slots[k];
            if (s.drawnIn == 0 || s.cut || s.windowPos != p.windowPos ||
                s.text.size() != p.length || std::memcmp(s.text.data(), p.text, p.length) != 0 ||
                s.placed != ft->placing)
                continue;
            s.x = p.x, s.y = p.y, s.left = box[0], s.bottom = box[1];
            *slot = static_cast<int>(k);
            at[0] = s.left, at[1] = s.bottom;
            return;
        }
    const std::size_t k = freeSlot(ft);
    compose(ft, k, p, true, rx, ry, scissor);
    *slot = static_cast<int>(k);
    at[0] = ft->slots[k].left, at[1] = ft->slots[k].bottom;
}

// A texture big enough for `slots` rows of `width` pixels; a new one clears the slots.
void reserveTexture(FontText* ft, int width, int height) {
    if (ft->texture != 0 && width <= ft->texWidth && height <= ft->texHeight) {
        glBindTexture(GL_TEXTURE_2D, ft->texture);
        return;
    }
    if (ft->texture == 0)
        glGenTextures(1, &ft->texture);
    ft->texWidth = std::max(width, ft->texWidth);
    ft->texHeight = std::max(height, ft->texHeight);
    glBindTexture(GL_TEXTURE_2D, ft->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, ft->texWidth, ft->texHeight, 0, GL_ALPHA,
                 GL_UNSIGNED_BYTE, nullptr);
    ft->slots.clear();
}

void drawQuads(const FontText* ft, const Piece* pieces) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (std::size_t k = 0; k < ft->shown.size(); ++k) {
        if (ft->shownSlot[k] < 0)
            continue;
        const Slot& s = ft->slots[static_cast<std::size_t>(ft->shownSlot[k])];
        if (s.width == 0)
            continue;
        const int left = ft->shownAt[2 * k], bottom = ft->shownAt[2 * k + 1];
        x0 = any ? std::min(x0, left) : left;
        y0 = any ? std::min(y0, bottom) : bottom;
        x1 = any ? std::max(x1, left + s.width) : left + s.width;
        y1 = any ? std::max(y1, bottom + s.height) : bottom + s.height;
        any = true;
    }
    if (!any)
        return;
    // A viewport of exactly the rows' box: nothing is clipped that a bitmap
    // would have drawn, wherever the host's viewport lies.
    glViewport(x0, y0, x1 - x0, y1 - y0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(x0, x1, y0, y1, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    // Every fragment that passes has alpha 1 (a texel of 255 times the
    // colour's 1), which the blend would write unchanged; without it the GL
    // reads no destination pixel.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_POLYGON_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    const float tw = static_cast<float>(ft->texWidth), th = static_cast<float>(ft->texHeight);
    glBegin(GL_QUADS);
    for (std::size_t k = 0; k < ft->shown.size(); ++k) {
        if (ft->shownSlot[k] < 0)
            continue;
        const std::size_t slot = static_cast<std::size_t>(ft->shownSlot[k]);
        const Slot& s = ft->slots[slot];
        if (s.width == 0)
            continue;
        const Piece& c = pieces[ft->shown[k]];
        glColor3f(c.r, c.g, c.b);
        const float s1 = s.width / tw;
        const float t0 = static_cast<float>(slot * ft->rowHeight) / th;
        const float t1 = static_cast<float>(slot * ft->rowHeight + s.height) / th;
        const float l = static_cast<float>(ft->shownAt[2 * k]);
        const float b = static_cast<float>(ft->shownAt[2 * k + 1]);
        const float r = l + s.width, t = b + s.height;
        glTexCoord2f(0.0f, t0);
        glVertex2f(l, b);
        glTexCoord2f(s1, t0);
        glVertex2f(r, b);
        glTexCoord2f(s1, t1);
        glVertex2f(r, t);
        glTexCoord2f(0.0f, t1);
        glVertex2f(l, t);
    }
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

// Moves the raster position as the glyphs of the text would, one advance
// after another, in as few calls as give the same floats.
void advanceRaster(const FontText* ft, const Piece& p) {
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!valid)
        return; // the glyphs would not move it either
    GLfloat pos[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
    const unsigned char* text = reinterpret_cast<const unsigned char*>(p.text);
    float x = pos[0], y = pos[1];
    for (std::size_t i = 0; i < p.length; ++i)
        if (inRange(text[i])) {
            x += ft->glyph[text[i] - kFirstChar].xmove;
            y += ft->glyph[text[i] - kFirstChar].ymove;
        }
    const float dx = x - pos[0], dy = y - pos[1];
    if (pos[0] + dx == x && pos[1] + dy == y) {
        if (dx != 0.0f || dy != 0.0f)
            glBitmap(0, 0, 0.0f, 0.0f, dx, dy, nullptr);
        return;
    }
    for (std::size_t i = 0; i < p.length; ++i)
        if (inRange(text[i])) {
            const platform::GlyphImage& g = ft->glyph[text[i] - kFirstChar];
            glBitmap(0, 0, 0.0f, 0.0f, g.xmove, g.ymove, nullptr);
        }
}

// Sets the raster position as the routine would.
void setRaster(const Piece& p) {
    if (p.windowPos)
        setWindowRasterPos(p.x, p.y);
    else
        glRasterPos2f(static_cast<GLfloat>(p.x), static_cast<GLfloat>(p.y));
}

bool rasterValid() {
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    return valid != GL_FALSE;
}

// What the routine calls leave. A call whose raster position is invalid
// changes only the validity, so the position and raster colour come from the
// last call with a valid one, moved by its glyphs, and the validity and the
// current colour from the last call; the list base is printRasterPos's.
void leaveState(const FontText* ft, BitmapFont* font, const Piece* pieces, std::size_t count) {
    std::size_t lastValid = count - 1;
    while (lastValid > 0 && !pieces[lastValid].windowPos) {
        setRaster(pieces[lastValid]);
        if (rasterValid())
            break;
        --lastValid;
    }
    const Piece& valid = pieces[lastValid];
    glColor3f(valid.r, valid.g, valid.b);
    setRaster(valid);
    advanceRaster(ft, valid);
    if (lastValid != count - 1) {
        const Piece& last = pieces[count - 1];
        glColor3f(last.r, last.g, last.b);
        setRaster(last);
    }
    for (std::size_t i = 0; i < count; ++i)
        if (!pieces[i].windowPos) {
            glListBase(font->listBase - 32);
            break;
        }
}

} // namespace

void setEnabled(bool on) {
    gEnabled = on;
}
bool enabled() {
    return gEnabled;
}
unsigned long composedRows() {
    return gComposed;
}
unsigned long framesDrawn() {
    return gFrames;
}

bool draw(BitmapFont* font, std::uint64_t generation, const Piece* pieces, std::size_t count,
          const GLint viewport[4], const GLint scissor[4]) {
    FontText* ft = gEnabled && count > 0 ? fontText(font, generation) : nullptr;
    if (!ft || !stateAllows())
        return false;
    if (ft->maxTexture == 0)
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &ft->maxTexture);

    ft->shown.clear();
    for (std::size_t i = 0; i < count; ++i)
        if (canShow(ft, pieces[i], viewport, scissor))
            ft->shown.push_back(i);
    const int texWidth = powerOfTwo(std::max(1, static_cast<int>(scissor[2])));
    // Room for the rows of this frame twice over and a few more: rows drawn
    // in the frames before are kept for when they show again.
    std::size_t slotCount = ft->shown.size() * 2 + 8;
    if (powerOfTwo(static_cast<int>(slotCount) * ft->rowHeight) > ft->maxTexture)
        slotCount = ft->shown.size() + 1; // the least that always leaves one to compose into
    const int texHeight = powerOfTwo(static_cast<int>(slotCount) * ft->rowHeight);
    if (texWidth > ft->maxTexture || texHeight > ft->maxTexture)
        return false;

    if (std::memcmp(ft->viewport, viewport, sizeof ft->viewport) != 0 ||
        std::memcmp(ft->scissor, scissor, sizeof ft->scissor) != 0) {
        std::memcpy(ft->viewport, viewport, sizeof ft->viewport);
        std::memcpy(ft->scissor, scissor, sizeof ft->scissor);
        ft->slots.clear();
    }

    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT |
                 GL_TRANSFORM_BIT | GL_POLYGON_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    reserveTexture(ft, texWidth, texHeight);
    if (ft->slots.size() < slotCount)
        ft->slots.resize(static_cast<std::size_t>(texHeight / ft->rowHeight));
    ++ft->frame;
    ft->shownSlot.resize(ft->shown.size());
    ft->shownAt.resize(ft->shown.size() * 2);
    for (std::size_t k = 0; k < ft->shown.size(); ++k) {
        findSlot(ft, pieces[ft->shown[k]], scissor, &ft->shownSlot[k], &ft->shownAt[2 * k]);
        if (ft->shownSlot[k] >= 0)
            ft->slots[static_cast<std::size_t>(ft->shownSlot[k])].drawnIn = ft->frame;
    }
    drawQuads(ft, pieces);
    glPopClientAttrib();
    glPopAttrib();

    leaveState(ft, font, pieces, count);
    ++gFrames;
    return true;
}

void forgetFont(const BitmapFont* font, bool contextCurrent) {
    auto& map = fonts();
    auto it = map.find(font);
    if (it == map.end())
        return;
    if (contextCurrent && it->second->texture != 0)
        glDeleteTextures(1, &it->second->texture);
    delete it->second;
    map.erase(it);
}

} // namespace fasttext

} // namespace vorlik
