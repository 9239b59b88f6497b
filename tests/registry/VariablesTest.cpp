// Options given at declaration, bounds, flags, change callbacks and string
// variables, on the global registry. Each test uses names of its own: the
// registry is shared by the whole executable and only grows.
#include "RegistryTest.h"

#include <vorlik/CVar.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// Every change a callback heard, as "old>new".
struct Heard {
    std::vector<std::string> changes;
    CVarChangeFunc callback() {
        return [this](CVar&, const std::string& before, const std::string& after) {
            changes.push_back(before + ">" + after);
        };
    }
};

TEST(CVarOptions, FirstDeclarationGivesTheOptionsLaterOnesChangeNothing) {
    CVar first("opt.first.speed", 5.0f,
               CVarOptions().describe("Run speed, m/s").range(0, 20).noSave());
    CVar second("opt.first.speed", 9.0f, CVarOptions().describe("other").readOnly());
    CVar plain("opt.first.speed", 1.0f);
    for (CVar* v : {&first, &second, &plain, registered("opt.first.speed")}) {
        EXPECT_EQ(v->description(), "Run speed, m/s");
        EXPECT_EQ(v->flags(), unsigned(CVAR_NOSAVE));
        EXPECT_FLOAT_EQ(v->getFloat(), 5.0f);
    }
    EXPECT_TRUE(cvarSetFromText(&second, "50")); // the first declaration's bounds hold
    EXPECT_FLOAT_EQ(first.getFloat(), 20.0f);

    // A plain first declaration: later options are ignored too.
    CVar bare("opt.first.bare", 3);
    CVar described("opt.first.bare", 4, CVarOptions().describe("late").range(0, 1).readOnly());
    EXPECT_EQ(described.description(), "");
    EXPECT_EQ(described.flags(), 0u);
    EXPECT_EQ(described.getInt(), 3);
    EXPECT_TRUE(cvarSetFromText(&described, "9"));
    EXPECT_EQ(bare.getInt(), 9);
}

// Assignments outside the bounds are clamped; the value text shows what was stored.
TEST(CVarOptions, BoundsClampNumbers) {
    struct Case {
        const char* text;
        bool ok;
        const char* intValue;   // in [0, 10], default 5
        const char* floatValue; // in [0.5, 2], default 1
    };
    const Case cases[] = {
        {"1", true, "1", "1.000000"},    {"10", true, "10", "2.000000"},
        {"11", true, "10", "2.000000"},  {"-3", true, "0", "0.500000"},
        {"0", true, "0", "0.500000"},    {"2147483647", true, "10", "2.000000"},
        {"abc", false, "5", "1.000000"}, {"", false, "5", "1.000000"},
        {"3e38", true, "5", "2.000000"}, // not an integer: the integer stays
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string prefix = "opt.bounds" + std::to_string(index++) + ".";
        CVar i(prefix + "i", 5, CVarOptions().range(0, 10));
        CVar f(prefix + "f", 1.0f, CVarOptions().range(2, 0.5)); // either order
        EXPECT_EQ(cvarSetFromText(&f, c.text), c.ok);
        EXPECT_EQ(cvarValueText(&i), "5");
        cvarSetFromText(&i, c.text);
        EXPECT_EQ(cvarValueText(&i), c.intValue);
        EXPECT_EQ(cvarValueText(&f), c.floatValue);
    }
    CVar fractional("opt.bounds.fraction", 1, CVarOptions().range(0.5, 2.5));
    ASSERT_TRUE(cvarSetFromText(&fractional, "7"));
    EXPECT_EQ(fractional.getInt(), 2); // the largest integer inside
    CVar outside("opt.bounds.outside", 50, CVarOptions().range(0, 10));
    EXPECT_EQ(outside.getInt(), 10); // a default outside is clamped too
}

TEST(CVarCallbacks, OncePerChangeNeverForFailuresOrSameValues) {
    Heard heard;
    CVar v("cb.once.level", 1, CVarOptions().range(0, 9).changed(heard.callback()));
    CVar f("cb.once.ratio", 0.5f);
    Heard floats;
    f.onChange(floats.callback());

    EXPECT_TRUE(cvarSetFromText(&v, "4"));
    EXPECT_TRUE(cvarSetFromText(&v, "4"));     // the same value: no change
    EXPECT_FALSE(cvarSetFromText(&v, "four")); // failed: no change
    EXPECT_TRUE(cvarSetFromText(&v, "12"));    // clamped to 9: one change
    EXPECT_TRUE(cvarSetFromText(&v, "30"));    // clamped to 9 again: none
    EXPECT_EQ(heard.changes, (std::vector<std::string>{"1>4", "4>9"}));

    EXPECT_TRUE(cvarSetFromText(&f, "0.25"));
    EXPECT_FALSE(cvarSetFromText(&f, "nan"));
    EXPECT_FALSE(cvarSetFromText(&f, "1e99"));
    EXPECT_EQ(floats.changes, (std::vector<std::string>{"0.500000>0.250000"}));

    // A second callback hears the changes after its registration only.
    Heard late;
    CVar("cb.once.level", 0).onChange(late.callback());
    EXPECT_TRUE(cvarSetFromText(&v, "2"));
    EXPECT_EQ(heard.changes.size(), 3u);
    EXPECT_EQ(late.changes, std::vector<std::string>{"9>2"});
}

TEST(CVarCallbacks, CallbackMaySetTheVariableAgain) {
    int calls = 0;
    CVar v("cb.again.even", 0,
           CVarOptions().changed([&calls](CVar& var, const std::string&, const std::string&) {
               ++calls;
               if (var.getInt() % 2) // odd: made even, which is one more change
                   cvarSetFromText(&var, std::to_string(var.getInt() + 1));
           }));
    EXPECT_TRUE(cvarSetFromText(&v, "3"));
    EXPECT_EQ(v.getInt(), 4);
    EXPECT_EQ(calls, 2);
}

TEST(CVarFlags, ModifiedOnceChangedNotByDeclarationOrEqualValue) {
    CVar v("flags.mod.count", 3);
    EXPECT_FALSE(v.modified());
    EXPECT_TRUE(cvarSetFromText(&v, "3"));
    EXPECT_FALSE(v.modified());
    EXPECT_FALSE(cvarSetFromText(&v, "x"));
    EXPECT_FALSE(v.modified());
    EXPECT_TRUE(cvarSetFromText(&v, "4"));
    EXPECT_TRUE(v.modified());
    EXPECT_TRUE(CVar("flags.mod.count", 0).modified()); // every handle sees it
    EXPECT_EQ(v.flags(), unsigned(CVAR_MODIFIED));
}

TEST(StringVariables, DeclaredReadAndSetAsText) {
    CVar name("str.decl.player", "Player One");
    EXPECT_EQ(name.type, CVAR_STRING);
    EXPECT_EQ(CVAR_STRING, 4);
    EXPECT_EQ(name.getString(), "Player One");
    EXPECT_EQ(cvarValueText(&name), "Player One");

    CVar again("str.decl.player", std::string("Other"));
    EXPECT_EQ(again.getString(), "Player One"); // the default of a later declaration is unused
    EXPECT_TRUE(cvarSetFromText(&again, "  spaced  and\ttabbed "));
    EXPECT_EQ(name.getString(), "  spaced  and\ttabbed "); // stored as given
    EXPECT_TRUE(cvarSetFromText(&again, ""));
    EXPECT_EQ(name.getString(), "");

    CVar number("str.decl.number", 5);
    EXPECT_EQ(number.getString(), ""); // not a string
    CVar asNumber("str.decl.player", 3);
    EXPECT_EQ(asNumber.type, CVAR_STRING); // the registered type wins, as for numbers

    Heard heard;
    CVar map("str.decl.map", "e1m1", CVarOptions().describe("The map").changed(heard.callback()));
    EXPECT_TRUE(cvarSetFromText(&map, "e1m2"));
    EXPECT_TRUE(cvarSetFromText(&map, "e1m2"));
    EXPECT_EQ(heard.changes, std::vector<std::string>{"e1m1>e1m2"});
    EXPECT_TRUE(map.modified());
    EXPECT_EQ(map.description(), "The map");
}

TEST(StringVariables, FunctionsTakeOptionsAndNoText) {
    auto f = [](std::vector<std::string>*) -> const char* { return ""; };
    CVar fn("str.fn.run", +f, CVarOptions().describe("Runs it"));
    EXPECT_EQ(fn.type, CVAR_FUNCTION);
    EXPECT_EQ(fn.description(), "Runs it");
    EXPECT_FALSE(cvarSetFromText(&fn, "x"));
    EXPECT_EQ(cvarValueText(&fn), "");
}

// "cvar.ini" registered the names before code declared them: the first
// declaration in code gives the options and the default.
class LoadedFirst : public RegistryTest {};

TEST_F(LoadedFirst, FirstDeclarationInCodeGivesOptionsAndDefault) {
    writeFile(
        "cvar.ini",
        "1 late.level 50\n2 late.ratio 0.25\n2 late.precise 0.1234567\n4 late.name Saved\\20Name\n"
        "1 late.locked 99\n4 late.session old\n1 late.plain 8\n");
    Heard heard;
    loadCVars();
    CVar level("late.level", 4, CVarOptions().range(0, 10).changed(heard.callback()));
    CVar ratio("late.ratio", 0.75f, CVarOptions().describe("Ratio"));
    CVar precise("late.precise", 0.5f, CVarOptions().range(0, 1));
    CVar name("late.name", "Default Name");
    CVar locked("late.locked", 1, CVarOptions().readOnly());
    CVar session("late.session", "fresh", CVarOptions().noSave());
    CVar plain("late.plain", 2);

    EXPECT_EQ(level.getInt(), 10); // the file's value, within the bounds
    EXPECT_FLOAT_EQ(ratio.getFloat(), 0.25f);
    EXPECT_EQ(precise.getFloat(), 0.1234567f); // inside the bounds: exactly as loaded
    EXPECT_EQ(ratio.description(), "Ratio");
    EXPECT_EQ(name.getString(), "Saved Name");
    EXPECT_EQ(locked.getInt(), 1);           // read-only: the value comes from code
    EXPECT_EQ(session.getString(), "fresh"); // never saved: each run starts from the default
    EXPECT_EQ(plain.getInt(), 8);
    for (CVar* v : {&level, &ratio, &name, &locked, &session, &plain})
        EXPECT_FALSE(v->modified()) << v->name;
    EXPECT_TRUE(heard.changes.empty()); // a declaration is no change

    // The loader again: a change, heard, but not "modified since start".
    writeFile("cvar.ini", "1 late.level 3\n");
    loadCVars();
    EXPECT_EQ(heard.changes, std::vector<std::string>{"10>3"});
    EXPECT_FALSE(level.modified());
}

TEST_F(LoadedFirst, WhatIsNeverSavedIsNeverLoaded) {
    CVar locked("unsaved.locked", 1, CVarOptions().readOnly());
    CVar session("unsaved.session", "fresh", CVarOptions().noSave());
    writeFile("cvar.ini", "1 unsaved.locked 5\n4 unsaved.session old\n1 unsaved.after 3\n");
    loadCVars();
    EXPECT_EQ(locked.getInt(), 1);
    EXPECT_EQ(session.getString(), "fresh");
    EXPECT_EQ(registered("unsaved.after")->getInt(), 3);
}

TEST_F(LoadedFirst, FlagsKeepVariablesOutOfTheFile) {
    CVar kept("flag.file.kept", 1);
    CVar session("flag.file.session", 2, CVarOptions().noSave());
    CVar version("flag.file.version", "1.2", CVarOptions().readOnly());
    CVar last("flag.file.last", "x y");
    saveCVars();
    std::string file = readFile("cvar.ini");
    EXPECT_NE(file.find("1 flag.file.kept 1\n"), std::string::npos);
    EXPECT_NE(file.find("4 flag.file.last x\\20y\n"), std::string::npos);
    EXPECT_EQ(file.find("flag.file.session"), std::string::npos);
    EXPECT_EQ(file.find("flag.file.version"), std::string::npos);
}

} // namespace
