// The one place that includes the platform's OpenGL and GLU headers.
#pragma once

#if defined(_WIN32)
#include "platform/Windows.h" // the Windows GL headers need its declarations first
#endif

#include <GL/gl.h>
#include <GL/glu.h>
