// The demo's own variables, declared the way a program declares its settings:
// by name, with the value they start with when "cvar.ini" holds none.
#pragma once

namespace vorlik {
namespace demo {

// "triangle.size", the scene's size (1 to start with). Declared at each call:
// a declaration is cheap and always sees the current value, since the registry
// keeps it and the handle is only a view. The first call makes it, so it is
// saved after whatever was made before it.
float triangleSize();

// "player.name", a text saved with the numbers ("Player One" to start with).
void declarePlayerName();

} // namespace demo
} // namespace vorlik
