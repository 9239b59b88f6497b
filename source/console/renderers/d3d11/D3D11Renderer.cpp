// The Direct3D 11 renderer: a frame as instanced quads, drawn with the host's
// device and immediate context into the first render target bound. It reads
// the frame and the atlas, nothing else.
//
// State: it saves what it changes and puts it back after the frame: the input
// layout, topology and vertex buffer 0, the vertex and pixel shaders, constant
// buffer 0 of both, shader resource and sampler 0 of the pixel shader, the
// rasteriser state, the viewports and scissor rectangles, the blend state
// (factor and mask too) and the depth-stencil state (and its reference). It
// leaves the render targets as bound.
//
// Colours reach the shader as the bytes the software renderer computes, so a
// UNORM target stores those bytes; the shaders are compiled from the HLSL
// below when the renderer is made (D3DCompile, shader model 4), in the plain
// HLSL every compiler takes (Wine's has no ?: and no discard).
#include <vorlik/D3D11Renderer.h>

#include <d3d11.h>
#include <d3dcompiler.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vorlik {

namespace {

// One source for both entry points, which compile picks by name. Corners 0 to 3 give (x0, y0),
// (x1, y0), (x0, y1), (x1, y1), the order of a triangle strip. The pixel shader turns its row
// around to count from the bottom: with a target 600 high, row 590 from the top becomes 9, and for
// a glyph with y0 = 5 that reads atlas row v + 4. The struct Quad here must agree with the C++
// Quad through the input layout, and Target with Constants byte for byte.
const char kShaders[] = R"(
cbuffer Target : register(b0) {
    float2 extent; // the render target's width and height
    int2 atlasSize;
    int srgb;      // 1: the target stores sRGB
    int3 unused;
};
Texture2D<float> atlas : register(t0);

struct Quad {
    int4 rect : RECT;     // window pixels x0, y0, x1, y1, from the bottom left
    int4 texel : TEXEL;   // the atlas texel under (x0, y0); kind (1: a glyph)
    float4 colour : COLOUR;
    uint corner : SV_VertexID;
};
struct Pixel {
    float4 position : SV_Position;
    nointerpolation int4 rect : RECT;
    nointerpolation int4 texel : TEXEL;
    nointerpolation float4 colour : COLOUR;
};

Pixel vsMain(Quad q) {
    float2 along = float2(q.corner % 2, q.corner / 2);
    float2 c = float2(q.rect.xy) + float2(q.rect.zw - q.rect.xy) * along;
    Pixel p;
    p.position = float4(2.0 * c.x / extent.x - 1.0, 2.0 * c.y / extent.y - 1.0, 0.0, 1.0);
    p.rect = q.rect;
    p.texel = q.texel;
    p.colour = q.colour;
    return p;
}

// An unlit or outside texel leaves the pixel as it was through the blend
// (alpha 0), not by discarding: that draws the same and asks less of the
// shader compiler.
float4 psMain(Pixel p) : SV_Target {
    float4 result = p.colour;
    if (p.texel.z == 1) {
        int2 window = int2(p.position.xy);
        window.y = int(extent.y) - 1 - window.y; // the target's rows run down
        int2 t = p.texel.xy + window - p.rect.xy;
        float inside = float(t.x >= 0) * float(t.y >= 0) * float(t.x < atlasSize.x) *
                       float(t.y < atlasSize.y);
        float lit = float(atlas.Load(int3(t, 0)) >= 0.5); // 127 of 255 is unlit, 128 lit
        result.a = inside * lit;
    }
    if (srgb == 1) { // the target encodes the result back to the byte
        float3 c = p.colour.rgb;
        float3 curve = pow((c + 0.055) / 1.055, 2.4);
        float3 low = c / 12.92;
        float3 high = float3(c >= 0.04045);
        result.rgb = low + (curve - low) * high;
    }
    return result;
}
)";

// One instance in the vertex buffer, copied there as raw bytes: rect at offset 0, texel at 16,
// colour at 32, 36 bytes in all. The input layout in makeShaders and the stride in bind follow
// this struct, but the formats named there have to be changed by hand along with a field's type.
struct Quad {
    std::int32_t rect[4];
    std::int32_t texel[4];
    std::uint8_t colour[4];
};
// The values of texel[2]. The shader compares with a literal 1, so kGlyph and the HLSL have to
// change together.
const std::int32_t kPlain = 0, kGlyph = 1;

// Mirrors the cbuffer: extent and atlas fill the first 16-byte register, srgb and the padding the
// second. The padding brings 20 bytes up to 32, as a constant buffer's size must be a multiple of
// 16.
struct Constants {
    float extent[2];
    std::int32_t atlas[2];
    std::int32_t srgb;
    std::int32_t unused[3];
};

// As the software renderer turns a component into a byte.
std::uint8_t unorm8(float c) {
    // Written as a negated comparison so that a NaN gives 0 as well; it would pass a plain c <= 0
    // test and reach the cast.
    if (!(c > 0.0f))
        return 0;
    if (c >= 1.0f)
        return 255;
    // The two factors together make c * 255, rounded to nearest with ties to even in the default
    // rounding mode: 0.5 gives 127.5, which becomes 128.
    const float scaled = c * (255.0f / 256.0f);
    return static_cast<std::uint8_t>(std::nearbyint(scaled * 256.0f));
}

// Accepts null and leaves null behind, so destroy can run over a half-made or already destroyed
// State, and a second call on the same pointer does nothing.
template <class T> void releaseCom(T*& p) {
    if (p)
        p->Release();
    p = nullptr;
}

// Asked about the view's format, not the texture's: the view decides whether the hardware encodes
// what the shader writes, and so whether the shader must linearise the colour first.
bool isSrgb(DXGI_FORMAT f) {
    return f == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB || f == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB ||
           f == DXGI_FORMAT_B8G8R8X8_UNORM_SRGB;
}

// The first render target's size and format; false when none is bound.
bool targetOf(ID3D11DeviceContext* context, UINT* width, UINT* height, DXGI_FORMAT* format) {
    ID3D11RenderTargetView* view = nullptr;
    // The getters add a reference to what they return, so the view, the resource and the texture
    // are all released below, also when the target turns out not to be a 2D texture.
    context->OMGetRenderTargets(1, &view, nullptr);
    if (!view)
        return false;
    D3D11_RENDER_TARGET_VIEW_DESC vd;
    view->GetDesc(&vd);
    ID3D11Resource* resource = nullptr;
    view->GetResource(&resource);
    ID3D11Texture2D* texture = nullptr;
    // A target that is not a 2D texture fails the query and leaves texture null; the caller then
    // gets false and its outputs are left unwritten.
    bool ok = resource && SUCCEEDED(resource->QueryInterface(__uuidof(ID3D11Texture2D),
                                                             reinterpret_cast<void**>(&texture)));
    if (ok) {
        D3D11_TEXTURE2D_DESC td;
        texture->GetDesc(&td);
        *width = td.Width;
        *height = td.Height;
        *format = vd.Format;
    }
    releaseCom(texture);
    releaseCom(resource);
    releaseCom(view);
    return ok;
}

// What the renderer changes on the context, as the host left it.
struct SavedState {
    ID3D11InputLayout* layout = nullptr;
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    ID3D11Buffer* vertices = nullptr;
    UINT stride = 0, offset = 0;
    ID3D11VertexShader* vs = nullptr;
    ID3D11PixelShader* ps = nullptr;
    ID3D11Buffer* vsConstants = nullptr;
    ID3D11Buffer* psConstants = nullptr;
    ID3D11ShaderResourceView* resource = nullptr;
    ID3D11SamplerState* sampler = nullptr;
    ID3D11RasterizerState* raster = nullptr;
    // The counts go in as the room in the arrays and come back as the number the host had bound,
    // which restore then hands back. They must hold the full capacity when save runs, so a
    // SavedState is good for one save.
    UINT viewportCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    D3D11_VIEWPORT viewports[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE];
    UINT scissorCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    D3D11_RECT scissors[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE];
    ID3D11BlendState* blend = nullptr;
    float blendFactor[4] = {0, 0, 0, 0};
    UINT sampleMask = 0;
    ID3D11DepthStencilState* depth = nullptr;
    UINT stencilRef = 0;

    // The Get calls add a reference to each object they return, which keeps the host's objects
    // alive while the renderer's own are bound in their place. Every save therefore needs its
    // restore, where those references are dropped. Slots the host left empty come back null and
    // are restored as null.
    void save(ID3D11DeviceContext* c) {
        c->IAGetInputLayout(&layout);
        c->IAGetPrimitiveTopology(&topology);
        c->IAGetVertexBuffers(0, 1, &vertices, &stride, &offset);
        c->VSGetShader(&vs, nullptr, nullptr);
        c->PSGetShader(&ps, nullptr, nullptr);
        c->VSGetConstantBuffers(0, 1, &vsConstants);
        c->PSGetConstantBuffers(0, 1, &psConstants);
        c->PSGetShaderResources(0, 1, &resource);
        c->PSGetSamplers(0, 1, &sampler);
        c->RSGetState(&raster);
        c->RSGetViewports(&viewportCount, viewports);
        c->RSGetScissorRects(&scissorCount, scissors);
        c->OMGetBlendState(&blend, blendFactor, &sampleMask);
        c->OMGetDepthStencilState(&depth, &stencilRef);
    }
    void restore(ID3D11DeviceContext* c) {
        c->IASetInputLayout(layout);
        c->IASetPrimitiveTopology(topology);
        c->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
        c->VSSetShader(vs, nullptr, 0);
        c->PSSetShader(ps, nullptr, 0);
        c->VSSetConstantBuffers(0, 1, &vsConstants);
        c->PSSetConstantBuffers(0, 1, &psConstants);
        c->PSSetShaderResources(0, 1, &resource);
        c->PSSetSamplers(0, 1, &sampler);
        c->RSSetState(raster);
        c->RSSetViewports(viewportCount, viewports);
        c->RSSetScissorRects(scissorCount, scissors);
        c->OMSetBlendState(blend, blendFactor, sampleMask);
        c->OMSetDepthStencilState(depth, stencilRef);
        // The context holds its own references again once the objects are set, so the ones save
        // took can go now, not earlier.
        releaseCom(layout);
        releaseCom(vertices);
        releaseCom(vs);
        releaseCom(ps);
        releaseCom(vsConstants);
        releaseCom(psConstants);
        releaseCom(resource);
        releaseCom(sampler);
        releaseCom(raster);
        releaseCom(blend);
        releaseCom(depth);
    }
};

} // namespace

struct D3D11Renderer::State {
    // Borrowed from the host: neither pointer gets a reference here or a release in destroy, so
    // the host keeps both alive for as long as the renderer uses them.
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    ID3D11VertexShader* vs = nullptr;
    ID3D11PixelShader* ps = nullptr;
    ID3D11InputLayout* layout = nullptr;
    ID3D11Buffer* constants = nullptr;
    ID3D11Buffer* vertices = nullptr;
    // Size in bytes of the vertex buffer, not of what is in it; 0 when there is no buffer, which
    // makes fillVertices create one.
    UINT verticesSize = 0;
    ID3D11BlendState* blend = nullptr;
    ID3D11RasterizerState* raster = nullptr;
    ID3D11DepthStencilState* depth = nullptr;
    ID3D11Texture2D* atlas = nullptr;
    ID3D11ShaderResourceView* atlasView = nullptr;
    int atlasWidth = 0, atlasHeight = 0; // the texture's room
    // What the texture holds, as uploadAtlas last left it. These and the two fields below are
    // compared with the frame's atlas to decide between no upload, some rows and the whole.
    std::uint64_t generation = 0, revision = 0;
    int uploadedHeight = 0, uploadedOpenRow = 0;
    std::vector<Quad> quads;

    bool make();
    bool makeShaders();
    void destroy();
    bool uploadAtlas(const GlyphAtlas& a);
    void collectQuads(const ConsoleFrame& f, bool glyphs);
    bool fillVertices();
    bool writeConstants(UINT width, UINT height, const GlyphAtlas* atlas, bool srgb);
    void bind(UINT width, UINT height);
};

namespace {

ID3DBlob* compile(const char* entry, const char* target) {
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    // The length leaves out the string's closing zero. The compiler may hand back messages even on
    // success, so the errors blob is released in both cases; a failure shows as a null result.
    const HRESULT hr = D3DCompile(kShaders, sizeof kShaders - 1, "vorlik console", nullptr, nullptr,
                                  entry, target, D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &code, &errors);
    releaseCom(errors);
    if (FAILED(hr))
        releaseCom(code);
    return code;
}

// Checked before the upload, which reads width * height bytes, one per texel, straight from the
// vector. The product is taken as size_t so that large sizes do not overflow an int.
bool atlasUsable(const GlyphAtlas* a) {
    return a && a->width > 0 && a->height > 0 &&
           a->pixels.size() >= static_cast<std::size_t>(a->width) * a->height;
}

// Makes a plain fill, with the texel position unused; collectQuads overwrites the texel fields for
// a glyph.
Quad quadOf(int x0, int y0, int x1, int y1, const std::uint8_t colour[4]) {
    Quad q{{x0, y0, x1, y1}, {0, 0, kPlain, 0}, {colour[0], colour[1], colour[2], colour[3]}};
    return q;
}

// A box of x, y, width, height in window pixels as a scissor rectangle, cut to
// the target; false when nothing of it is left.
bool scissorOf(const int box[4], UINT width, UINT height, D3D11_RECT* out) {
    // Summed in long long, since an int position plus an int size can overflow.
    const long long x0 = std::max<long long>(box[0], 0);
    const long long y0 = std::max<long long>(box[1], 0);
    const long long x1 = std::min<long long>(static_cast<long long>(box[0]) + box[2], width);
    const long long y1 = std::min<long long>(static_cast<long long>(box[1]) + box[3], height);
    if (x1 <= x0 || y1 <= y0)
        return false;
    out->left = static_cast<LONG>(x0);
    out->right = static_cast<LONG>(x1);
    // Window pixels count up from the bottom, scissor rectangles down from the top. With a target
    // 600 high, a box with y = -5 and height 25 is cut to 0..20 and becomes top 580, bottom 600.
    out->top = static_cast<LONG>(height - y1);
    out->bottom = static_cast<LONG>(height - y0);
    return true;
}

} // namespace

bool D3D11Renderer::State::makeShaders() {
    ID3DBlob* vsCode = compile("vsMain", "vs_4_0");
    ID3DBlob* psCode = compile("psMain", "ps_4_0");
    // Stops at the first failure, so a null blob is never read. A shader already created stays in
    // the State for destroy to release.
    bool ok = vsCode && psCode &&
              SUCCEEDED(device->CreateVertexShader(vsCode->GetBufferPointer(),
                                                   vsCode->GetBufferSize(), nullptr, &vs)) &&
              SUCCEEDED(device->CreatePixelShader(psCode->GetBufferPointer(),
                                                  psCode->GetBufferSize(), nullptr, &ps));
    // All three elements step once per instance, so the four corners of a quad read the same
    // record. The corner number has no element: SV_VertexID is generated by the pipeline. COLOUR
    // is read as UNORM, so byte 255 arrives as 1.0.
    const D3D11_INPUT_ELEMENT_DESC elements[3] = {
        {"RECT", 0, DXGI_FORMAT_R32G32B32A32_SINT, 0, offsetof(Quad, rect),
         D3D11_INPUT_PER_INSTANCE_DATA, 1},
        {"TEXEL", 0, DXGI_FORMAT_R32G32B32A32_SINT, 0, offsetof(Quad, texel),
         D3D11_INPUT_PER_INSTANCE_DATA, 1},
        {"COLOUR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, offsetof(Quad, colour),
         D3D11_INPUT_PER_INSTANCE_DATA, 1},
    };
    // The layout is checked against the vertex shader's input signature, which is in its bytecode,
    // so the blobs can be released only after this.
    ok = ok && SUCCEEDED(device->CreateInputLayout(elements, 3, vsCode->GetBufferPointer(),
                                                   vsCode->GetBufferSize(), &layout));
    releaseCom(vsCode);
    releaseCom(psCode);
    return ok;
}

// Can fail partway and leave some objects made; restore, its caller, answers a failure with
// destroy.
bool D3D11Renderer::State::make() {
    if (!makeShaders())
        return false;
    D3D11_BUFFER_DESC cb{};
    cb.ByteWidth = sizeof(Constants);
    // Dynamic and writable by the CPU, as writeConstants maps it with discard for every frame
    // drawn.
    cb.Usage = D3D11_USAGE_DYNAMIC;
    cb.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    cb.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    // Source alpha, one minus source alpha on all four channels, as the band
    // is blended; a fill or a glyph has alpha 1, which leaves its bytes exact.
    D3D11_BLEND_DESC bd{};
    D3D11_RENDER_TARGET_BLEND_DESC& rt = bd.RenderTarget[0];
    rt.BlendEnable = TRUE;
    rt.SrcBlend = rt.SrcBlendAlpha = D3D11_BLEND_SRC_ALPHA;
    rt.DestBlend = rt.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
    rt.BlendOp = rt.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    rt.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    D3D11_RASTERIZER_DESC rd{};
    rd.FillMode = D3D11_FILL_SOLID;
    // The strip starts bottom left, bottom right, top left, which is counter-clockwise on screen
    // and so a back face by Direct3D's default; culling back faces would drop the quads.
    rd.CullMode = D3D11_CULL_NONE;
    rd.DepthClipEnable = TRUE;
    // Without this the rectangles set in draw would have no effect, and the band and the text
    // would spill out of their boxes.
    rd.ScissorEnable = TRUE;
    D3D11_DEPTH_STENCIL_DESC dd{}; // depth and stencil off: drawn on top
    return SUCCEEDED(device->CreateBuffer(&cb, nullptr, &constants)) &&
           SUCCEEDED(device->CreateBlendState(&bd, &blend)) &&
           SUCCEEDED(device->CreateRasterizerState(&rd, &raster)) &&
           SUCCEEDED(device->CreateDepthStencilState(&dd, &depth));
}

void D3D11Renderer::State::destroy() {
    releaseCom(vs);
    releaseCom(ps);
    releaseCom(layout);
    releaseCom(constants);
    releaseCom(vertices);
    releaseCom(blend);
    releaseCom(raster);
    releaseCom(depth);
    releaseCom(atlasView);
    releaseCom(atlas);
    // The bookkeeping goes back to empty along with the objects, so that the next make starts with
    // a new vertex buffer and a whole atlas upload. The device and context pointers stay as they
    // are.
    verticesSize = 0;
    atlasWidth = atlasHeight = 0;
    generation = revision = 0;
    uploadedHeight = uploadedOpenRow = 0;
}

// A new generation, or an atlas the texture has no room for, is uploaded
// whole (into a new texture when it does not fit); a new revision uploads the
// rows from the open row the last upload saw.
bool D3D11Renderer::State::uploadAtlas(const GlyphAtlas& a) {
    // The width must match exactly, while the height may be less than the texture's: rows can be
    // added below without moving the others, and the shader's bounds come from the atlas, not the
    // texture.
    const bool fits = atlas && a.width == atlasWidth && a.height <= atlasHeight;
    int first = 0;
    if (a.generation == generation && fits) {
        if (a.revision == revision && a.height == uploadedHeight)
            return true;
        // Rows before the last open row are taken as unchanged within a generation. With 48 rows
        // uploaded and the open row at 40, a new revision sends rows 40 up to the new height.
        first = std::min(uploadedOpenRow, uploadedHeight);
    }
    if (!fits) {
        releaseCom(atlasView);
        releaseCom(atlas);
        // Doubled until the atlas fits: 100 rows get a texture of 128, so growth up to 128 needs
        // no new texture.
        int height = 64; // room for the atlas to grow in extended mode
        while (height < a.height)
            height *= 2;
        D3D11_TEXTURE2D_DESC td{};
        td.Width = static_cast<UINT>(a.width);
        td.Height = static_cast<UINT>(height);
        td.MipLevels = td.ArraySize = 1;
        td.Format = DXGI_FORMAT_R8_UNORM;
        td.SampleDesc.Count = 1;
        td.Usage = D3D11_USAGE_DEFAULT;
        td.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        if (FAILED(device->CreateTexture2D(&td, nullptr, &atlas)) ||
            FAILED(device->CreateShaderResourceView(atlas, nullptr, &atlasView))) {
            // Leaves atlas null, so the next call finds that nothing fits and tries again from row
            // 0.
            releaseCom(atlas);
            return false;
        }
        atlasWidth = a.width;
        atlasHeight = height;
    }
    if (first < a.height) {
        // Texture row r is the atlas's row r.
        const D3D11_BOX box{
            0, static_cast<UINT>(first), 0, static_cast<UINT>(a.width), static_cast<UINT>(a.height),
            1};
        // The source pointer is that of the box's first row, not of the atlas, and the row pitch
        // is the width because a texel is one byte.
        context->UpdateSubresource(atlas, 0, &box,
                                   a.pixels.data() + static_cast<std::size_t>(first) * a.width,
                                   static_cast<UINT>(a.width), 0);
    }
    // Recorded only after the upload, so a failed texture creation is not taken for an atlas
    // already present.
    generation = a.generation;
    revision = a.revision;
    uploadedHeight = a.height;
    uploadedOpenRow = a.openRow;
    return true;
}

// Must run after collectQuads and before bind, as it may replace the buffer that bind sets. The
// band is always in the list, so there is at least one quad to copy.
bool D3D11Renderer::State::fillVertices() {
    const UINT bytes = static_cast<UINT>(quads.size() * sizeof(Quad));
    if (bytes > verticesSize) {
        releaseCom(vertices);
        // Grows in powers of two and never shrinks: 200 quads take 7200 bytes and get a buffer of
        // 8192, which then serves later frames up to 227 quads.
        UINT grown = 4096;
        while (grown < bytes)
            grown *= 2;
        D3D11_BUFFER_DESC vb{};
        vb.ByteWidth = grown;
        vb.Usage = D3D11_USAGE_DYNAMIC;
        vb.BindFlags = D3D11_BIND_VERTEX_BUFFER;
        vb.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        if (FAILED(device->CreateBuffer(&vb, nullptr, &vertices))) {
            verticesSize = 0;
            return false;
        }
        verticesSize = grown;
    }
    D3D11_MAPPED_SUBRESOURCE mapped;
    // Discard hands out fresh memory, so the copy does not wait for the GPU to finish with the
    // previous frame's quads. The old contents are lost, hence the whole list is written each
    // time.
    if (FAILED(context->Map(vertices, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
        return false;
    std::memcpy(mapped.pData, quads.data(), bytes);
    context->Unmap(vertices, 0);
    return true;
}

//-----------------------------------------------------------------------------

D3D11Renderer::D3D11Renderer(ID3D11Device* device, ID3D11DeviceContext* context)
    : state_(new State) {
    // The result is not passed on; a host learns from ready() whether the renderer can draw.
    restore(device, context);
}

D3D11Renderer::~D3D11Renderer() {
    release();
}

bool D3D11Renderer::ready() const {
    // The vertex shader stands for all the objects: restore ends with everything made or
    // everything destroyed, and release clears it too.
    return state_->vs != nullptr;
}

bool D3D11Renderer::restore(ID3D11Device* device, ID3D11DeviceContext* context) {
    // Drops the old device's objects first, so this can be called again with another device. They
    // cannot be used across devices.
    release();
    state_->device = device;
    state_->context = context;
    if (!device || !context || !state_->make()) {
        state_->destroy();
        return false;
    }
    return true;
}

void D3D11Renderer::release() {
    state_->destroy();
}

void D3D11Renderer::atlasChanged(const GlyphAtlas&) {
    state_->generation = 0; // uploaded again, whole, at the next frame
}

void D3D11Renderer::viewport(int viewport[4]) {
    // Stays all zero when there is no context, no usable target or no viewport bound.
    viewport[0] = viewport[1] = viewport[2] = viewport[3] = 0;
    State& s = *state_;
    UINT w = 0, h = 0;
    DXGI_FORMAT format;
    if (!s.context || !targetOf(s.context, &w, &h, &format))
        return;
    UINT count = 1;
    D3D11_VIEWPORT vp;
    s.context->RSGetViewports(&count, &vp);
    if (count == 0)
        return;
    viewport[0] = static_cast<int>(vp.TopLeftX);
    // Turned to count from the bottom: a target 600 high with a viewport at the top, 400 high,
    // gives y = 200.
    viewport[1] = static_cast<int>(static_cast<float>(h) - vp.TopLeftY - vp.Height);
    viewport[2] = static_cast<int>(vp.Width);
    viewport[3] = static_cast<int>(vp.Height);
}

// The band, then the fills, then the glyphs, in the frame's order.
void D3D11Renderer::State::collectQuads(const ConsoleFrame& f, bool glyphs) {
    quads.clear();
    const std::uint8_t band[4] = {unorm8(f.bandColor[0]), unorm8(f.bandColor[1]),
                                  unorm8(f.bandColor[2]), unorm8(f.bandColor[3])};
    // The band has to be quad 0, and present even when the text is hidden: draw addresses it by
    // that index and takes the rest as text.
    quads.push_back(quadOf(f.bandRect[0], f.bandRect[1], f.bandRect[2], f.bandRect[3], band));
    if (!f.textShown)
        return;
    for (const FrameRect& r : f.rects) {
        const std::uint8_t c[4] = {unorm8(r.r), unorm8(r.g), unorm8(r.b), 255};
        quads.push_back(quadOf(r.x0, r.y0, r.x1, r.y1, c));
    }
    // With glyphs false, because the atlas is unusable or its upload failed, the fills are still
    // collected.
    for (std::size_t i = 0; glyphs && i < f.glyphs.size(); ++i) {
        const FrameGlyph& g = f.glyphs[i];
        const std::uint8_t c[4] = {unorm8(g.r), unorm8(g.g), unorm8(g.b), 255};
        Quad q = quadOf(g.x0, g.y0, g.x1, g.y1, c);
        q.texel[0] = g.u;
        q.texel[1] = g.v;
        q.texel[2] = kGlyph;
        quads.push_back(q);
    }
}

bool D3D11Renderer::State::writeConstants(UINT w, UINT h, const GlyphAtlas* a, bool srgb) {
    D3D11_MAPPED_SUBRESOURCE mapped;
    if (FAILED(context->Map(constants, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
        return false;
    // Without an atlas the size is a harmless 1 by 1; no glyph quad is in the list then, so the
    // shader does not look at it.
    const Constants k{
        {float(w), float(h)}, {a ? a->width : 1, a ? a->height : 1}, srgb ? 1 : 0, {0, 0, 0}};
    std::memcpy(mapped.pData, &k, sizeof k);
    context->Unmap(constants, 0);
    return true;
}

// Everything but the scissor rectangles, which each draw sets.
void D3D11Renderer::State::bind(UINT w, UINT h) {
    const UINT stride = sizeof(Quad), offset = 0;
    context->IASetInputLayout(layout);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    context->VSSetShader(vs, nullptr, 0);
    context->PSSetShader(ps, nullptr, 0);
    context->VSSetConstantBuffers(0, 1, &constants);
    context->PSSetConstantBuffers(0, 1, &constants);
    context->PSSetShaderResources(0, 1, &atlasView);
    context->RSSetState(raster);
    // Covers the whole target whatever the host's viewport was, since the quads are in pixels of
    // the target and the vertex shader divides by its full size.
    const D3D11_VIEWPORT whole{0.0f, 0.0f, float(w), float(h), 0.0f, 1.0f};
    context->RSSetViewports(1, &whole);
    const float factor[4] = {0, 0, 0, 0};
    context->OMSetBlendState(blend, factor, 0xffffffffu);
    context->OMSetDepthStencilState(depth, 0);
}

// Everything that can fail comes before the save, and none of it changes the bindings, so an early
// return leaves the host's state as it was. From the save on there is no return before the
// restore.
void D3D11Renderer::draw(const ConsoleFrame& f) {
    State& s = *state_;
    UINT w = 0, h = 0;
    DXGI_FORMAT format;
    if (!ready() || !f.drawn || !targetOf(s.context, &w, &h, &format) || w == 0 || h == 0)
        return;
    // The order matters: the atlas is checked before it is read, and is uploaded only when text is
    // shown.
    const bool glyphs = f.textShown && atlasUsable(f.atlas) && s.uploadAtlas(*f.atlas);
    s.collectQuads(f, glyphs);
    if (!s.fillVertices() || !s.writeConstants(w, h, glyphs ? f.atlas : nullptr, isSrgb(format)))
        return;
    SavedState saved;
    saved.save(s.context);
    s.bind(w, h);
    D3D11_RECT scissor;
    if (scissorOf(f.bandBox, w, h, &scissor)) {
        s.context->RSSetScissorRects(1, &scissor);
        s.context->DrawInstanced(4, 1, 0, 0);
    }
    // All quads but the band: 1 band, 3 fills and 40 glyphs give 43. The draw below starts at
    // instance 1 to skip the band, and goes ahead even when the band's own box was cut away.
    const UINT text = static_cast<UINT>(s.quads.size() - 1);
    if (text && scissorOf(f.textBox, w, h, &scissor)) {
        s.context->RSSetScissorRects(1, &scissor);
        s.context->DrawInstanced(4, text, 0, 1);
    }
    saved.restore(s.context);
}

} // namespace vorlik
