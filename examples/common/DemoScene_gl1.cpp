// The scene in fixed-function OpenGL, as the GLUT example draws it: immediate
// mode, the perspective from GLU.
#include "DemoScene.h"

#include "platform/GL.h" // the platform's GL and GLU headers, in the right order

namespace vorlik {
namespace demo {

void setUpFixedFunctionScene() {
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_COLOR_MATERIAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void reshapeFixedFunctionScene(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    double aspect = height == 0 ? static_cast<double>(width) : static_cast<double>(width) / height;
    gluPerspective(80.0, aspect, 1.0, 5000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void drawFixedFunctionScene(float size) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -2.0f);
    glBegin(GL_TRIANGLES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, size, 0.0f);
    glColor3f(0.0f, size, 0.0f);
    glVertex3f(-size, -size, 0.0f);
    glColor3f(0.0f, 0.0f, size);
    glVertex3f(size, -size, 0.0f);
    glEnd();
}

} // namespace demo
} // namespace vorlik
