// Every C and C++ block of README.md compiles as a newcomer would paste it.
// A block is a whole file unless the line before its fence is a marker
//     <!-- fragment: DECLARATIONS -->
// which makes it statements: its #include lines go first, then the rest
// becomes the body of a function that starts with the declarations the
// marker names (what the host already has, such as its window). Each block is
// compiled alone (syntax and types, no link) with the library's public
// headers and the toolkits' on the include path. A block after the line
// "<!-- windows only -->" needs Windows's headers and is left out.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

struct Snippet {
    int line = 0;   // the fence's line in README.md, from 1
    bool c = false; // a C block; else C++
    bool fragment = false;
    std::string declarations; // a fragment's marker
    std::string code;
};

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

std::string trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    std::size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The fenced blocks tagged cpp, c++ or c, with the marker before each.
std::vector<Snippet> readSnippets(const std::string& path) {
    std::ifstream in(path);
    std::vector<Snippet> found;
    std::string line, previous;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string fence = trimmed(line);
        if (fence != "```cpp" && fence != "```c++" && fence != "```c") {
            if (!trimmed(line).empty())
                previous = trimmed(line);
            continue;
        }
        // A block for Windows alone (its headers are not on this machine) is
        // read past, not compiled.
        const bool windowsOnly = previous == "<!-- windows only -->";
        Snippet s;
        s.line = number;
        s.c = fence == "```c";
        const std::string marker = "<!-- fragment:";
        if (startsWith(previous, marker) && previous.size() >= marker.size() + 3) {
            s.fragment = true;
            s.declarations = previous.substr(marker.size(), previous.size() - marker.size() - 3);
        }
        while (std::getline(in, line) && trimmed(line) != "```") {
            ++number;
            s.code += line + "\n";
        }
        ++number;
        if (!windowsOnly)
            found.push_back(s);
        previous.clear();
    }
    return found;
}

// A fragment as a file: its includes, then a function holding the rest.
std::string wrap(const Snippet& s) {
    if (!s.fragment)
        return s.code;
    std::string includes = s.c ? "#include <vorlik/vorlik.h>\n" : "#include <vorlik/Console.h>\n";
    std::string body;
    std::istringstream lines(s.code);
    for (std::string line; std::getline(lines, line);)
        (startsWith(trimmed(line), "#include") ? includes : body) += line + "\n";
    return includes + (s.c ? "void readme_snippet(void) {\n" : "void readmeSnippet() {\n") +
           s.declarations + "\n" + body + "}\n";
}

std::string lines(const std::string& path) {
    std::ifstream in(path);
    std::string text, line;
    while (std::getline(in, line))
        if (!trimmed(line).empty())
            text += " -I'" + trimmed(line) + "'";
    return text;
}

class ReadmeSnippets : public TempDirTest {};

TEST_F(ReadmeSnippets, EveryBlockCompiles) {
    const std::vector<Snippet> snippets = readSnippets(VORLIK_README);
    ASSERT_FALSE(snippets.empty()) << "no C or C++ block found in " << VORLIK_README;
    const std::string includes = lines(VORLIK_SNIPPET_INCLUDES);
    for (const Snippet& s : snippets) {
        SCOPED_TRACE("README.md line " + std::to_string(s.line));
        const std::string file = "snippet" + std::to_string(s.line) + (s.c ? ".c" : ".cpp");
        writeFile(file, wrap(s));
        std::string command = s.c ? std::string("'") + VORLIK_C_COMPILER + "' -std=c99 -pedantic"
                                  : std::string("'") + VORLIK_CXX_COMPILER + "' -std=c++14";
        command += " -fsyntax-only" + includes + " " + file + " > compile.txt 2>&1";
        int status = std::system(command.c_str());
        EXPECT_EQ(status, 0) << wrap(s) << "\n" << readFile("compile.txt");
    }
}

} // namespace
} // namespace test
} // namespace vorlik
