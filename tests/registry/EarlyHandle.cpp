// Declared the way an application declares its variables: at namespace scope,
// built by this file's static initialiser, which may run before the registry's.
#include "EarlyHandle.h"

namespace vorlik {
namespace test {

CVar gEarlySpeed("registry.early.speed", 1.5f);
CVar gEarlySpeedAgain("registry.early.speed", 9.0f);
bool gEarlyFoundAtStart = cvarExists("registry.early.speed");

} // namespace test
} // namespace vorlik
