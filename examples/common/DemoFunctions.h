// The demo's own console functions, registered the way a program registers
// its commands: by name, once the console exists.
#pragma once

#include <string>
#include <vector>

namespace vorlik {
namespace demo {

// "add 1 2.5": prints the sum of its arguments ("Sum: 3.500000"); with none,
// says how it is used.
const char* addFunction(std::vector<std::string>* args);

// Registers "add". Call it right after the console is made, before
// enableExtendedMode: "autoexec.cfg" may use it, and the names keep the order
// of every earlier release (the built-ins, then "add").
void registerFunctions();

// Registers "spawn SHAPE [COUNT]", a typed command: the console checks the
// shape against the demo's shapes and the count against 1..9 before the call,
// shows its signature over the prompt and completes the shape with Tab.
// Extended mode's: call it after enableExtendedMode, so classic mode's names
// stay as they were.
void registerTypedCommand();

} // namespace demo
} // namespace vorlik
