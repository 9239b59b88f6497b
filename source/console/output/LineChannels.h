// The names of the channels lines are printed on, each given a number once
// for the whole process: a line carries the number, the filter and the log
// read the name. From any thread. Internal to the library.
#pragma once

#include <string>
#include <vector>

namespace vorlik {

int channelNumber(const std::string& name); // the name's number, made on first use; 0 for ""
int knownChannel(const std::string& name);  // the number, or -1 when nothing was printed on it
std::string channelName(int number);        // "" for 0 and for a number never given

// The names in a text like "net, render ai": split at spaces and commas.
std::vector<std::string> channelNames(const std::string& text);

} // namespace vorlik
