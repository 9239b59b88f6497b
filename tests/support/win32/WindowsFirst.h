// Force-included first into the Windows build of the GL tests: <windows.h> as
// GL.h includes it, then without its empty 16-bit pointer macros "near" and
// "far", so that tests may use those words as names (a colour "near" another).
#pragma once

#include "platform/Windows.h"

#undef near
#undef far
