// The registry of the completion tests: every name its executable completes,
// registered in this order before any test runs, so the consoles of the tests
// find their own names registered already and add none. Extended mode adds
// its own names after these.
#pragma once

#include <vorlik/CVar.h>
#include <vorlik/Console.h>

#include "DemoFunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlik {
namespace test {

inline const char* doesNothing(std::vector<std::string>*) {
    return "";
}

class CompletionNames : public ::testing::Environment {
public:
    void SetUp() override {
        CVar("console.overlay", 0.75f);
        CVar("console.blend", 0.75f);
        CVar("console.max_lines", 200);
        CVar("triangle.size", 1.0f);
        CVar("triangle.size.max", 2.0f); // begins with the whole name "triangle.size"
        registerBuiltins();              // help, exit, quit
        demo::registerFunctions();       // add
        CVar("fnx.one", doesNothing);
        CVar("fnx.two", doesNothing);
        CVar("Mixed.Case", 1);
        CVar("mixed.other", 2);
    }
};

} // namespace test
} // namespace vorlik
