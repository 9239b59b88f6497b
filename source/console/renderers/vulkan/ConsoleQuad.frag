#version 450
// A quad's pixel: the band's colour with its alpha (blended by the pipeline),
// a fill's, or a glyph's where its atlas texel has coverage 128 or more. The
// texel is found from the pixel's integer position, never from interpolation,
// so every glyph lands on the texels the software renderer reads.
layout(set = 0, binding = 0) uniform sampler2D atlas;

layout(push_constant) uniform Target {
    vec2 extent;
    ivec2 atlas;
    int srgb;
} target;

layout(location = 0) flat in ivec4 rect;
layout(location = 1) flat in ivec4 texel;
layout(location = 2) flat in vec4 colour;

layout(location = 0) out vec4 result;

// The sRGB curve's inverse: an sRGB target encodes the result back to the byte.
vec3 linearOf(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}

void main() {
    if (texel.z == 1) {
        ivec2 window = ivec2(gl_FragCoord.xy);
        window.y = int(target.extent.y) - 1 - window.y;
        ivec2 t = texel.xy + window - rect.xy;
        if (any(lessThan(t, ivec2(0))) || any(greaterThanEqual(t, target.atlas)))
            discard; // outside the atlas: nothing, as the software renderer clips
        if (texelFetch(atlas, t, 0).r < 0.5)
            discard; // 127 of 255 is unlit, 128 lit
    }
    result = target.srgb == 1 ? vec4(linearOf(colour.rgb), colour.a) : colour;
}
