// The renderers' table of console states: each case a viewport, a time since
// the console was made and what is done to it. The GL, software and Vulkan
// renderer tests draw every case and compare the pixels.
#pragma once

#include <vorlik/CVar.h>
#include <vorlik/Console.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorlik {
namespace test {

// A value set for one case; the registry outlives it, so it is put back.
class Setting {
public:
    Setting(const char* name, const char* text);
    ~Setting();

private:
    CVar var;
    std::string old;
};

// The case's values, with no "cvar.ini" left by the draw before: a console
// loads that file when it is made, over the values set here, so without this
// every case would draw with the values the first console saved.
std::vector<std::unique_ptr<Setting>>
settingsOf(const std::vector<std::pair<const char*, const char*>>& values);

std::string textOf(std::size_t length, int seed); // printable text of every kind
void mixedLines(Console* c); // lines of every flag, long and short, four times over

struct Case {
    const char* name;
    int viewport[4];
    double seconds;                        // since the console was made (1.5: settled)
    std::function<void(Console*)> prepare; // the console's state
    std::vector<std::pair<const char*, const char*>> settings;
};

std::vector<Case> cases();

} // namespace test
} // namespace vorlik
