// WebGL has no fixed-function pipeline, and emscripten's GL offers none of its
// entry points. The library's fixed-function renderer and display-list font
// still name them; on a WebGL context the console draws with the shader
// renderer and its font loads only glyph images, so none of these is reached.
// They exist so the one library links for the browser unchanged. Each does
// nothing but say, once, on standard error (the browser's console) that it
// was reached, which would be a fault.
#include "platform/GL.h"

#include <cstdio>

namespace {

void reached(const char* name) {
    static bool said = false;
    if (!said)
        std::fprintf(stderr, "vorlik: %s reached on WebGL, which has no fixed-function pipeline\n",
                     name);
    said = true;
}

} // namespace

extern "C" {

// One line each.
// clang-format off
void glAlphaFunc(GLenum, GLclampf) { reached("glAlphaFunc"); }
void glBegin(GLenum) { reached("glBegin"); }
void glBitmap(GLsizei, GLsizei, GLfloat, GLfloat, GLfloat, GLfloat, const GLubyte*) {
    reached("glBitmap");
}
void glCallLists(GLsizei, GLenum, const GLvoid*) { reached("glCallLists"); }
void glColor3f(GLfloat, GLfloat, GLfloat) { reached("glColor3f"); }
void glColor4f(GLfloat, GLfloat, GLfloat, GLfloat) { reached("glColor4f"); }
void glDeleteLists(GLuint, GLsizei) { reached("glDeleteLists"); }
void glEnd() { reached("glEnd"); }
void glEndList() { reached("glEndList"); }
GLuint glGenLists(GLsizei) {
    reached("glGenLists");
    return 0;
}
void glListBase(GLuint) { reached("glListBase"); }
void glNewList(GLuint, GLenum) { reached("glNewList"); }
void glNormal3f(GLfloat, GLfloat, GLfloat) { reached("glNormal3f"); }
void glOrtho(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) { reached("glOrtho"); }
void glPolygonMode(GLenum, GLenum) { reached("glPolygonMode"); }
void glPopAttrib() { reached("glPopAttrib"); }
void glPopClientAttrib() { reached("glPopClientAttrib"); }
void glPopMatrix() { reached("glPopMatrix"); }
void glPushAttrib(GLbitfield) { reached("glPushAttrib"); }
void glPushClientAttrib(GLbitfield) { reached("glPushClientAttrib"); }
void glPushMatrix() { reached("glPushMatrix"); }
void glRasterPos2f(GLfloat, GLfloat) { reached("glRasterPos2f"); }
void glRasterPos4f(GLfloat, GLfloat, GLfloat, GLfloat) { reached("glRasterPos4f"); }
void glTexCoord2f(GLfloat, GLfloat) { reached("glTexCoord2f"); }
void glTexEnvi(GLenum, GLenum, GLint) { reached("glTexEnvi"); }
void glVertex2f(GLfloat, GLfloat) { reached("glVertex2f"); }
// clang-format on

} // extern "C"
