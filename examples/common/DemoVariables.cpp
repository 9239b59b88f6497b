#include "DemoVariables.h"

#include <vorlik/CVar.h>

namespace vorlik {
namespace demo {

float triangleSize() {
    CVar size("triangle.size", 1.0f);
    return size.getFloat();
}

void declarePlayerName() {
    CVar("player.name", "Player One"); // a temporary handle: the registry keeps the variable
}

} // namespace demo
} // namespace vorlik
