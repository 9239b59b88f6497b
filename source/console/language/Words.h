// The words of a command line in extended mode: ';' between commands,
// quoted words and the text of a string assignment. Pure string work.
#pragma once

#include <string>
#include <vector>

namespace vorlik {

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

} // namespace vorlik
