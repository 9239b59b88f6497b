// The console's frame, laid out with no GL call. Internal to the library:
// the console gathers what the frame shows (FrameInput) and the display hands it here.
#pragma once

#include <vorlik/ConsoleTypes.h>
#include <vorlik/ConsoleFrame.h>

#include "layout/FrameInput.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace vorlik {

// Lays out the frame for this viewport, reusing the frame's buffers.
void buildConsoleFrame(const FrameInput& in, const int viewport[4], ConsoleFrame* frame);

} // namespace vorlik
