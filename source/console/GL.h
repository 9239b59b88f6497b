// The one place that includes the platform's OpenGL and GLU headers.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h> // the Windows GL headers need its declarations first
#endif

#include <GL/gl.h>
#include <GL/glu.h>
