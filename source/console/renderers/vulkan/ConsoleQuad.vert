#version 450
// One quad per instance, in window pixels with the origin at the bottom left:
// the band, a fill or a glyph. The corners come from the vertex index (a
// strip of four), so the renderer's only vertex data is one record per quad.
layout(location = 0) in ivec4 rect;   // x0, y0, x1, y1
layout(location = 1) in ivec4 texel;  // the atlas texel under (x0, y0); kind (1: a glyph)
layout(location = 2) in vec4 colour;  // the console's bytes, read as UNORM

layout(push_constant) uniform Target {
    vec2 extent;   // the target's width and height
    ivec2 atlas;   // the atlas's width and height
    int srgb;      // 1: the target stores sRGB
} target;

layout(location = 0) flat out ivec4 outRect;
layout(location = 1) flat out ivec4 outTexel;
layout(location = 2) flat out vec4 outColour;

void main() {
    int i = gl_VertexIndex;
    vec2 corner = vec2((i & 1) == 0 ? rect.x : rect.z, (i & 2) == 0 ? rect.y : rect.w);
    // Window y runs up; the framebuffer's rows run down.
    gl_Position = vec4(2.0 * corner.x / target.extent.x - 1.0,
                       1.0 - 2.0 * corner.y / target.extent.y, 0.0, 1.0);
    outRect = rect;
    outTexel = texel;
    outColour = colour;
}
