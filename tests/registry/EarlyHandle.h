// Handles that an application declares at namespace scope in its own sources.
#pragma once

#include <vorlik/CVar.h>

namespace vorlik {
namespace test {

extern CVar gEarlySpeed;        // "registry.early.speed", float, default 1.5
extern CVar gEarlySpeedAgain;   // the same name declared again, default 9.0
extern bool gEarlyFoundAtStart; // whether the name was registered right after the first declaration

} // namespace test
} // namespace vorlik
