// String records in "cvar.ini": the escaped value token, a reader of the older
// number-only format, damaged escapes and the round trip of every byte value
// in fresh processes. Every test runs in a fresh working directory.
#include "RegistryTest.h"

#include <vorlik/CVar.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

class StringRecords : public RegistryTest {};

TEST_F(StringRecords, ValueIsOneEscapedToken) {
    struct Case {
        const char* what;
        std::string text;
        const char* token;
    };
    const Case cases[] = {
        {"plain", "e1m1", "e1m1"},
        {"spaces", "Player One", "Player\\20One"},
        {"empty", "", "\\"},
        {"a lone backslash", "\\", "\\5c"},
        {"backslashes", "C:\\maps\\a", "C:\\5cmaps\\5ca"},
        {"tab, line breaks", "a\tb\nc\rd", "a\\09b\\0ac\\0dd"},
        {"quotes and '='", "\"x\"=y;", "\"x\"=y;"},
        {"NUL, DEL and high bytes", std::string("\0\x7f\x80\xff", 4), "\\00\\7f\\80\\ff"},
        {"only spaces", "   ", "\\20\\20\\20"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "rec.token" + std::to_string(index++);
        CVar v(name, c.text);
        saveCVars();
        EXPECT_EQ(recordOf(name), "4 " + name + " " + c.token);
        ASSERT_TRUE(cvarSetFromText(&v, "changed"));
        loadCVars();
        EXPECT_EQ(v.getString(), c.text);
    }
}

// A reader of the format as it was before strings: three tokens a record,
// integers and floats applied, every other type skipped, stopping at a type
// that is not a number. What it gives for the numbers must not change.
std::map<std::string, std::string> readNumbersOnly(const std::string& bytes) {
    std::map<std::string, std::string> values;
    std::istringstream in(bytes);
    int type;
    std::string name, value;
    while (in >> type >> name >> value)
        if (type == 1 || type == 2)
            values[name] = std::to_string(type) + ":" + value;
    return values;
}

TEST_F(StringRecords, ReaderOfNumbersOnlySkipsThemCleanly) {
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    CVar a("old.reader.a", 1);
    CVar s1("old.reader.s1", every);
    CVar b("old.reader.b", 2.5f);
    CVar s2("old.reader.s2", " 1 old.reader.fake 9\n2 x 1");
    CVar s3("old.reader.s3", "");
    CVar c("old.reader.c", -7);
    saveCVars();
    std::string file = readFile("cvar.ini");

    std::map<std::string, std::string> numbers = readNumbersOnly(file);
    std::map<std::string, std::string> expected;
    for (const auto& entry : numbers)
        if (entry.first.compare(0, 11, "old.reader.") == 0)
            expected[entry.first] = entry.second;
    EXPECT_EQ(expected, (std::map<std::string, std::string>{{"old.reader.a", "1:1"},
                                                            {"old.reader.b", "2:2.500000"},
                                                            {"old.reader.c", "1:-7"}}));
    // One line a record, three tokens each; the number records as they always were.
    std::istringstream lines(file);
    for (std::string line; std::getline(lines, line);) {
        SCOPED_TRACE(line);
        std::istringstream in(line);
        std::string t1, t2, t3, extra;
        EXPECT_TRUE(in >> t1 >> t2 >> t3);
        EXPECT_FALSE(in >> extra);
    }
    EXPECT_NE(file.find("1 old.reader.a 1\n"), std::string::npos);
    EXPECT_NE(file.find("2 old.reader.b 2.500000\n"), std::string::npos);
    EXPECT_NE(file.find("1 old.reader.c -7\n"), std::string::npos);
}

TEST_F(StringRecords, DamagedEscapesSkipTheirRecordOnly) {
    CVar keep("dmg.keep", "kept");
    writeFile("cvar.ini", "4 dmg.short ab\\4\n"
                          "4 dmg.keep not\\zzhex\n"
                          "4 dmg.end x\\\n"
                          "4 dmg.upper \\41\\4A\\20z\n"
                          "1 dmg.after 3\n"
                          "4 dmg.number 5\n"
                          "2 dmg.keep 1.5\n"
                          "1 dmg.last 4\n");
    CVar number("dmg.number.int", 1);
    writeFile("cvar.ini", readFile("cvar.ini") + "4 dmg.number.int text\n1 dmg.tail 6\n");
    loadCVars();
    EXPECT_FALSE(cvarExists("dmg.short"));
    EXPECT_FALSE(cvarExists("dmg.end"));
    EXPECT_EQ(keep.getString(), "kept"); // damaged, then a number record: both skipped
    ASSERT_NE(registered("dmg.upper"), nullptr);
    EXPECT_EQ(registered("dmg.upper")->getString(), "AJ z"); // either case of hex digit
    EXPECT_EQ(registered("dmg.number")->type, CVAR_STRING);
    EXPECT_EQ(registered("dmg.number")->getString(), "5");
    EXPECT_EQ(number.getInt(), 1); // a string record does not set a number
    EXPECT_EQ(registered("dmg.after")->getInt(), 3);
    EXPECT_EQ(registered("dmg.last")->getInt(), 4);
    EXPECT_EQ(registered("dmg.tail")->getInt(), 6);
}

// Fresh processes: the first sets the strings and saves; the next ones only
// load and save. Every byte value comes back, and the file stays the same.
class StringRoundTrip : public RegistryTest {
protected:
    std::string run(const std::string& args, std::string* output) {
        return runFresh(VORLIK_STRING_HELPER, args, output);
    }
};

std::string hex(int b) {
    char buffer[3];
    std::snprintf(buffer, sizeof buffer, "%02x", b);
    return buffer;
}

TEST_F(StringRoundTrip, EveryByteValueInFreshProcesses) {
    std::string setArgs, names, expected;
    std::string all;
    for (int b = 0; b < 256; ++b) {
        std::string name = "rt.byte" + std::to_string(b);
        // Each byte alone, and between letters.
        setArgs += name + "=" + hex(b) + " " + name + "x=61" + hex(b) + "62 ";
        names += name + " " + name + "x ";
        expected += name + "=" + hex(b) + "\n" + name + "x=61" + hex(b) + "62\n";
        all += hex(b);
    }
    setArgs += "rt.all=" + all + " rt.empty=";
    names += "rt.all rt.empty";
    expected += "rt.all=" + all + "\nrt.empty=\n";

    std::string printed;
    std::string first = run(setArgs, &printed);
    EXPECT_EQ(printed, expected);
    EXPECT_NE(first.find("1 rt.before 7\n"), std::string::npos);
    EXPECT_NE(first.find("2 rt.after 2.500000\n"), std::string::npos);

    std::string second = run(names, &printed);
    EXPECT_EQ(printed, expected) << "the values as the next process loaded them";
    EXPECT_EQ(second, first);
    EXPECT_EQ(run("", &printed), first); // names only the file knows are kept too
}

} // namespace
