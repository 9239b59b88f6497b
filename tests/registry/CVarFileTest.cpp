// Saving and loading "cvar.ini". Every test runs in a fresh working directory.
// The registry is shared by the whole executable and only grows, so each test
// uses names under a prefix of its own and reads back only the records under it.
#include "RegistryTest.h"

#include <vorlik/CVar.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

std::vector<std::string> directoryEntries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    return names;
}

std::int32_t floatBits(float f) {
    std::int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

const char* okFunc(std::vector<std::string>*) {
    return "";
}

class CVarFile : public RegistryTest {};

TEST_F(CVarFile, SaveWritesTypeNameValueRecordsInRegistryOrder) {
    CVar overlay("save.order.console.overlay", 0.75f);
    CVar size("save.order.triangle.size", 1.0f);
    CVar help("save.order.help", okFunc);
    CVar blend("save.order.console.blend", 0.5f);
    CVar lines("save.order.console.max_lines", -3);
    writeFile("cvar.ini", "old contents that must go\n");

    saveCVars();

    EXPECT_EQ(recordsUnder("save.order."), (std::vector<std::string>{
                                               "2 save.order.console.overlay 0.750000",
                                               "2 save.order.console.blend 0.500000",
                                               "1 save.order.console.max_lines -3",
                                               "2 save.order.triangle.size 1.000000",
                                           }));
    std::string text = readFile("cvar.ini");
    EXPECT_EQ(text.find("old contents"), std::string::npos);
    EXPECT_EQ(text.find("save.order.help"), std::string::npos); // functions are never written
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"cvar.ini"}); // no temporary left
}

// Names that could not be read back as one token are left out, and every
// record that is written reads back as three tokens.
TEST_F(CVarFile, SaverLeavesOutNamesThatCannotBeReadBack) {
    CVar before("save.mend.before", 1);
    CVar empty("", 5);
    CVar space("save.mend.two words", 6);
    CVar tab("save.mend.tab\tname", 7);
    CVar newline("save.mend.new\nline", 8);
    CVar cr("save.mend.cr\rname", 9);
    CVar after("save.mend.after", 2.5f);

    saveCVars();

    EXPECT_EQ(recordsUnder("save.mend."), (std::vector<std::string>{
                                              "1 save.mend.before 1",
                                              "2 save.mend.after 2.500000",
                                          }));
    for (const std::string& line : textLines(readFile("cvar.ini"))) {
        SCOPED_TRACE(line);
        std::istringstream in(line);
        std::string type, name, value, extra;
        EXPECT_TRUE(in >> type >> name >> value);
        EXPECT_FALSE(in >> extra);
        EXPECT_TRUE(type == "1" || type == "2");
        EXPECT_EQ(line, type + " " + name + " " + value);
    }

    ASSERT_TRUE(before.parseInt("100"));
    ASSERT_TRUE(after.parseFloat("100"));
    ASSERT_TRUE(space.parseInt("100"));
    loadCVars();
    EXPECT_EQ(before.getInt(), 1);
    EXPECT_FLOAT_EQ(after.getFloat(), 2.5f);
    EXPECT_EQ(space.getInt(), 100); // not in the file: untouched by the load
}

// One file layout per case; "$" stands for the case's own name prefix.
struct LoadCase {
    const char* what;
    const char* file;
    std::vector<std::string> ints;    // "suffix=value" registered as integers
    std::vector<std::string> floats;  // "suffix=value" registered as floats
    std::vector<std::string> missing; // suffixes that must not be registered
};

std::string expand(const std::string& pattern, const std::string& prefix) {
    std::string out;
    for (char c : pattern)
        out += c == '$' ? prefix : std::string(1, c);
    return out;
}

TEST_F(CVarFile, LoaderReadsTokensWhateverTheLayout) {
    const LoadCase cases[] = {
        {"one record a line", "1 $a 5\n2 $b 0.5\n", {"a=5"}, {"b=0.5"}, {}},
        {"records split over lines", "1\n$a\n5\n2 $b\n\n0.5\n", {"a=5"}, {"b=0.5"}, {}},
        {"several records on a line", "1 $a 5 2 $b 0.5\n", {"a=5"}, {"b=0.5"}, {}},
        {"no final newline", "1 $a 5\n2 $b 0.5", {"a=5"}, {"b=0.5"}, {}},
        {"tabs and carriage returns", "1\t$a\t5\r\n  2 $b 0.5\r\n", {"a=5"}, {"b=0.5"}, {}},
        {"empty file", "", {}, {}, {}},
        {"white space only", "\n \n\t\n", {}, {}, {}},
        {"saved zeros", "1 $a 0\n2 $b 0.000000\n2 $c -0.000000\n", {"a=0"}, {"b=0", "c=0"}, {}},
        {"types 3 and 5 skipped",
         "1 $a 5\n5 $x 7\n3 $y 8\n0 $z 1\n-1 $w 1\n2 $b 0.5\n",
         {"a=5"},
         {"b=0.5"},
         {"x", "y", "z", "w"}},
        {"out-of-range type skipped",
         "4294967297 $x 1\n-4294967295 $y 1\n99999999999999 $z 2\n1 $a 5\n",
         {"a=5"},
         {},
         {"x", "y", "z"}},
        {"word type stops the load", "1 $a 5\nx $x 7\n2 $b 0.5\n", {"a=5"}, {}, {"x", "b"}},
        {"half-number type stops the load", "1 $a 5\n1x $x 7\n2 $b 0.5\n", {"a=5"}, {}, {"x", "b"}},
        {"record cut short", "1 $a 5\n2 $b\n", {"a=5"}, {}, {"b"}},
        {"non-number value gives zero",
         "1 $a abc\n1 $b 12abc\n2 $c 1e99\n2 $d nan\n",
         {"a=0", "b=0"},
         {"c=0", "d=0"},
         {}},
    };
    int index = 0;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string prefix = "load.case" + std::to_string(index++) + ".";
        writeFile("cvar.ini", expand(c.file, prefix));
        loadCVars();
        for (const std::string& entry : c.ints) {
            std::string name = prefix + entry.substr(0, entry.find('='));
            SCOPED_TRACE(name);
            CVar* v = registered(name);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->type, CVAR_INT);
            EXPECT_EQ(v->getInt(), std::stoi(entry.substr(entry.find('=') + 1)));
        }
        for (const std::string& entry : c.floats) {
            std::string name = prefix + entry.substr(0, entry.find('='));
            SCOPED_TRACE(name);
            CVar* v = registered(name);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->type, CVAR_FLOAT);
            EXPECT_FLOAT_EQ(v->getFloat(), std::stof(entry.substr(entry.find('=') + 1)));
        }
        for (const std::string& suffix : c.missing)
            EXPECT_FALSE(cvarExists(prefix + suffix)) << prefix + suffix;
    }
}

TEST_F(CVarFile, MissingOrUnreadableFileLoadsNothing) {
    loadCVars(); // no file at all
    std::filesystem::create_directory("cvar.ini");
    loadCVars(); // a directory opens but does not read
    EXPECT_TRUE(std::filesystem::is_directory("cvar.ini"));
}

// Values go through the registered variable's own type.
TEST_F(CVarFile, LoadedValueIsParsedAsTheRegisteredType) {
    CVar overlay("load.typed.overlay", 0.75f);
    CVar asFloat("load.typed.float", 1.0f);
    CVar asInt("load.typed.int", 4);
    CVar keepInt("load.typed.keep_int", 4);
    CVar keepFloat("load.typed.keep_float", 0.25f);
    CVar fn("load.typed.func", okFunc);
    writeFile("cvar.ini", "2 load.typed.overlay 0.500000\n"
                          "1 load.typed.float 2.5\n"      // registered float: read as a float
                          "2 load.typed.int 7\n"          // registered integer: read as one
                          "2 load.typed.keep_int 7.5\n"   // not an integer: left as it was
                          "1 load.typed.keep_float nan\n" // not a number: left as it was
                          "1 load.typed.func 5\n"         // a function's cell is never written
                          "2 load.typed.func 0.5\n"
                          "1 load.typed.after 3\n");

    loadCVars();

    EXPECT_FLOAT_EQ(overlay.getFloat(), 0.5f);
    EXPECT_EQ(asFloat.type, CVAR_FLOAT);
    EXPECT_FLOAT_EQ(asFloat.getFloat(), 2.5f);
    EXPECT_EQ(asInt.type, CVAR_INT);
    EXPECT_EQ(asInt.getInt(), 7);
    EXPECT_EQ(keepInt.getInt(), 4);
    EXPECT_FLOAT_EQ(keepFloat.getFloat(), 0.25f);
    EXPECT_EQ(registered("load.typed.func")->type, CVAR_FUNCTION);
    EXPECT_EQ(fn.value->func, &okFunc);
    ASSERT_NE(registered("load.typed.after"), nullptr);
    EXPECT_EQ(registered("load.typed.after")->getInt(), 3);
}

// A name the file registers is then shared by the code that declares it later:
// the default in code is used only for names the file does not list.
TEST_F(CVarFile, LoadedValueWinsOverTheDefaultDeclaredLater) {
    writeFile("cvar.ini", "2 load.later.blend 0.250000\n1 load.later.lines 150\n");
    loadCVars();
    CVar blend("load.later.blend", 0.75f);
    CVar lines("load.later.lines", 200);
    CVar unlisted("load.later.unlisted", 1.0f);
    EXPECT_FLOAT_EQ(blend.getFloat(), 0.25f);
    EXPECT_EQ(lines.getInt(), 150);
    EXPECT_FLOAT_EQ(unlisted.getFloat(), 1.0f);
}

TEST_F(CVarFile, FloatTextsKeepSixDecimalsAndNoExponent) {
    CVar tiny("save.float.tiny", 1e-7f);
    CVar negTiny("save.float.neg_tiny", -4e-7f);
    CVar big("save.float.big", 1e20f);
    CVar zero("save.float.zero", 0.0f);
    saveCVars();
    EXPECT_EQ(recordsUnder("save.float."), (std::vector<std::string>{
                                               "2 save.float.tiny 0.000000",
                                               "2 save.float.neg_tiny -0.000000",
                                               "2 save.float.big 100000002004087734272.000000",
                                               "2 save.float.zero 0.000000",
                                           }));

    ASSERT_TRUE(big.parseFloat("1"));
    ASSERT_TRUE(zero.parseFloat("1"));
    loadCVars();
    EXPECT_EQ(tiny.getFloat(), 0.0f);
    EXPECT_EQ(negTiny.getFloat(), 0.0f);
    EXPECT_EQ(floatBits(big.getFloat()), floatBits(1e20f));
    EXPECT_EQ(zero.getFloat(), 0.0f); // a saved zero loads as zero
}

TEST_F(CVarFile, SavingTwiceWritesTheSameBytes) {
    CVar a("save.twice.a", 3);
    CVar b("save.twice.b", 0.125f);
    saveCVars();
    std::string first = readFile("cvar.ini");
    saveCVars();
    EXPECT_EQ(readFile("cvar.ini"), first);
    loadCVars();
    saveCVars();
    EXPECT_EQ(readFile("cvar.ini"), first);
}

TEST_F(CVarFile, LongNamesAndValueTextsLoadWhole) {
    const std::string name = "load.long." + std::string(3000, 'n');
    const std::string floatName = "load.long.f" + std::string(1500, 'f');
    writeFile("cvar.ini", "1 " + name + " " + std::string(2000, '0') + "42\n" + "2 " + floatName +
                              " 0." + std::string(1000, '0') + "\n" + "1 load.long.after 9\n");
    loadCVars();
    ASSERT_NE(registered(name), nullptr);
    EXPECT_EQ(registered(name)->getInt(), 42);
    EXPECT_FALSE(cvarExists(name.substr(0, 255)));
    ASSERT_NE(registered(floatName), nullptr);
    EXPECT_EQ(registered(floatName)->type, CVAR_FLOAT);
    ASSERT_NE(registered("load.long.after"), nullptr);
    EXPECT_EQ(registered("load.long.after")->getInt(), 9);

    saveCVars();
    EXPECT_NE(readFile("cvar.ini").find("1 " + name + " 42\n"), std::string::npos);
}

// "cvar.ini" is a directory: the rename cannot complete. Nothing is reported,
// the directory and the variables stay as they were, no temporary is left.
TEST_F(CVarFile, SaveThatCannotCompleteLeavesEverythingAlone) {
    CVar v("save.fail.value", 12);
    std::filesystem::create_directory("cvar.ini");
    writeFile("cvar.ini/inside", "kept");
    saveCVars();
    EXPECT_TRUE(std::filesystem::is_directory("cvar.ini"));
    EXPECT_EQ(readFile("cvar.ini/inside"), "kept");
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"cvar.ini"});
    EXPECT_EQ(v.getInt(), 12);
}

// A save killed part-way leaves its temporary "cvar.ini.tmp" behind: the next
// save replaces it and leaves none. A link planted under that name is removed,
// never written through.
TEST_F(CVarFile, StrayTemporaryIsReplacedAndNeverFollowed) {
    CVar v("save.stray.value", 5);
    writeFile("cvar.ini.tmp", "half a record from a killed save");
    saveCVars();
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"cvar.ini"});
    EXPECT_NE(readFile("cvar.ini").find("1 save.stray.value 5\n"), std::string::npos);
#ifndef _WIN32
    writeFile("victim", "untouched");
    std::filesystem::create_symlink("victim", "cvar.ini.tmp");
    saveCVars();
    EXPECT_EQ(readFile("victim"), "untouched");
    EXPECT_FALSE(std::filesystem::is_symlink("cvar.ini.tmp"));
    EXPECT_NE(readFile("cvar.ini").find("1 save.stray.value 5\n"), std::string::npos);
#endif
}

// Two fresh processes: the first sets values and saves, the second only loads
// and saves. Both files must be the same bytes.
class RoundTrip : public RegistryTest {
protected:
    std::string run(const std::string& args) { return runFresh(VORLIK_ROUNDTRIP_HELPER, args); }
};

TEST_F(RoundTrip, FreshProcessSavesTheSameBytes) {
    std::string first = run("triangle.size=2.5 console.max_lines=150 console.overlay=0.5 "
                            "extra.listed=-7");
    EXPECT_EQ(first, "2 console.overlay 0.500000\n"
                     "2 console.blend 0.750000\n"
                     "1 console.max_lines 150\n"
                     "2 triangle.size 2.500000\n"
                     "1 extra.listed -7\n");
    std::string second = run("");
    EXPECT_EQ(second, first);
    std::string third = run("");
    EXPECT_EQ(third, first);
}

} // namespace
