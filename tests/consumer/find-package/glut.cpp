// A GLUT host's link, with vorlik::glut its only library: the backend and
// GLUT itself must both come with it. Run without arguments it only starts.
#include <GL/glut.h>
#include <vorlik/GlutBackend.h>

int main(int argc, char** argv) {
    if (argc > 1) { // never with the test's command line: no display needed
        glutInit(&argc, argv);
        glutCreateWindow("consumer");
        vorlik::glut::install();
    }
    return 0;
}
