// The shader renderer, for OpenGL 3.3 core, OpenGL ES 3.0 and WebGL 2: one
// program ("#version 330 core" or "#version 300 es", as the context says), one
// vertex array and one buffer, the font's glyph images in one R8 atlas. Every
// quad of the frame is one instance of six vertices; the frame's quads go up
// in one buffer upload and are drawn by one instanced draw call. It draws the
// fixed-function renderer's pixels: the same band colour and blend, each glyph
// at the pixel the raster position would give it, nearest texels, and the
// scissor boxes applied on the CPU.
//
// The text is laid out as one quad a glyph, sampling the atlas. While those
// quads stay as they were (the common frame: nothing typed, printed or
// blinked), the frame is drawn from a text image composed from them once: an
// R8 texture of colour indices over the box the glyphs cover, read by the
// band's own quad (text over band in one fragment) and by up to four quads for
// text outside the band's quad. So a frame costs the GL about what the band
// alone costs. A frame whose glyphs changed is composed anew (one texture
// upload); a text image too big, or text of more than 15 colours, is drawn as
// glyph quads instead.
//
// GL contract. Needs a current GL 3.3 core (or compatibility) or ES 3.0 context.
//   Saved and restored: the program, the vertex array, the array buffer, the
//     active texture unit, the 2D texture and the sampler bound to unit 0, the
//     viewport, the scissor box and test, the blend enable, functions and
//     equations, the depth, stencil and cull enables, the polygon mode (not on
//     ES), and while the atlas is uploaded the pixel-unpack alignment, row
//     length, skip rows and pixels and the unpack buffer.
//   Untouched: primitive restart (the draw is not indexed), the depth and
//     colour masks, the framebuffer binding, every other texture unit.
//   Owns a program, a vertex array, a buffer and two textures, deleted with the
//     renderer; the atlas texture is made again when the frame's atlas has a
//     new generation.
//   Touches nothing at all while the console is closed, or on an empty viewport.
#include "renderers/GLRenderers.h"

#include "renderers/gl3/GL3.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vorlik {
namespace renderers {

namespace {

// One quad: a rectangle of window pixels [x0, x1) x [y0, y1), the atlas texel
// under its lower left pixel, and its colour. A texel x below 0 says what else
// it is: kSolid, kBandUnderText (the band's colour where the text image has no
// text) or kTextOnly (the text image alone).
struct Quad {
    std::int32_t x0, y0, x1, y1;
    std::int16_t tx, ty;
    float r, g, b, a;
};

const std::int16_t kSolid = -1, kBandUnderText = -2, kTextOnly = -3;
bool gTextImage = true;         // tests and benchmarks turn it off to draw glyph quads
const int kPaletteSize = 16;    // index 0 is "no text"
const int kMaxTextImage = 4096; // pixels a side

const char kVertexShader[] = R"(
layout(location = 0) in ivec4 aRect;
layout(location = 1) in ivec2 aTexel;
layout(location = 2) in vec4 aColor;
uniform vec4 uTarget; // the viewport: its lower left window pixel and its size
flat out ivec2 vOrigin;
flat out ivec2 vTexel;
flat out vec4 vColor;
void main() {
    // Two triangles: corners (0,0) (1,0) (1,1), (0,0) (1,1) (0,1).
    int i = gl_VertexID;
    bool right = i == 1 || i == 2 || i == 4;
    bool top = i == 2 || i == 4 || i == 5;
    vec2 p = vec2(right ? aRect.z : aRect.x, top ? aRect.w : aRect.y);
    gl_Position = vec4((p - uTarget.xy) / uTarget.zw * 2.0 - 1.0, 0.0, 1.0);
    vOrigin = aRect.xy;
    vTexel = aTexel;
    vColor = aColor;
}
)";

const char kFragmentShader[] = R"(
uniform sampler2D uTexture; // the atlas, or the text image
uniform ivec4 uText;        // the text image's lower left window pixel and size
uniform vec4 uPalette[16];  // the text image's colours; index 0 is no text
flat in ivec2 vOrigin;
flat in ivec2 vTexel;
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    ivec2 f = ivec2(gl_FragCoord.xy);
    if (vTexel.x >= 0) { // a glyph
        if (texelFetch(uTexture, vTexel + f - vOrigin, 0).r < 0.5)
            discard;
        fragColor = vColor;
    } else if (vTexel.x == -1) {
        fragColor = vColor;
    } else {
        ivec2 t = f - uText.xy;
        int index = 0;
        if (all(greaterThanEqual(t, ivec2(0))) && all(lessThan(t, uText.zw)))
            index = int(texelFetch(uTexture, t, 0).r * 255.0 + 0.5);
        if (index == 0 && vTexel.x == -3)
            discard;
        fragColor = index == 0 ? vColor : uPalette[index];
    }
}
)";

// What the renderer changes, as the host left it.
struct SavedState {
    GLint program, vertexArray, arrayBuffer, activeTexture, texture, sampler;
    GLint viewport[4], scissorBox[4];
    GLboolean scissor, blend, depth, stencil, cull;
    GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha, blendEqRgb, blendEqAlpha;
    GLint polygonMode[2];
};

// Intersects [x0, x1) x [y0, y1) with a scissor box (x, y, width, height).
void clip(int* x0, int* y0, int* x1, int* y1, const int box[4]) {
    *x0 = std::max(*x0, box[0]);
    *y0 = std::max(*y0, box[1]);
    *x1 = std::min(*x1, box[0] + box[2]);
    *y1 = std::min(*y1, box[1] + box[3]);
}

class ShaderRenderer : public GLRenderer {
public:
    explicit ShaderRenderer(const ContextInfo& c) : es(c.es) {}
    ~ShaderRenderer() override {
        // The context may be gone already at process exit: delete only what exists.
        if (program)
            glDeleteProgram(program);
        if (vertexArray)
            glDeleteVertexArrays(1, &vertexArray);
        if (buffer)
            glDeleteBuffers(1, &buffer);
        if (atlas)
            glDeleteTextures(1, &atlas);
        if (textImage)
            glDeleteTextures(1, &textImage);
    }
    void viewport(int v[4]) override { glGetIntegerv(GL_VIEWPORT, v); }
    void abandon() override { program = vertexArray = buffer = atlas = textImage = 0; }

    void draw(const ConsoleFrame& f) override {
        if (!f.drawn || failed)
            return;
        if (target[0] == 0)
            glGetIntegerv(GL_MAX_VIEWPORT_DIMS, target);
        SavedState saved;
        save(&saved);
        if (setUp(f)) {
            layout(f);
            upload();
        }
        restore(saved);
    }

private:
    void save(SavedState* s) const;
    void restore(const SavedState& s) const;
    bool setUp(const ConsoleFrame& f);
    bool makeProgram();
    void makeAtlas(const GlyphAtlas* atlas);
    void layout(const ConsoleFrame& f);
    void addQuad(Quad q, const int box[4]);
    bool useTextImage();
    void sign(const ConsoleFrame& f);
    bool composeTextImage();
    void upload(); // and draw

    const bool es;
    bool failed = false; // the program would not build: the console is not drawn
    GLuint program = 0, vertexArray = 0, buffer = 0, atlas = 0, textImage = 0;
    GLint targetUniform = -1, textUniform = -1, paletteUniform = -1;
    GLint target[2] = {0, 0}; // the largest viewport: every window pixel lies inside
    // The atlas texture: the generation it was made from, and the atlas itself
    // (the console's, valid while frames come), to compose text images from.
    std::uint64_t atlasGeneration = 0;
    const GlyphAtlas* atlasData = nullptr; // null or empty: there is no text to draw
    std::vector<Quad> glyphQuads;          // this frame's glyphs, reused
    std::vector<Quad> quads;               // this frame's quads as drawn, reused
    // The text image: the glyph quads it was composed from, its box and colours.
    std::vector<Quad> composed;
    bool composedValid = false;
    std::string signature, composedSignature; // of this frame's texts, of the image's
    int imageBox[4] = {0, 0, 0, 0};           // x, y, width, height
    float palette[kPaletteSize * 4] = {};
    int paletteCount = 1;
    std::vector<unsigned char> textPixels;
};

void ShaderRenderer::save(SavedState* s) const {
    glGetIntegerv(GL_CURRENT_PROGRAM, &s->program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s->vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s->arrayBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s->activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s->texture);
    glGetIntegerv(GL_SAMPLER_BINDING, &s->sampler);
    glGetIntegerv(GL_VIEWPORT, s->viewport);
    glGetIntegerv(GL_SCISSOR_BOX, s->scissorBox);
    s->scissor = glIsEnabled(GL_SCISSOR_TEST);
    s->blend = glIsEnabled(GL_BLEND);
    s->depth = glIsEnabled(GL_DEPTH_TEST);
    s->stencil = glIsEnabled(GL_STENCIL_TEST);
    s->cull = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s->blendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &s->blendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &s->blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s->blendDstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &s->blendEqRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s->blendEqAlpha);
#ifdef GL_POLYGON_MODE
    if (!es)
        glGetIntegerv(GL_POLYGON_MODE, s->polygonMode);
#endif
}

void enableIf(GLenum cap, GLboolean on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

void ShaderRenderer::restore(const SavedState& s) const {
    glUseProgram(static_cast<GLuint>(s.program));
    glBindVertexArray(static_cast<GLuint>(s.vertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s.arrayBuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture));
    glBindSampler(0, static_cast<GLuint>(s.sampler));
    glActiveTexture(static_cast<GLenum>(s.activeTexture));
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glScissor(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
    enableIf(GL_SCISSOR_TEST, s.scissor);
    enableIf(GL_BLEND, s.blend);
    enableIf(GL_DEPTH_TEST, s.depth);
    enableIf(GL_STENCIL_TEST, s.stencil);
    enableIf(GL_CULL_FACE, s.cull);
    glBlendEquationSeparate(static_cast<GLenum>(s.blendEqRgb), static_cast<GLenum>(s.blendEqAlpha));
    glBlendFuncSeparate(static_cast<GLenum>(s.blendSrcRgb), static_cast<GLenum>(s.blendDstRgb),
                        static_cast<GLenum>(s.blendSrcAlpha), static_cast<GLenum>(s.blendDstAlpha));
#ifdef GL_POLYGON_MODE
    if (!es)
        glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(s.polygonMode[0]));
#endif
}

// Defines the bound 2D texture as this R8 image, nearest and clamped, with
// tightly packed rows read from client memory; the unpack state comes back.
void texImage(int width, int height, const unsigned char* pixels) {
    GLint alignment, rowLength, skipRows, skipPixels, unpackBuffer;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer));
}

bool compiles(GLuint shader, const char* what) {
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return true;
    char log[1024] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "vorlik: the console's %s shader does not compile: %s\n", what, log);
    return false;
}

GLuint shader(GLenum type, const std::string& header, const char* source, const char* what) {
    GLuint s = glCreateShader(type);
    const char* parts[2] = {header.c_str(), source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    if (compiles(s, what))
        return s;
    glDeleteShader(s);
    return 0;
}

bool ShaderRenderer::makeProgram() {
    const std::string header =
        es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
           : "#version 330 core\n";
    GLuint vs = shader(GL_VERTEX_SHADER, header, kVertexShader, "vertex");
    GLuint fs = shader(GL_FRAGMENT_SHADER, header, kFragmentShader, "fragment");
    if (!vs || !fs) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs); // freed with the program
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::fprintf(stderr, "vorlik: the console's shader program does not link\n");
        return false;
    }
    targetUniform = glGetUniformLocation(program, "uTarget");
    textUniform = glGetUniformLocation(program, "uText");
    paletteUniform = glGetUniformLocation(program, "uPalette");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uTexture"), 0);

    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = sizeof(Quad);
    glVertexAttribIPointer(0, 4, GL_INT, stride, reinterpret_cast<void*>(offsetof(Quad, x0)));
    glVertexAttribIPointer(1, 2, GL_SHORT, stride, reinterpret_cast<void*>(offsetof(Quad, tx)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Quad, r)));
    for (GLuint i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1); // one quad per instance
    }
    glGenTextures(1, &atlas);
    glGenTextures(1, &textImage);
    return true;
}

// The frame's atlas into the atlas texture, as it is: one byte a texel.
void ShaderRenderer::makeAtlas(const GlyphAtlas* atlas) {
    atlasGeneration = atlas ? atlas->generation : 0;
    atlasData = atlas && atlas->width > 0 ? atlas : nullptr;
    composedValid = false;
    if (!atlasData)
        return;
    glBindTexture(GL_TEXTURE_2D, this->atlas);
    texImage(atlas->width, atlas->height, atlas->pixels.data());
}

bool ShaderRenderer::setUp(const ConsoleFrame& f) {
    if (!program && !makeProgram()) {
        failed = true;
        return false;
    }
    // The font may have changed since the last frame.
    if ((f.atlas ? f.atlas->generation : 0) != atlasGeneration)
        makeAtlas(f.atlas);
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBindSampler(0, 0);        // the texture's own nearest sampling
    glDisable(GL_SCISSOR_TEST); // both boxes are applied to the quads instead
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
#ifdef GL_POLYGON_MODE
    if (!es)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
#endif
    return true;
}

// Keeps the part of q inside the box and inside the largest viewport; the
// texel moves with the lower left corner.
void ShaderRenderer::addQuad(Quad q, const int box[4]) { // into glyphQuads
    int x0 = q.x0, y0 = q.y0, x1 = q.x1, y1 = q.y1;
    clip(&x0, &y0, &x1, &y1, box);
    const int whole[4] = {0, 0, target[0], target[1]};
    clip(&x0, &y0, &x1, &y1, whole);
    if (x1 <= x0 || y1 <= y0)
        return;
    if (q.tx >= 0) {
        q.tx = static_cast<std::int16_t>(q.tx + (x0 - q.x0));
        q.ty = static_cast<std::int16_t>(q.ty + (y0 - q.y0));
    }
    q.x0 = x0;
    q.y0 = y0;
    q.x1 = x1;
    q.y1 = y1;
    glyphQuads.push_back(q);
}

void ShaderRenderer::layout(const ConsoleFrame& f) {
    glyphQuads.clear();
    quads.clear();
    // The band's rectangle, confined to its box.
    addQuad({f.bandRect[0], f.bandRect[1], f.bandRect[2], f.bandRect[3], kSolid, kSolid,
             f.bandColor[0], f.bandColor[1], f.bandColor[2], f.bandColor[3]},
            f.bandBox);
    const bool hasBand = !glyphQuads.empty();
    Quad band{};
    if (hasBand) {
        band = glyphQuads.front();
        glyphQuads.clear();
    }
    // The same texts at the same places as the text image's: its glyph quads
    // need not be laid out again.
    const bool text = f.textShown && atlasData;
    if (text)
        sign(f);
    const bool kept = text && gTextImage && composedValid && signature == composedSignature;
    if (text && !kept)
        for (const FrameGlyph& g : f.glyphs)
            addQuad({g.x0, g.y0, g.x1, g.y1, static_cast<std::int16_t>(g.u),
                     static_cast<std::int16_t>(g.v), g.r, g.g, g.b, 1.0f},
                    f.textBox);
    if (!kept && (glyphQuads.empty() || !gTextImage || !useTextImage())) {
        glBindTexture(GL_TEXTURE_2D, atlas);
        if (hasBand)
            quads.push_back(band);
        quads.insert(quads.end(), glyphQuads.begin(), glyphQuads.end());
        return;
    }
    // Text over the band in the band's own quad; text outside it alone.
    if (kept)
        glUniform4i(textUniform, imageBox[0], imageBox[1], imageBox[2], imageBox[3]);
    glBindTexture(GL_TEXTURE_2D, textImage);
    Quad part = band;
    part.tx = part.ty = kBandUnderText;
    if (hasBand)
        quads.push_back(part);
    const int x0 = imageBox[0], y0 = imageBox[1], x1 = x0 + imageBox[2], y1 = y0 + imageBox[3];
    part.tx = part.ty = kTextOnly;
    if (!hasBand) {
        part.x0 = x0, part.y0 = y0, part.x1 = x1, part.y1 = y1;
        quads.push_back(part);
        return;
    }
    const int bx0 = std::clamp(band.x0, x0, x1), bx1 = std::clamp(band.x1, x0, x1);
    const int by0 = std::clamp(band.y0, y0, y1), by1 = std::clamp(band.y1, y0, y1);
    const int strips[4][4] = {
        {x0, y0, x1, by0}, {x0, by1, x1, y1}, {x0, by0, bx0, by1}, {bx1, by0, x1, by1}};
    for (const auto& r : strips)
        if (r[2] > r[0] && r[3] > r[1]) {
            part.x0 = r[0], part.y0 = r[1], part.x1 = r[2], part.y1 = r[3];
            quads.push_back(part);
        }
}

// What the frame's text is drawn from: the viewport, the text box and every
// text's place, colour and characters, one after another.
void ShaderRenderer::sign(const ConsoleFrame& f) {
    signature.clear();
    const auto put = [this](const void* p, std::size_t n) {
        signature.append(static_cast<const char*>(p), n);
    };
    put(f.viewport, sizeof f.viewport);
    put(f.textBox, sizeof f.textBox);
    for (const FrameText& t : f.texts) {
        const float c[3] = {t.r, t.g, t.b};
        const int at[3] = {t.windowPos, t.x, t.y};
        put(at, sizeof at);
        put(c, sizeof c);
        put(&t.length, sizeof t.length);
        put(t.text, t.length);
    }
}

// Whether this frame draws from the text image, composed anew when the glyph
// quads differ from the ones it holds.
bool ShaderRenderer::useTextImage() {
    const bool same =
        composedValid && composed.size() == glyphQuads.size() &&
        std::equal(composed.begin(), composed.end(), glyphQuads.begin(),
                   [](const Quad& a, const Quad& b) { return std::memcmp(&a, &b, sizeof a) == 0; });
    if (!same) {
        composed = glyphQuads;
        composedValid = composeTextImage();
    }
    composedSignature = signature;
    if (!composedValid)
        return false;
    glUniform4i(textUniform, imageBox[0], imageBox[1], imageBox[2], imageBox[3]);
    glUniform4fv(paletteUniform, kPaletteSize, palette);
    return true;
}

// The glyph quads painted in order into an image of palette indices over the
// box they cover, and uploaded; false when it would be too big or need more
// colours than the palette holds.
bool ShaderRenderer::composeTextImage() {
    int x0 = glyphQuads[0].x0, y0 = glyphQuads[0].y0, x1 = glyphQuads[0].x1, y1 = glyphQuads[0].y1;
    for (const Quad& q : glyphQuads) {
        x0 = std::min(x0, q.x0), y0 = std::min(y0, q.y0);
        x1 = std::max(x1, q.x1), y1 = std::max(y1, q.y1);
    }
    const int w = x1 - x0, h = y1 - y0;
    if (w > kMaxTextImage || h > kMaxTextImage)
        return false;
    paletteCount = 1;
    textPixels.assign(static_cast<std::size_t>(w) * h, 0);
    for (const Quad& q : glyphQuads) {
        int index = 1;
        while (index < paletteCount &&
               (palette[index * 4] != q.r || palette[index * 4 + 1] != q.g ||
                palette[index * 4 + 2] != q.b))
            ++index;
        if (index == paletteCount) {
            if (paletteCount == kPaletteSize)
                return false;
            const float c[4] = {q.r, q.g, q.b, 1.0f};
            std::copy(c, c + 4, palette + index * 4);
            ++paletteCount;
        }
        for (int y = q.y0; y < q.y1; ++y) {
            const unsigned char* from = atlasData->pixels.data() +
                                        static_cast<std::size_t>(q.ty + y - q.y0) * atlasData->width +
                                        q.tx;
            unsigned char* to = textPixels.data() + static_cast<std::size_t>(y - y0) * w - x0;
            for (int x = q.x0; x < q.x1; ++x)
                if (from[x - q.x0])
                    to[x] = static_cast<unsigned char>(index);
        }
    }
    const int box[4] = {x0, y0, w, h};
    std::copy(box, box + 4, imageBox);
    glBindTexture(GL_TEXTURE_2D, textImage);
    texImage(w, h, textPixels.data());
    return true;
}

void ShaderRenderer::upload() {
    if (quads.empty())
        return;
    // A viewport of just the quads' box: the GL rasterises no more than that.
    int x0 = quads[0].x0, y0 = quads[0].y0, x1 = quads[0].x1, y1 = quads[0].y1;
    for (const Quad& q : quads) {
        x0 = std::min(x0, q.x0), y0 = std::min(y0, q.y0);
        x1 = std::max(x1, q.x1), y1 = std::max(y1, q.y1);
    }
    glViewport(x0, y0, x1 - x0, y1 - y0);
    glUniform4f(targetUniform, static_cast<float>(x0), static_cast<float>(y0),
                static_cast<float>(x1 - x0), static_cast<float>(y1 - y0));
    // New storage each frame: the GL never waits for the last frame's draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(Quad)),
                 quads.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(quads.size()));
}

} // namespace

GLRenderer* makeShaderRenderer(const ContextInfo& context) {
#if defined(_WIN32)
    if (!loadGL3Functions()) {
        std::fprintf(stderr, "vorlik: this GL context lacks GL 3 entry points the shader "
                             "renderer needs\n");
        return nullptr;
    }
#endif
    return new ShaderRenderer(context);
}

void setShaderTextImage(bool on) {
    gTextImage = on;
}

} // namespace renderers
} // namespace vorlik
