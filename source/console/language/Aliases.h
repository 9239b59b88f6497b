// Aliases: a name for a sequence of commands, with $1 to $9 and $* replaced
// by the arguments it is called with. Expansion is bounded, so an alias that
// calls itself ends with a line naming its chain. Internal to the library.
#pragma once

#include "language/Language.h"

#include <string>
#include <vector>

namespace vorlik {

class Console;

constexpr int kMaxAliasDepth = 32;       // aliases inside aliases
constexpr int kMaxAliasCommands = 4096;  // commands the aliases of one command may run

// The body with its arguments in: each argument once, as one word (quoted
// when it holds anything a word cannot: a space, ';', a quote, '$', '\' or
// '='); the inserted text is never read for '$' again. "$$" is one '$'.
std::string expandAlias(const std::string& body, const std::vector<std::string>& args);

// Runs `command` as an alias when its first word names one: true when it did.
bool runAlias(Console* console, const LanguageSwitches& switches, const std::string& command);

// Registers "alias", "unalias" and "aliaslist" (extended mode).
void startAliasCommands();

// The alias names starting with `partial`, sorted (Tab after bind).
std::vector<std::string> aliasNamesFrom(const std::string& partial);

} // namespace vorlik
