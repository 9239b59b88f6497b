// The command language: show, assign, call, tried strictly in this order.
// Internal to the library; Language (language/Language.h) is its entry.
#pragma once

#include "language/Language.h"

#include <string>
#include <vector>

namespace vorlik {

class Console;
class CVar;

// Runs a line as if typed, without its echo: the rules of the command language,
// and with the ';' switch each of its ';'-separated commands in turn. Each
// command reaches the rules, and its words a function, as values: the
// console's command line is neither read nor written.
void runCommandLine(Console* console, const LanguageSwitches& switches, const std::string& line);

// The arguments a function is called with: the words after the first space
// of `line`, every space ending one; what is left at the end counts if not empty.
std::vector<std::string> functionArguments(const std::string& line);

// Calls a CVAR_FUNCTION with these arguments; a returned error becomes one
// error line naming the function. The function may delete the console.
void callFunction(Console* console, CVar* function, std::vector<std::string>& args);

// The error line of an assignment to a read-only variable.
std::string readOnlyLine(const std::string& name);

} // namespace vorlik
