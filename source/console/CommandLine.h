// Pieces of the command language beyond its first form: ';' between commands,
// quoted words, the text of a string assignment, the extended built-ins and
// the completion of arguments. Internal to the library.
#pragma once

#include <string>
#include <vector>

namespace vorlik {

class Console;
class CVar;

// The commands of a line: cut at each ';' outside quotes, each trimmed of
// spaces; empty ones are dropped.
std::vector<std::string> splitCommands(const std::string& line);

// The position of the first `c` outside quotes, or npos.
std::size_t findOutsideQuotes(const std::string& line, char c);

// Words separated by spaces; a quoted text is one word, without its quotes
// (inside them \" is a quote and \\ a backslash).
std::vector<std::string> quotedWords(const std::string& text);

// What a string assignment stores: the text trimmed of spaces, or, when it
// starts with a quote, the quoted text with its spaces.
std::string stringValue(const std::string& text);

// Runs a line as if typed, without its echo: the rules of the command language,
// and in extended mode each of its ';'-separated commands in turn.
void runCommandLine(Console* console, const std::string& line);

// The error line of an assignment to a read-only variable.
std::string readOnlyLine(const std::string& name);

// Registers "find", "reset", "toggle", "echo", "exec" and "cvarlist", then runs
// "autoexec.cfg" when the working directory has one. The last step of
// Console::enableExtendedMode.
void startExtendedCommands(Console* console);

// The most script lines all the scripts of one command may run (10,000 unless
// set). The command-line fuzzer lowers it, so that each of its inputs stays fast.
void setScriptLineLimit(int lines);

// Tab on a line whose first word is a function that completes its arguments:
// completes the last word of `text`, listing the candidates when there are
// several. False when the line is no such call (today's completion runs then).
bool completeArgument(Console* console, std::string& text);

} // namespace vorlik
