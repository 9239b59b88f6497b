// The scene in shaders. It is compiled in each example that draws it, with the
// GL headers of that example's context: VORLIK_DEMO_GLES3 for OpenGL ES 3.0
// and WebGL 2, desktop GL 3.3 core otherwise.
#include "DemoScene.h"

#if defined(VORLIK_DEMO_GLES3)
#include <GLES3/gl3.h>
#elif defined(__APPLE__)
#include <OpenGL/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES // the GL 3.3 entry points, which Mesa's libGL exports
#include <GL/glcorearb.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace vorlik {
namespace demo {

namespace {

// The line break right after the opening parenthesis ends the version line that link() puts in
// front; without it "#version" and the first declaration would share a line.
const char* const kVertexShader = R"(
layout(location = 0) in vec2 corner; // of the unit triangle
layout(location = 1) in vec3 color;
uniform mat4 projection;             // the perspective, 2 units into the screen
uniform float size;                  // "triangle.size"
uniform float angle;                 // the turn "+spin" gives, in radians
out vec3 cornerColor;
void main() {
    cornerColor = color * vec3(1.0, size, size); // the size scales green and blue too
    // Unturned, the corners stay exactly where they always were.
    vec2 turned = angle == 0.0 ? corner
                               : mat2(cos(angle), sin(angle), -sin(angle), cos(angle)) * corner;
    gl_Position = projection * vec4(turned * size, 0.0, 1.0);
}
)";
const char* const kFragmentShader = R"(
in vec3 cornerColor;
out vec4 fragColor;
void main() { fragColor = vec4(cornerColor, 1.0); }
)";

// An OpenGL ES fragment shader has no default float precision: it must say one.
bool isEs(const char* versionLine) {
    // Compares the last three characters: "#version 300 es" matches, "#version 330 core" does not.
    // The length test keeps the pointer inside a shorter string.
    const std::size_t n = std::strlen(versionLine);
    return n >= 3 && std::strcmp(versionLine + n - 3, " es") == 0;
}

GLuint compile(GLenum kind, const std::string& text) {
    GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // A failed compile is reported on standard error only; the shader's name is returned either
    // way.
    if (!ok) {
        char log[1024] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "vorlik demo scene: shader: %s\n", log);
    }
    return shader;
}

GLuint link(const char* versionLine) {
    const std::string version = versionLine;
    // GLSL wants "#version" ahead of everything else, so the precision goes after it, with a line
    // break of its own in front.
    const std::string precision = isEs(versionLine) ? "\nprecision mediump float;" : "";
    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, version + kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, version + precision + kFragmentShader);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them once destroy() deletes the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

} // namespace

void ShaderScene::create() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
#if defined(VORLIK_DEMO_GLES3)
    glClearDepthf(1.0f);
#else
    glClearDepth(1.0);
#endif
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    program = link(version);
    projectionLocation = glGetUniformLocation(program, "projection");
    sizeLocation = glGetUniformLocation(program, "size");
    angleLocation = glGetUniformLocation(program, "angle");

    // Corner x, y and colour r, g, b: top red, bottom left green, bottom right blue.
    const float corners[] = {0, 1, 1, 0, 0, -1, -1, 0, 1, 0, 1, -1, 0, 0, 1};
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    // Each corner is five floats, 20 bytes: the position at byte 0, the colour at byte 8. The call
    // records the buffer bound at that moment in the bound vertex array, so both binds must come
    // first.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
}

// Needs create() first, since the matrix is stored in the program. It stays there, so draw() does
// not send it again; call this at the start and whenever the size changes.
void ShaderScene::reshape(int width, int height) {
    glViewport(0, 0, width, height);
    // 80 degrees of view, planes at 1 and 5000, then 2 units into the screen.
    const float aspect =
        height == 0 ? static_cast<float>(width) : static_cast<float>(width) / height;
    const float f = 1.0f / std::tan(40.0f * 3.14159265f / 180.0f), n = 1.0f, z = 5000.0f;
    const float a = (z + n) / (n - z), b = 2.0f * z * n / (n - z);
    // Column by column, the perspective times a move of -2 along z. That move makes the last
    // column b - 2a and 2, so w is 2 for every corner. With size 1 the top corner lands at f / 2,
    // about 0.596 of the half height: some 179 pixels above the centre in a picture 600 high.
    const float projection[16] = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, a, -1, 0, 0, b - 2 * a, 2};
    glUseProgram(program);
    glUniformMatrix4fv(projectionLocation, 1, GL_FALSE, projection);
}

void ShaderScene::clear() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ShaderScene::draw(float size, float angle) {
    clear();
    // glUniform1f writes to the program in use, so this comes before the two uniforms, whatever
    // was bound before.
    glUseProgram(program);
    glUniform1f(sizeLocation, size);
    glUniform1f(angleLocation, angle);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void ShaderScene::destroy() {
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
    // GL ignores the name 0 when deleting, so a second destroy() does nothing.
    buffer = vertexArray = program = 0;
}

} // namespace demo
} // namespace vorlik
