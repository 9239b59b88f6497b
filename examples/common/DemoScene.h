// The scene every example draws under its console: a triangle, red at the top,
// green at the bottom left and blue at the bottom right, two units into an 80
// degree perspective, its size the variable "triangle.size" (which scales the
// green and the blue too). The GL forms draw the same pixels; a host that
// draws without GL gets the corners in pixels (flatTriangle) and fills them.
#pragma once

#include <array>

namespace vorlik {
namespace demo {

// ---- fixed-function OpenGL (the GLUT example) -----------------------------

// The GL state the scene keeps: once, with the context current.
void setUpFixedFunctionScene();
// The viewport and the perspective for a window of that size.
void reshapeFixedFunctionScene(int width, int height);
// Clears, then draws the triangle.
void drawFixedFunctionScene(float size);

// ---- shaders (desktop GL 3.3 core, OpenGL ES 3.0, WebGL 2) ----------------

// The scene as a program and a vertex array. Every call wants the context it
// was created in current; the GL objects are the scene's until destroy().
class ShaderScene {
public:
    // The shaders' first line, as the context wants it: "#version 330 core"
    // for GL 3.3, "#version 300 es" for OpenGL ES 3.0 and WebGL 2.
    explicit ShaderScene(const char* versionLine) : version(versionLine) {}

    void create();                       // the program, the triangle's buffer, the clear colour
    void reshape(int width, int height); // viewport and perspective for a drawable of that size
    void clear();                        // the scene's background alone
    void draw(float size, float angle = 0); // clears, then draws the triangle turned by angle
    void destroy();                      // deletes what create() made

private:
    const char* version;
    unsigned program = 0, vertexArray = 0, buffer = 0;
    int projectionLocation = -1, sizeLocation = -1, angleLocation = -1;
};

// ---- without GL: the corners in pixels -----------------------------------

struct FlatCorner {
    float x, y;            // in pixels, from the picture's top left corner
    unsigned char r, g, b; // its colour, blended across the triangle
};

// Top, bottom left, bottom right, where the perspective above puts them in a
// picture of width x height pixels.
std::array<FlatCorner, 3> flatTriangle(int width, int height, float size);

} // namespace demo
} // namespace vorlik
