// Extended mode's glyphs through the fixed-function pipeline: one texture
// holds the atlas, one quad a glyph, alpha-tested so a texel lights its pixel
// exactly where the glyph's bitmap would.
//
// GL contract. Pushes and restores GL_ENABLE_BIT, GL_TEXTURE_BIT,
//   GL_COLOR_BUFFER_BIT, GL_VIEWPORT_BIT, GL_TRANSFORM_BIT, GL_POLYGON_BIT and
//   GL_CURRENT_BIT, both matrices, and the client pixel-store state; sets the
//   current colour to the last text's afterwards. Owns one texture.
#include "renderers/gl1/AtlasText.h"

#include <algorithm>

namespace vorlik {
namespace atlastext {

namespace {

unsigned long gRowsUploaded = 0;

int powerOfTwo(int atLeast) {
    int p = 1;
    while (p < atLeast)
        p *= 2;
    return p;
}

} // namespace

AtlasTexture::~AtlasTexture() {
    if (name)
        glDeleteTextures(1, &name);
}

void AtlasTexture::forget() {
    name = 0;
    generation = 0;
}

// Rows [fromRow, height) of the atlas into the texture, whole rows at a time.
void AtlasTexture::upload(const GlyphAtlas& atlas, int fromRow) {
    if (fromRow >= atlas.height)
        return;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, fromRow, atlas.width, atlas.height - fromRow, GL_ALPHA,
                    GL_UNSIGNED_BYTE,
                    atlas.pixels.data() + static_cast<std::size_t>(fromRow) * atlas.width);
    gRowsUploaded += static_cast<unsigned long>(atlas.height - fromRow);
}

void AtlasTexture::update(const GlyphAtlas& atlas) {
    if (!name)
        glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const bool fresh = atlas.generation != generation;
    if (!fresh && atlas.revision == revision)
        return;
    int from = openRow;
    if (fresh || atlas.width > texWidth || atlas.height > texHeight) {
        // Room to grow: twice the rows needed, so a growing atlas is copied
        // whole only a few times.
        texWidth = powerOfTwo(atlas.width);
        texHeight = powerOfTwo(std::max(atlas.height, fresh ? atlas.height : texHeight * 2));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, texWidth, texHeight, 0, GL_ALPHA,
                     GL_UNSIGNED_BYTE, nullptr);
        from = 0;
    }
    upload(atlas, from);
    generation = atlas.generation;
    revision = atlas.revision;
    openRow = atlas.openRow;
}

void AtlasTexture::draw(const ConsoleFrame& f) {
    if (!f.atlas || f.atlas->width == 0)
        return;
    // A viewport of just the box the glyphs show in (inside the text box):
    // nothing is clipped that a bitmap would have drawn, wherever the host's
    // viewport lies, and no glyph far outside stretches it.
    const int* box = f.textBox;
    int x0 = box[0] + box[2], y0 = box[1] + box[3], x1 = box[0], y1 = box[1];
    for (const FrameGlyph& g : f.glyphs) {
        x0 = std::min(x0, std::max(g.x0, box[0])), y0 = std::min(y0, std::max(g.y0, box[1]));
        x1 = std::max(x1, std::min(g.x1, box[0] + box[2]));
        y1 = std::max(y1, std::min(g.y1, box[1] + box[3]));
    }
    if (x1 <= x0 || y1 <= y0)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT |
                 GL_TRANSFORM_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    update(*f.atlas);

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
    glAlphaFunc(GL_GEQUAL, 0.5f); // coverage 128 or more
    glDisable(GL_BLEND);          // opaque, as a bitmap's fragments are
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_POLYGON_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    const float tw = static_cast<float>(texWidth), th = static_cast<float>(texHeight);
    glBegin(GL_QUADS);
    for (const FrameGlyph& g : f.glyphs) {
        if (g.x1 <= x0 || g.x0 >= x1 || g.y1 <= y0 || g.y0 >= y1)
            continue;
        glColor4f(g.r, g.g, g.b, 1.0f);
        const float s0 = g.u / tw, s1 = (g.u + g.x1 - g.x0) / tw;
        const float t0 = g.v / th, t1 = (g.v + g.y1 - g.y0) / th;
        const float l = static_cast<float>(g.x0), r = static_cast<float>(g.x1);
        const float b = static_cast<float>(g.y0), t = static_cast<float>(g.y1);
        glTexCoord2f(s0, t0);
        glVertex2f(l, b);
        glTexCoord2f(s1, t0);
        glVertex2f(r, b);
        glTexCoord2f(s1, t1);
        glVertex2f(r, t);
        glTexCoord2f(s0, t1);
        glVertex2f(l, t);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    if (!f.texts.empty())
        glColor3f(f.texts.back().r, f.texts.back().g, f.texts.back().b);
}

unsigned long rowsUploaded() {
    return gRowsUploaded;
}

} // namespace atlastext
} // namespace vorlik
