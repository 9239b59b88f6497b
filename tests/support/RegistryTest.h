// The fixture of the tests of the registry and "cvar.ini". The registry is the
// executable's own, shared by all its tests and only growing: each test uses
// names under a prefix of its own and reads back only the records under it.
#pragma once

#include "TestSupport.h"

#include <vorlik/CVar.h>

#include <string>
#include <vector>

namespace vorlik {
namespace test {

CVar* registered(const std::string& name); // the registered variable; null when none has the name
std::vector<std::string> textLines(const std::string& text); // without their line ends

// A fresh, empty working directory, so "cvar.ini" starts absent; with what
// these tests read back from it, and hosts run as fresh processes in it.
class RegistryTest : public TempDirTest {
protected:
    // The line of "cvar.ini" that holds this name, without its line end;
    // "(none)" when no line does.
    static std::string recordOf(const std::string& name);
    // The lines of "cvar.ini" whose name starts with the prefix, in file order.
    static std::vector<std::string> recordsUnder(const std::string& prefix);
    // Runs the program with the arguments (a shell's words) in a fresh process
    // here, expecting it to exit with 0; what it printed goes to `printed`.
    // Returns "cvar.ini" as it left it.
    static std::string runFresh(const std::string& program, const std::string& args,
                                std::string* printed = nullptr);
};

} // namespace test
} // namespace vorlik
