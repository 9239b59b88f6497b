// The demo's key bindings, as a game declares its own: F1 toggles the
// console's transparency, and R turns the triangle while it is held (the
// "+spin"/"-spin" pair, which any key bound to "+spin" holds too). Extended
// mode: call once after enableExtendedMode; "binds.cfg" keeps what the user
// changes on top of them.
#pragma once

namespace vorlik {
namespace demo {

void bindDemoKeys();
// The triangle's turn in radians: it grows while a key holds "+spin".
float spinAngle();

} // namespace demo
} // namespace vorlik
