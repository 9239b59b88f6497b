// The shader renderer, for OpenGL 3.3 core, 3.2 core, OpenGL ES 3.0 and WebGL 2:
// two programs ("#version 330 core", "#version 150" or "#version 300 es", as the
// context says; the attributes' and the output's locations are bound before
// linking, since GLSL 1.50 cannot name them in the source), two
// vertex arrays and buffers, the font's glyph images in one R8 atlas and the
// text rows in a second R8 texture. Every quad of the frame is one instance of
// six vertices; the frame's quads are drawn by two instanced draw calls, and
// go up to the GL only when they change. It draws the fixed-function renderer's pixels: the
// same band colour and blend, each glyph at the pixel the raster position
// would give it, nearest texels, and the scissor boxes applied on the CPU.
//
// Where the fragments go. The band, and the fills under the text, are drawn
// by a program that writes its colour and nothing else, as cheap a quad as
// the GL draws. The text is drawn over it as one quad per run of glyphs of one
// colour (a row, the prompt, the cursor), each reading its row's image in the
// row texture and discarding the pixels no glyph lights. A row's image is
// composed once, into a slot of the row texture, and found again by what it
// holds: the glyphs' texels and places relative to its own corner. So a row
// that moves (the scrollback scrolled by a line) keeps its slot, a cursor
// that blinks only adds or drops its quad, and a typed character composes the
// prompt's row alone: each frame uploads only rows it has not drawn before.
// A run too wide or tall for the row texture, or text drawn with the row
// texture turned off, is drawn as one quad a glyph, sampling the atlas.
//
// GL contract. Needs a current GL 3.3 core (or compatibility) or ES 3.0 context,
//   or GL 3.2 core with GL_ARB_instanced_arrays (the one instanced attribute
//   step it needs; OpenGL ES 2.0 and WebGL 1 have neither instancing nor
//   integer attributes, so it does not run there).
//   Saved and restored: the program, the vertex array, the array buffer, the
//     active texture unit, the 2D texture and the sampler bound to unit 0 (where
//     the context has sampler objects), the
//     viewport, the scissor box and test, the blend enable, functions and
//     equations, the depth, stencil and cull enables, the polygon mode (not on
//     ES), and while a texture is uploaded the pixel-unpack alignment, row
//     length, skip rows and pixels and the unpack buffer.
//   Untouched: primitive restart (the draw is not indexed), the depth and
//     colour masks, the framebuffer binding, every other texture unit.
//   Owns two programs, two vertex arrays, two buffers and two textures, deleted with
//     the renderer; the atlas texture is made again when the frame's atlas has
//     a new generation, the row texture when the rows need more room. An
//     atlas that grows (extended mode's characters) has only its new rows
//     uploaded, into a texture with room to grow.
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
#include <unordered_map>
#include <vector>

namespace vorlik {
namespace renderers {

namespace {

// One quad: a rectangle of window pixels [x0, x1) x [y0, y1), the texel of
// the bound texture under its lower left pixel (text quads only), its colour.
struct Quad {
    std::int32_t x0, y0, x1, y1;
    std::int16_t tx, ty;
    float r, g, b, a;
};

bool gRowTexture = true;         // tests and benchmarks turn it off to draw glyph quads
unsigned long gRowsComposed = 0; // runs composed into the row texture, by every renderer
unsigned long gAtlasRows = 0;    // atlas rows uploaded, by every renderer
const int kRowAlign = 64;        // the row texture's width grows in steps of this many texels

// The attributes' locations, bound before linking.
const char* const kAttributes[] = {"aRect", "aTexel", "aColor"};

const char kVertexShader[] = R"(
in ivec4 aRect;
in ivec2 aTexel;
in vec4 aColor;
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

// The band and the fills: the colour alone.
const char kSolidShader[] = R"(
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// A row or a glyph: the colour where the texel is lit (coverage 128 or more).
const char kTextShader[] = R"(
uniform sampler2D uTexture;
flat in ivec2 vOrigin;
flat in ivec2 vTexel;
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    if (texelFetch(uTexture, vTexel + ivec2(gl_FragCoord.xy) - vOrigin, 0).r < 0.5)
        discard;
    fragColor = vColor;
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

// Consecutive glyphs of one text in one colour, and the box they cover.
struct Run {
    std::size_t first, end; // in the frame's glyphs
    int x0, y0, x1, y1;     // window pixels, unclipped
};

// A slot of the row texture: the run it holds, if any, and the last frame
// that drew it.
struct RowSlot {
    bool held = false;
    std::uint64_t hash = 0;
    std::vector<std::int32_t> key; // each glyph's place, size and texel, as runKey writes them
    std::uint64_t drawnIn = 0;
};

class ShaderRenderer : public GLRenderer {
public:
    explicit ShaderRenderer(const ContextInfo& c)
        : es(c.es), glsl150(c.glsl150), samplers(c.samplers) {}
    ~ShaderRenderer() override {
        // The context may be gone already at process exit: delete only what exists.
        if (solidProgram)
            glDeleteProgram(solidProgram);
        if (textProgram)
            glDeleteProgram(textProgram);
        if (vertexArrays[0])
            glDeleteVertexArrays(2, vertexArrays);
        if (buffers[0])
            glDeleteBuffers(2, buffers);
        if (atlas)
            glDeleteTextures(1, &atlas);
        if (rowTexture)
            glDeleteTextures(1, &rowTexture);
    }
    void viewport(int v[4]) override { glGetIntegerv(GL_VIEWPORT, v); }
    void abandon() override {
        solidProgram = textProgram = atlas = rowTexture = 0;
        vertexArrays[0] = vertexArrays[1] = buffers[0] = buffers[1] = 0;
    }

    void draw(const ConsoleFrame& f) override {
        if (!f.drawn || failed)
            return;
        if (target[0] == 0) {
            glGetIntegerv(GL_MAX_VIEWPORT_DIMS, target);
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
        }
        SavedState saved;
        save(&saved);
        if (setUp(f)) {
            ++frameNumber;
            layOut(f);
            drawQuads();
        }
        restore(saved);
    }

private:
    void save(SavedState* s) const;
    void restore(const SavedState& s) const;
    bool setUp(const ConsoleFrame& f);
    bool makePrograms();
    void makeAtlas(const GlyphAtlas* atlas);
    void growAtlas(const GlyphAtlas& atlas);
    void layOut(const ConsoleFrame& f);
    void findRuns(const ConsoleFrame& f);
    bool fitRowTexture();
    void addRun(const ConsoleFrame& f, const Run& run);
    int heldSlot(const ConsoleFrame& f, const Run& run, std::uint64_t hash) const;
    int freeSlot() const;
    void compose(const ConsoleFrame& f, const Run& run, int slot);
    void addGlyphs(const ConsoleFrame& f);
    void push(std::vector<Quad>* to, Quad q, const int box[4]) const;
    void drawQuads();
    void drawList(int list, const std::vector<Quad>& quads);

    const bool es;
    const bool glsl150;  // GL 3.2 core: "#version 150"
    const bool samplers; // the context has sampler objects
    bool failed = false; // a program would not build: the console is not drawn
    GLuint solidProgram = 0, textProgram = 0, atlas = 0, rowTexture = 0;
    // One vertex array and buffer for the band and fills, one for the text, so
    // that neither is pointed anew at every frame.
    GLuint vertexArrays[2] = {0, 0}, buffers[2] = {0, 0};
    GLint solidTarget = -1, textTarget = -1;
    GLint target[2] = {0, 0}; // the largest viewport: every window pixel lies inside
    GLint maxTexture = 0;
    // The atlas texture: the generation it was made from, and the atlas itself
    // (the console's, valid while frames come), to compose rows from.
    std::uint64_t atlasGeneration = 0;
    std::uint64_t atlasRevision = 0;        // and how far it had grown
    int atlasOpenRow = 0, atlasRows = 0;    // the atlas's open row then; the texture's rows
    const GlyphAtlas* atlasData = nullptr;  // null or empty: there is no text to draw
    std::vector<Quad> solid;                // this frame's band and fills, reused
    std::vector<Quad> text;                 // this frame's text quads, reused
    std::vector<unsigned char> uploaded[2]; // what each buffer holds
    bool textFromRows = false;              // text reads the row texture, else the atlas
    std::vector<Run> runs;                  // this frame's runs that show, reused
    std::vector<unsigned char> runStarts;   // per glyph: a text begins there
    // The row texture: slots of rowWidth x rowHeight texels, one above the other.
    int rowWidth = 0, rowHeight = 0, rowSlots = 0;
    std::vector<RowSlot> slots;
    std::unordered_map<std::uint64_t, int> slotOf; // by the hash of what a slot holds
    std::uint64_t frameNumber = 0;
    std::vector<unsigned char> scratch; // the run being composed, reused
};

void ShaderRenderer::save(SavedState* s) const {
    glGetIntegerv(GL_CURRENT_PROGRAM, &s->program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s->vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s->arrayBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s->activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s->texture);
    s->sampler = 0;
    if (samplers)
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
    if (samplers)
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

// The pixel-unpack state as the texture uploads need it, put back after.
class TightUnpack {
public:
    TightUnpack() {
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
    }
    ~TightUnpack() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer));
    }
    TightUnpack(const TightUnpack&) = delete;
    TightUnpack& operator=(const TightUnpack&) = delete;

private:
    GLint alignment, rowLength, skipRows, skipPixels, unpackBuffer;
};

// Defines the bound 2D texture as this R8 image (null: undefined texels),
// nearest and clamped, from tightly packed rows.
void texImage(int width, int height, const unsigned char* pixels) {
    TightUnpack unpack;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
}

// Replaces texels [x, x + width) x [y, y + height) of the bound R8 texture.
void texSubImage(int x, int y, int width, int height, const unsigned char* pixels) {
    TightUnpack unpack;
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RED, GL_UNSIGNED_BYTE, pixels);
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

GLuint link(const std::string& header, const char* fragment, const char* what, bool es) {
    GLuint vs = shader(GL_VERTEX_SHADER, header, kVertexShader, "vertex");
    GLuint fs = shader(GL_FRAGMENT_SHADER, header, fragment, what);
    if (!vs || !fs) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    for (GLuint i = 0; i < 3; ++i)
        glBindAttribLocation(program, i, kAttributes[i]);
#if !defined(__EMSCRIPTEN__)
    if (!es) // ES: a program's one output is at location 0
        glBindFragDataLocation(program, 0, "fragColor");
#else
    (void)es;
#endif
    glLinkProgram(program);
    glDeleteShader(vs); // freed with the program
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok)
        return program;
    std::fprintf(stderr, "vorlik: the console's shader program does not link\n");
    glDeleteProgram(program);
    return 0;
}

bool ShaderRenderer::makePrograms() {
    // On ES a sampler is lowp unless the shader says otherwise; a highp one
    // reads the same 0 or 255 texels, and llvmpipe draws the text pass about
    // a fifth faster with it (the band bench's ES table).
    const std::string header =
        es        ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                    "precision highp sampler2D;\n"
        : glsl150 ? "#version 150\n"
                  : "#version 330 core\n";
    solidProgram = link(header, kSolidShader, "band", es);
    textProgram = solidProgram ? link(header, kTextShader, "text", es) : 0;
    if (!textProgram)
        return false;
    solidTarget = glGetUniformLocation(solidProgram, "uTarget");
    textTarget = glGetUniformLocation(textProgram, "uTarget");
    glUseProgram(textProgram);
    glUniform1i(glGetUniformLocation(textProgram, "uTexture"), 0);

    glGenVertexArrays(2, vertexArrays);
    glGenBuffers(2, buffers);
    const GLsizei stride = sizeof(Quad);
    for (int k = 0; k < 2; ++k) {
        glBindVertexArray(vertexArrays[k]);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[k]);
        glVertexAttribIPointer(0, 4, GL_INT, stride, reinterpret_cast<void*>(offsetof(Quad, x0)));
        glVertexAttribIPointer(1, 2, GL_SHORT, stride, reinterpret_cast<void*>(offsetof(Quad, tx)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Quad, r)));
        for (GLuint i = 0; i < 3; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1); // one quad per instance
        }
    }
    glGenTextures(1, &atlas);
    glGenTextures(1, &rowTexture);
    return true;
}

// The frame's atlas into the atlas texture, as it is: one byte a texel. The
// rows composed from the old one are gone with it.
void ShaderRenderer::makeAtlas(const GlyphAtlas* atlas) {
    atlasGeneration = atlas ? atlas->generation : 0;
    atlasData = atlas && atlas->width > 0 ? atlas : nullptr;
    slots.assign(slots.size(), RowSlot());
    slotOf.clear();
    if (!atlasData)
        return;
    glBindTexture(GL_TEXTURE_2D, this->atlas);
    texImage(atlas->width, atlas->height, atlas->pixels.data());
    gAtlasRows += static_cast<unsigned long>(atlas->height);
    atlasRevision = atlas->revision;
    atlasOpenRow = atlas->openRow;
    atlasRows = atlas->height;
}

// The rows the atlas gained since the last upload; no row below the open row
// it had then has changed. A texture too small is made anew with twice the
// rows, so a growing atlas is copied whole only a few times.
void ShaderRenderer::growAtlas(const GlyphAtlas& a) {
    glBindTexture(GL_TEXTURE_2D, this->atlas);
    int from = atlasOpenRow;
    if (a.height > atlasRows) {
        atlasRows = std::min(std::max(a.height, atlasRows * 2), std::max(a.height, maxTexture));
        texImage(a.width, atlasRows, nullptr);
        from = 0;
    }
    if (from < a.height) {
        texSubImage(0, from, a.width, a.height - from,
                    a.pixels.data() + static_cast<std::size_t>(from) * a.width);
        gAtlasRows += static_cast<unsigned long>(a.height - from);
    }
    atlasRevision = a.revision;
    atlasOpenRow = a.openRow;
}

bool ShaderRenderer::setUp(const ConsoleFrame& f) {
    if (!solidProgram && !makePrograms()) {
        failed = true;
        return false;
    }
    // The font may have changed since the last frame.
    if ((f.atlas ? f.atlas->generation : 0) != atlasGeneration)
        makeAtlas(f.atlas);
    else if (atlasData && atlasData->revision != atlasRevision)
        growAtlas(*atlasData);
    if (samplers)
        glBindSampler(0, 0);    // the texture's own nearest sampling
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
void ShaderRenderer::push(std::vector<Quad>* to, Quad q, const int box[4]) const {
    int x0 = q.x0, y0 = q.y0, x1 = q.x1, y1 = q.y1;
    clip(&x0, &y0, &x1, &y1, box);
    const int whole[4] = {0, 0, target[0], target[1]};
    clip(&x0, &y0, &x1, &y1, whole);
    if (x1 <= x0 || y1 <= y0)
        return;
    q.tx = static_cast<std::int16_t>(q.tx + (x0 - q.x0));
    q.ty = static_cast<std::int16_t>(q.ty + (y0 - q.y0));
    q.x0 = x0;
    q.y0 = y0;
    q.x1 = x1;
    q.y1 = y1;
    to->push_back(q);
}

void ShaderRenderer::layOut(const ConsoleFrame& f) {
    solid.clear();
    text.clear();
    push(&solid,
         {f.bandRect[0], f.bandRect[1], f.bandRect[2], f.bandRect[3], 0, 0, f.bandColor[0],
          f.bandColor[1], f.bandColor[2], f.bandColor[3]},
         f.bandBox);
    if (!f.textShown || !atlasData)
        return;
    for (const FrameRect& r : f.rects)
        push(&solid, {r.x0, r.y0, r.x1, r.y1, 0, 0, r.r, r.g, r.b, 1.0f}, f.textBox);
    findRuns(f);
    textFromRows = gRowTexture && fitRowTexture();
    if (!textFromRows) {
        addGlyphs(f);
        return;
    }
    for (const Run& run : runs)
        addRun(f, run);
}

// The glyphs split where a text begins or the colour changes; runs wholly
// outside the text box are left out.
void ShaderRenderer::findRuns(const ConsoleFrame& f) {
    runs.clear();
    const std::size_t n = f.glyphs.size();
    runStarts.assign(n + 1, 0);
    for (const FrameText& t : f.texts)
        if (t.firstGlyph < n)
            runStarts[t.firstGlyph] = 1;
    const int* box = f.textBox;
    for (std::size_t i = 0; i < n;) {
        const FrameGlyph& a = f.glyphs[i];
        Run run{i, i + 1, a.x0, a.y0, a.x1, a.y1};
        for (; run.end < n && !runStarts[run.end]; ++run.end) {
            const FrameGlyph& g = f.glyphs[run.end];
            if (g.r != a.r || g.g != a.g || g.b != a.b)
                break;
            run.x0 = std::min(run.x0, g.x0), run.y0 = std::min(run.y0, g.y0);
            run.x1 = std::max(run.x1, g.x1), run.y1 = std::max(run.y1, g.y1);
        }
        i = run.end;
        int x0 = run.x0, y0 = run.y0, x1 = run.x1, y1 = run.y1;
        clip(&x0, &y0, &x1, &y1, box);
        if (x1 > x0 && y1 > y0)
            runs.push_back(run);
    }
}

// Room in the row texture for every run of this frame twice over (this
// frame's and those of the frames before); false when the GL's largest
// texture is too small.
bool ShaderRenderer::fitRowTexture() {
    if (runs.empty())
        return true;
    int width = rowWidth, height = rowHeight;
    for (const Run& r : runs) {
        width = std::max(width, r.x1 - r.x0);
        height = std::max(height, r.y1 - r.y0);
    }
    width = (width + kRowAlign - 1) / kRowAlign * kRowAlign;
    // Growing drops every slot, so it grows with room to spare.
    const int needed = static_cast<int>(runs.size()) * 2 + 8;
    const int wanted = needed <= rowSlots ? rowSlots : (needed + 63) / 64 * 64;
    if (width > maxTexture || height > 32767 / std::max(wanted, 1) ||
        static_cast<long>(height) * wanted > maxTexture)
        return false;
    if (width == rowWidth && height == rowHeight && wanted == rowSlots)
        return true;
    rowWidth = width, rowHeight = height, rowSlots = wanted;
    slots.assign(static_cast<std::size_t>(rowSlots), RowSlot());
    slotOf.clear();
    glBindTexture(GL_TEXTURE_2D, rowTexture);
    texImage(rowWidth, rowHeight * rowSlots, nullptr);
    return true;
}

// What a run's image is made of: each glyph's place relative to the run's
// corner, its size and its atlas texel, six numbers a glyph.
void runKey(const ConsoleFrame& f, const Run& run, std::size_t i, std::int32_t k[6]) {
    const FrameGlyph& g = f.glyphs[i];
    k[0] = g.x0 - run.x0, k[1] = g.y0 - run.y0, k[2] = g.x1 - g.x0, k[3] = g.y1 - g.y0;
    k[4] = g.u, k[5] = g.v;
}

std::uint64_t runHash(const ConsoleFrame& f, const Run& run) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (std::size_t i = run.first; i < run.end; ++i) {
        std::int32_t k[6];
        runKey(f, run, i, k);
        const auto word = [](std::int32_t a, std::int32_t b) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32 |
                   static_cast<std::uint32_t>(b);
        };
        h = (h ^ word(k[0], k[1])) * 0x100000001b3u;
        h = (h ^ word(k[2], k[3])) * 0x100000001b3u;
        h = (h ^ word(k[4], k[5])) * 0x100000001b3u;
    }
    return h;
}

// The slot holding exactly this run's image, or -1.
int ShaderRenderer::heldSlot(const ConsoleFrame& f, const Run& run, std::uint64_t hash) const {
    auto it = slotOf.find(hash);
    if (it == slotOf.end())
        return -1;
    const RowSlot& s = slots[static_cast<std::size_t>(it->second)];
    if (s.key.size() != (run.end - run.first) * 6)
        return -1;
    const std::int32_t* held = s.key.data();
    for (std::size_t i = run.first; i < run.end; ++i, held += 6) {
        std::int32_t k[6];
        runKey(f, run, i, k);
        if (std::memcmp(k, held, sizeof k) != 0)
            return -1;
    }
    return it->second;
}

// The run's quad, reading the slot that holds it, composed now if none does.
// A run is known by its glyphs' texels and places relative to its corner.
void ShaderRenderer::addRun(const ConsoleFrame& f, const Run& run) {
    const std::uint64_t hash = runHash(f, run);
    int slot = heldSlot(f, run, hash);
    if (slot < 0) {
        slot = freeSlot();
        RowSlot& s = slots[static_cast<std::size_t>(slot)];
        auto it = s.held ? slotOf.find(s.hash) : slotOf.end();
        if (it != slotOf.end() && it->second == slot)
            slotOf.erase(it);
        s.held = true;
        s.hash = hash;
        s.key.resize((run.end - run.first) * 6);
        for (std::size_t i = run.first; i < run.end; ++i)
            runKey(f, run, i, s.key.data() + (i - run.first) * 6);
        // A run of the same hash held elsewhere is composed again when it shows.
        slotOf[hash] = slot;
        compose(f, run, slot);
    }
    slots[static_cast<std::size_t>(slot)].drawnIn = frameNumber;
    const FrameGlyph& g = f.glyphs[run.first];
    push(&text,
         {run.x0, run.y0, run.x1, run.y1, 0, static_cast<std::int16_t>(slot * rowHeight), g.r, g.g,
          g.b, 1.0f},
         f.textBox);
}

// The slot drawn longest ago, never one this frame draws.
int ShaderRenderer::freeSlot() const {
    int best = 0;
    for (int i = 1; i < rowSlots; ++i)
        if (slots[static_cast<std::size_t>(i)].drawnIn <
            slots[static_cast<std::size_t>(best)].drawnIn)
            best = i;
    return best;
}

// The run's glyphs painted into its slot: 255 where one lights a texel.
void ShaderRenderer::compose(const ConsoleFrame& f, const Run& run, int slot) {
    ++gRowsComposed;
    const int w = run.x1 - run.x0, h = run.y1 - run.y0;
    scratch.assign(static_cast<std::size_t>(w) * h, 0);
    const GlyphAtlas& a = *atlasData;
    for (std::size_t i = run.first; i < run.end; ++i) {
        const FrameGlyph& g = f.glyphs[i];
        for (int y = 0; y < g.y1 - g.y0; ++y) {
            const unsigned char* from =
                a.pixels.data() + static_cast<std::size_t>(g.v + y) * a.width + g.u;
            unsigned char* to =
                scratch.data() + static_cast<std::size_t>(g.y0 - run.y0 + y) * w + (g.x0 - run.x0);
            for (int x = 0; x < g.x1 - g.x0; ++x)
                if (from[x] >= 128)
                    to[x] = 255;
        }
    }
    glBindTexture(GL_TEXTURE_2D, rowTexture);
    texSubImage(0, slot * rowHeight, w, h, scratch.data());
}

// Every glyph as a quad of its own, sampling the atlas.
void ShaderRenderer::addGlyphs(const ConsoleFrame& f) {
    for (const FrameGlyph& g : f.glyphs)
        push(&text,
             {g.x0, g.y0, g.x1, g.y1, static_cast<std::int16_t>(g.u),
              static_cast<std::int16_t>(g.v), g.r, g.g, g.b, 1.0f},
             f.textBox);
}

void ShaderRenderer::drawQuads() {
    if (solid.empty() && text.empty())
        return;
    // A viewport of just the quads' box: the GL rasterises no more than that.
    const Quad& first = solid.empty() ? text[0] : solid[0];
    int x0 = first.x0, y0 = first.y0, x1 = first.x1, y1 = first.y1;
    for (const std::vector<Quad>* list : {&solid, &text})
        for (const Quad& q : *list) {
            x0 = std::min(x0, q.x0), y0 = std::min(y0, q.y0);
            x1 = std::max(x1, q.x1), y1 = std::max(y1, q.y1);
        }
    glViewport(x0, y0, x1 - x0, y1 - y0);
    const float box[4] = {static_cast<float>(x0), static_cast<float>(y0),
                          static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
    if (!solid.empty()) {
        glUseProgram(solidProgram);
        glUniform4f(solidTarget, box[0], box[1], box[2], box[3]);
        drawList(0, solid);
    }
    if (!text.empty()) {
        // Opaque: with alpha 1 the blend would give the same pixels, at more cost.
        glDisable(GL_BLEND);
        glUseProgram(textProgram);
        glUniform4f(textTarget, box[0], box[1], box[2], box[3]);
        glBindTexture(GL_TEXTURE_2D, textFromRows ? rowTexture : atlas);
        drawList(1, text);
    }
}

// The list's quads as instances of its vertex array. Its buffer keeps them
// until they change; then new storage, so the GL never waits for the last
// frame's draw.
void ShaderRenderer::drawList(int list, const std::vector<Quad>& quads) {
    glBindVertexArray(vertexArrays[list]);
    const std::size_t bytes = quads.size() * sizeof(Quad);
    std::vector<unsigned char>& held = uploaded[list];
    if (held.size() != bytes || std::memcmp(held.data(), quads.data(), bytes) != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, buffers[list]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), quads.data(), GL_STREAM_DRAW);
        const auto* from = reinterpret_cast<const unsigned char*>(quads.data());
        held.assign(from, from + bytes);
    }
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
    gRowTexture = on;
}

unsigned long shaderRowsComposed() {
    return gRowsComposed;
}

unsigned long shaderAtlasRows() {
    return gAtlasRows;
}

} // namespace renderers
} // namespace vorlik
