#version 450
// The examples' triangle: three corners in pixels from the top left (the
// shared scene's flat form) and their colours, all as push constants.
layout(push_constant) uniform Corners {
    vec4 position[3]; // x, y in pixels; z, w the drawable's width and height
    vec4 colour[3];
} corners;

layout(location = 0) out vec4 outColour;

void main() {
    vec4 p = corners.position[gl_VertexIndex];
    gl_Position = vec4(2.0 * p.x / p.z - 1.0, 2.0 * p.y / p.w - 1.0, 0.0, 1.0);
    outColour = corners.colour[gl_VertexIndex];
}
