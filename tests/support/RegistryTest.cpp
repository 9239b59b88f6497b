// The registry fixture of RegistryTest.h.
#include "RegistryTest.h"

#include <vorlik/CVarTrie.h>

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace vorlik {
namespace test {

// A closing line end adds no empty last line, while blank lines inside the text are kept:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

CVar* registered(const std::string& name) {
    TrieNode* leaf = gCVarTrie.findLeaf(name);
    return leaf ? leaf->cvar : nullptr;
}

std::string RegistryTest::recordOf(const std::string& name) {
    // The spaces around the name make it match as a whole word, so "a.b" does not find a record of
    // "a.bc". A missing file reads as "" and ends at "(none)".
    for (const std::string& line : textLines(readFile("cvar.ini")))
        if (line.find(" " + name + " ") != std::string::npos)
            return line;
    return "(none)";
}

std::vector<std::string> RegistryTest::recordsUnder(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : textLines(readFile("cvar.ini"))) {
        // The name begins after the line's first space; a line without a space is skipped.
        std::size_t first = line.find(' ');
        if (first != std::string::npos && line.compare(first + 1, prefix.size(), prefix) == 0)
            out.push_back(line);
    }
    return out;
}

std::string RegistryTest::runFresh(const std::string& program, const std::string& args,
                                   std::string* printed) {
    const std::string command = "'" + program + "' " + args;
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    char buffer[4096];
    std::size_t n;
    // Reads to the end of the output before pclose, so the program cannot block on a full pipe.
    while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    // After a failed popen, -1 also fails the exit check below.
    const int status = pipe ? pclose(pipe) : -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    if (printed)
        *printed = output;
    return readFile("cvar.ini");
}

} // namespace test
} // namespace vorlik
