// A part of the core that reaches for what draws: the rules refuse it.
#include "frame/FrameBuilder.h"
#include "platform/GL.h"
