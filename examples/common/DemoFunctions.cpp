#include "DemoFunctions.h"

#include <vorlik/Command.h>
#include <vorlik/Console.h>

#include <cstdlib>

namespace vorlik {
namespace demo {

const char* addFunction(std::vector<std::string>* args) {
    if (args->empty())
        return "Enter any number of digits (can be floats) separated by spaces and they will be "
               "added!";
    float sum = 0.0f;
    for (const std::string& arg : *args) {
        // The longest leading number, after white space; no number counts as 0.
        // strtof reads what scanf's "%f" reads, and is defined for overflow too.
        sum += std::strtof(arg.c_str(), nullptr);
    }
    if (gConsole)
        gConsole->print("Sum: %f\n", static_cast<double>(sum));
    return "";
}

void registerFunctions() {
    CVar("add", addFunction, CVarOptions().remote()); // a temporary handle: the registry keeps the function
}

void registerTypedCommand() {
    // The shapes are the host's own list, asked whenever a value is checked
    // or completed: a game would list its items or maps here.
    commandValues("demo.shapes", [] {
        return std::vector<std::string>{"triangle", "square", "circle"};
    });
    command(
        "spawn", "shape:enum(demo.shapes) count:int=1[1..9]",
        [](const CommandArgs& args) {
            if (gConsole)
                gConsole->print("Spawned %d %s", args.getInt("count"),
                                args.getString("shape").c_str());
            return std::string();
        },
        CVarOptions().describe("spawns shapes (the demo's typed command)").remote());
}

} // namespace demo
} // namespace vorlik
