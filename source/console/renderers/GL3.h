// The GL 3 / GLES 3 entry points of the shader renderer. Mesa's libGL exports
// them on Linux, so their prototypes are declared and called directly; an
// Emscripten build takes them from the GLES 3 header (WebGL 2).
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include "../GL.h"
#include <GL/glext.h>
#endif
