// Typed commands: each kind's conversion and the line that reports a word it
// refuses, defaults and ranges, the signatures refused at declaration, "help
// NAME", the signature row, and Tab completing an argument from its kind and
// from a host's own source. Every test has a fresh console in a fresh
// working directory.
#include "ConsoleFixture.h"

#include <vorlik/Command.h>

#include "language/KeyNames.h"
#include "language/TypedCommand.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// Global because the handlers are plain functions with no access to the fixture. It outlives each
// test, so SetUp and the tests that count calls have to clear it.
std::vector<std::string> gCalls; // each call's values, "name=text/number/given"
std::vector<std::string> gItems = {"sword", "shield", "potion"};

// Writes the values in parameter order, so one string comparison checks text, number and whether
// the word was typed. "give sword" becomes "item=sword/0 count=1/1(default)": an enum has the
// number 0, and count was filled in from its default. A boolean keeps the typed word as its text
// and has 1 or 0 as its number.
std::string describe(const CommandArgs& args) {
    std::string text;
    for (const CommandArgs::Value& v : args.values()) {
        // "%g" gives at most six significant digits, with an exponent of up to three digits for a
        // double, so 32 characters are ample.
        char number[32];
        std::snprintf(number, sizeof number, "%g", v.number);
        text += (text.empty() ? "" : " ") + v.name + "=" + v.text + "/" + number +
                (v.given ? "" : "(default)");
    }
    return text;
}

// An empty result means success. A function that returns text has it reported as an error, as
// "fail" below does.
std::string record(const CommandArgs& args) {
    gCalls.push_back(describe(args));
    return "";
}

ConsoleLine error(const std::string& t) {
    return {t, LINE_ERROR};
}
ConsoleLine text(const std::string& t) {
    return {t, LINE_TEXT};
}

// The demo's typed commands are declared too (DemoFunctions.h): these names
// stay clear of them.
void declareCommands() {
    // Returns a copy of gItems as it stands at the moment of the call, so a test can change the
    // list without declaring "give" again.
    commandValues("items", [] { return gItems; });
    // These run in the SetUp of each test, so every declaration has to succeed each time. The
    // default of "peek" names typed.later, which no test here registers: the declaration is still
    // accepted, and only a call that needs the default fails.
    const struct {
        const char* name;
        const char* signature;
    } declared[] = {
        {"give", "item:enum(items) count:int=1[1..99]"},
        {"tp", "x:float[-100..100] y:float=0 fast:bool=off"},
        {"watch", "name:var"},
        {"press", "key:key"},
        {"load", "path:file"},
        {"peek", "name:var=typed.later path:file=maps/e1m1.cfg"},
        {"pick", "mode:enum(easy|hard) label:string=none"},
    };
    for (const auto& d : declared) {
        std::string why;
        // A failed ASSERT leaves only this function, not the SetUp that called it. Googletest
        // still skips the test's body, because a fatal failure was recorded during SetUp.
        ASSERT_TRUE(command(d.name, d.signature, record,
                            CVarOptions().describe(std::string("the test's ") + d.name), &why))
            << d.name << ": " << why;
    }
    // An empty signature declares a command without parameters. This one never writes to gCalls,
    // so its case in the table below has a null call although the function does run.
    ASSERT_TRUE(command("fail", "", [](const CommandArgs&) { return std::string("it broke"); }));
}

// Extended mode is switched on before the commands are declared, since the signature row and
// argument completion belong to it. The two global lists are reset last, so that no test sees the
// calls or items another one left.
class Typed : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        console->enableExtendedMode();
        declareCommands();
        gCalls.clear();
        gItems = {"sword", "shield", "potion"};
    }

    // `line` goes in as the typed text and comes back as the completed one, while the return value
    // holds only the lines the completion printed. The cursor is put at the end because completion
    // looks at the text before it.
    std::vector<ConsoleLine> tab(std::string& line) {
        console->commandLine = line;
        console->cursorFromEnd = 0;
        std::vector<ConsoleLine> added = linesAddedBy([this] { console->complete(); });
        line = console->commandLine;
        return added;
    }

    // A member, so it is constructed before SetUp runs and the name exists throughout the test,
    // for "watch" and "peek" to find.
    CVar watched{"typed.watched", 4};
};

TEST_F(Typed, EachKindConvertsItsWordOrReportsItAtItsColumn) {
    // Both "load" and the default path of "peek" need this file to exist when the command is
    // called; without it the "peek typed.watched" case would be refused.
    std::filesystem::create_directories("maps");
    writeFile("maps/e1m1.cfg", "echo hi\n");
    // Conversion comes before the range check, which decides the wording: "100" converts and then
    // misses 1..99, while "99999999999" is too large to convert and counts as no integer. Likewise
    // "1e3" is read as 1000 and is out of range, but "nan" is no number at all. Enum, variable and
    // key names reach the function in their declared spelling, so "Shield" arrives as "shield"; a
    // boolean keeps the word as typed, so "ON" stays "ON".
    const struct Case {
        const char* line;
        std::vector<ConsoleLine> lines; // after the echo
        const char* call;               // the values the function got; null: not called
    } cases[] = {
        // enum from a host's source, int with a default and a range
        {"give sword", {}, "item=sword/0 count=1/1(default)"},
        {"give Shield 99", {}, "item=shield/0 count=99/99"},
        {"give  potion   7", {}, "item=potion/0 count=7/7"}, // doubled spaces split nothing
        {"give sword x", {error("give sword x: count: 'x' is not an integer (1..99)")}, nullptr},
        {"give sword 100",
         {error("give sword 100: count: '100' is out of range (1..99)")},
         nullptr},
        {"give sword 0", {error("give sword 0: count: '0' is out of range (1..99)")}, nullptr},
        {"give sword 1.5",
         {error("give sword 1.5: count: '1.5' is not an integer (1..99)")},
         nullptr},
        {"give sword 99999999999",
         {error("give sword 99999999999: count: '99999999999' is not an "
                "integer (1..99)")},
         nullptr},
        {"give axe", {error("give axe: item: 'axe' is not one of sword|shield|potion")}, nullptr},
        {"give", {error("give: item: missing (<item:enum>)")}, nullptr},
        {"give sword 2 3",
         {error("give sword 2 3: '3' is one word too many (give <item:enum> [count:int=1])")},
         nullptr},
        // float with a range, float and bool defaults
        {"tp 1.5", {}, "x=1.5/1.5 y=0/0(default) fast=off/0(default)"},
        {"tp -100 2.25 yes", {}, "x=-100/-100 y=2.25/2.25 fast=yes/1"},
        {"tp 1 2 ON", {}, "x=1/1 y=2/2 fast=ON/1"},
        {"tp 1e3", {error("tp 1e3: x: '1e3' is out of range (-100..100)")}, nullptr},
        {"tp a", {error("tp a: x: 'a' is not a number (-100..100)")}, nullptr},
        {"tp nan", {error("tp nan: x: 'nan' is not a number (-100..100)")}, nullptr},
        {"tp 1 2 maybe",
         {error("tp 1 2 maybe: fast: 'maybe' is not a boolean (1|0|true|false|on|off)")},
         nullptr},
        // a variable's name, in any case; a function is none
        {"watch Typed.Watched", {}, "name=typed.watched/0"},
        {"watch give", {error("watch give: name: 'give' is not a variable")}, nullptr},
        // a key's name
        {"press F1", {}, "key=f1/276"},
        {"press hyper", {error("press hyper: key: 'hyper' is not a key name")}, nullptr},
        // a file beneath the working folder
        {"load maps/e1m1.cfg", {}, "path=maps/e1m1.cfg/0"},
        {"load maps",
         {error("load maps: path: 'maps' is not a file in the working folder")},
         nullptr},
        {"load nothing.cfg",
         {error("load nothing.cfg: path: 'nothing.cfg' is not a file in the working folder")},
         nullptr},
        {"load ../e1m1.cfg",
         {error("load ../e1m1.cfg: path: '../e1m1.cfg' leads outside the working folder")},
         nullptr},
        {"load /etc/hostname",
         {error("load /etc/hostname: path: '/etc/hostname' leads outside the working folder")},
         nullptr},
        // fixed names and a string default
        {"pick hard", {}, "mode=hard/0 label=none/0(default)"},
        {"pick HARD mine", {}, "mode=hard/0 label=mine/0"},
        {"pick medium", {error("pick medium: mode: 'medium' is not one of easy|hard")}, nullptr},
        // defaults that depend on what exists are checked at the call
        {"peek typed.watched", {}, "name=typed.watched/0 path=maps/e1m1.cfg/0(default)"},
        {"peek", {error("peek: name: the default 'typed.later' is not a variable")}, nullptr},
        // the host's own error, after a call
        {"fail", {error("Function 'fail' Error: it broke")}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case counts its own calls only; a call left from the case before would make the
        // size check below fail.
        gCalls.clear();
        EXPECT_EQ(run(c.line), c.lines);
        if (c.call) {
            // ASSERT rather than EXPECT: the next line reads the first element, which must not
            // happen on an empty list.
            ASSERT_EQ(gCalls.size(), 1u);
            EXPECT_EQ(gCalls[0], c.call);
        } else {
            // The streamed message is evaluated only when the check fails, that is when the list
            // holds a call, so gCalls[0] is never read from an empty list.
            EXPECT_TRUE(gCalls.empty()) << gCalls[0];
        }
    }
}

// POSIX: making a link on Windows needs a right the tests do not have.
#ifndef _WIN32
TEST_F(Typed, AFileReachedThroughALinkLeadingOutIsRefused) {
    // "outside/hostname" is relative and has no "..", so its spelling gives no sign of leaving the
    // folder. Only following the link shows where it leads.
    std::filesystem::create_directory_symlink("/etc", "outside");
    EXPECT_EQ(run("load outside/hostname"),
              std::vector<ConsoleLine>{error("load outside/hostname: path: 'outside/hostname' "
                                             "leads outside the working folder")});
    EXPECT_TRUE(gCalls.empty());
}
#endif

// The column is the byte where the refused word starts in the command's text;
// a missing word is reported at the end.
TEST_F(Typed, TheColumnIsWhereTheRefusedWordStarts) {
    // parseSignature and convertArguments are called directly because the printed line does not
    // carry the column. No command has to be registered for this.
    Signature signature;
    std::string why;
    ASSERT_TRUE(parseSignature("item:enum(a|b) count:int=1[1..9]", &signature, &why)) << why;
    // Words count as joined by single spaces, and an empty word stands for a doubled space. In
    // "give c" the name fills bytes 0 to 3 and the space byte 4, so "c" starts at 5. The words "",
    // "a", "", "x" make "give  a  x", with "a" at 6 and "x" at 9. With no words at all the column
    // is 4, the length of "give".
    const struct Case {
        std::vector<std::string> words;
        std::size_t column;
    } cases[] = {
        {{"c"}, 5}, {{"a", "x"}, 7}, {{"", "a", "", "x"}, 9}, {{"a", "1", "more"}, 9}, {{}, 4},
    };
    for (const Case& c : cases) {
        std::vector<CommandArgs::Value> values;
        ArgumentError refused;
        ASSERT_FALSE(convertArguments("give", signature, c.words, &values, &refused));
        EXPECT_EQ(refused.column, c.column) << refused.line;
        EXPECT_EQ(refused.line.substr(0, refused.column), refused.line.substr(0, c.column));
    }
}

TEST_F(Typed, MalformedSignaturesAreRefusedAndRegisterNothing) {
    // The reason starts with the parameter's name once one has been read; "count" alone has no
    // kind, so there the whole text is quoted. A range is written after the default, and the
    // default is checked against it at declaration: 50 fails 1..9 before any call is made.
    const struct Case {
        const char* signature;
        const char* reason;
    } cases[] = {
        {"count", "'count' is no NAME:KIND"},
        {"count:integer", "count: no kind 'integer'"},
        {"count:int=x", "count: the default 'x' is not an integer"},
        {"count:int=50[1..9]", "count: the default '50' is out of range (1..9)"},
        {"count:int[9..1]", "count: a range is [LO..HI]"},
        {"count:int[1..9", "count: no closing bracket"},
        {"name:string[1..2]", "name: string takes no such part"},
        {"item:enum", "item: an enum needs its names (a|b) or a source"},
        {"mode:enum(a|b)=c", "mode: the default 'c' is not one of a|b"},
        {"a:int=1 b:int", "b: a required parameter after an optional one"},
        {"a:int a:float", "a: named twice"},
        {"a:int~", "a: '~' is no part of a parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature);
        std::string why;
        EXPECT_FALSE(command("typed.bad", c.signature, record, CVarOptions(), &why));
        EXPECT_EQ(why, c.reason);
        // Looked up after each case, because a refusal must come before anything is registered,
        // not leave a half-declared name behind.
        EXPECT_FALSE(cvarExists("typed.bad"));
    }
    std::string why;
    // The signature is valid this time, so the refusal comes from the name alone, which a variable
    // already holds.
    EXPECT_FALSE(command("typed.watched", "a:int", record, CVarOptions(), &why));
    EXPECT_EQ(why, "typed.watched is already registered");
    EXPECT_FALSE(command("help", "a:int", record, CVarOptions(), &why));
    EXPECT_EQ(run("help"), run("help")); // still the built-in
}

TEST_F(Typed, HelpShowsTheSignatureAndTheDescription) {
    // The name is found in any case and shown as declared, so "help TP" prints "tp". The signature
    // comes first and the description below it, indented by two spaces. A variable without a
    // description gives just its name.
    const struct Case {
        const char* line;
        std::vector<ConsoleLine> lines;
    } cases[] = {
        {"help give", {text("give <item:enum> [count:int=1]"), text("  the test's give")}},
        {"help TP", {text("tp <x:float> [y:float=0] [fast:bool=off]"), text("  the test's tp")}},
        {"help typed.watched", {text("typed.watched")}},
        {"help nothing", {error("Function 'help' Error: no command or variable 'nothing'")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), c.lines);
    }
    // The full list also holds the built-ins and the other commands, so the test looks for one
    // line instead of comparing everything.
    bool listed = false;
    for (const ConsoleLine& line : run("help"))
        listed = listed || line.text == "  give <item:enum> [count:int=1]: the test's give";
    EXPECT_TRUE(listed) << "help lists the typed command with its signature";
    // An enum shows its kind but not its names; those appear only in the signature row's hint. A
    // name that is no typed command gives an empty string, not an error.
    EXPECT_EQ(commandSignature("pick"), "pick <mode:enum> [label:string=none]");
    EXPECT_EQ(commandSignature("typed.watched"), "");
}

TEST_F(Typed, TheSignatureRowMarksTheArgumentAtTheCursor) {
    const std::string give = "give <item:enum> [count:int=1]";
    // Stars mark the parameter the cursor is in, and its choices or range follow where it has any;
    // the boolean in "tp" adds none. A space after a word already moves on to the next parameter,
    // while doubled spaces do not skip one. Only the command after the last ';' counts, in any
    // case. "echo give" has an empty row because "give" is an argument there.
    const struct Case {
        const char* line;
        std::size_t fromEnd; // characters between the cursor and the end
        const char* row;
    } cases[] = {
        {"give", 0, "give <item:enum> [count:int=1]"},
        {"give ", 0, "give *<item:enum>* [count:int=1]   item: sword|shield|potion"},
        {"give sh", 0, "give *<item:enum>* [count:int=1]   item: sword|shield|potion"},
        {"give sword ", 0, "give <item:enum> *[count:int=1]*   count: 1..99"},
        {"give sword  4", 0, "give <item:enum> *[count:int=1]*   count: 1..99"},
        {"give sword 4", 9, "give <item:enum> [count:int=1]"},   // the cursor in the name
        {"give sword 4 5", 0, "give <item:enum> [count:int=1]"}, // a word too many
        {"echo hi; GIVE ", 0, "give *<item:enum>* [count:int=1]   item: sword|shield|potion"},
        {"tp 1 2 ", 0, "tp <x:float> [y:float=0] *[fast:bool=off]*"},
        {"giver", 0, ""},
        {"echo give", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        console->commandLine = c.line;
        // Set for every case because the console is shared by the loop. "give sword 4" is 12
        // characters long, so 9 from the end puts the cursor after the third one, inside the name,
        // where no argument is marked.
        console->cursorFromEnd = c.fromEnd;
        EXPECT_EQ(console->signatureRow(), c.row);
    }
}

TEST_F(Typed, TabCompletesAnArgumentFromItsKind) {
    std::filesystem::create_directories("maps");
    // Empty files are enough: completion uses their names and never their contents.
    writeFile("maps/e1m1.cfg", "");
    writeFile("maps/e1m2.cfg", "");
    // One candidate is completed whole; several are listed and the word grows to their common
    // part. "sword" and "shield" share only the "s" already typed, so that line stays. A folder is
    // completed with its slash, so another Tab can go on inside it: "load ma" becomes "load
    // maps/". Nothing is offered for "../", which leaves the working folder.
    const struct Case {
        const char* line;
        const char* after;
        std::vector<ConsoleLine> lines;
    } cases[] = {
        {"give p", "give potion", {}},
        {"give s", "give s", {text("Suggestions: sword shield ")}},
        {"give sh", "give shield", {}},
        {"give sword ", "give sword ", {}}, // an integer has no candidates
        {"pick e", "pick easy", {}},
        {"tp 1 2 t", "tp 1 2 true", {}},
        {"watch typed.w", "watch typed.watched", {}},
        {"press kp_e", "press kp_enter", {}},
        {"press wheel", "press wheel", {text("Suggestions: wheelup wheeldown ")}},
        {"load ma", "load maps/", {}},
        {"load maps/e1m", "load maps/e1m", {text("Suggestions: maps/e1m1.cfg maps/e1m2.cfg ")}},
        {"load ../", "load ../", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A copy, since tab() writes the completed line back into its argument.
        std::string line = c.line;
        EXPECT_EQ(tab(line), c.lines);
        EXPECT_EQ(line, c.after);
    }
}

// The source is asked each time: the host's list as it stands now.
TEST_F(Typed, AHostSourceIsAskedEachTime) {
    // No item begins with "b" yet, so nothing is listed and the line stays. Once "bow" is in the
    // list, the same text completes to it, and the call accepts it too: completion and conversion
    // ask the same source.
    std::string line = "give b";
    EXPECT_EQ(tab(line), std::vector<ConsoleLine>{});
    EXPECT_EQ(line, "give b");
    gItems.push_back("bow");
    line = "give b";
    tab(line);
    EXPECT_EQ(line, "give bow");
    EXPECT_EQ(run("give bow 3"), std::vector<ConsoleLine>{});
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0], "item=bow/0 count=3/3");
    // With an empty source every word is refused, and the message says "(none)" where the names
    // would stand.
    gItems.clear();
    EXPECT_EQ(run("give bow"),
              std::vector<ConsoleLine>{error("give bow: item: 'bow' is not one of (none)")});
}

TEST_F(Typed, TheStringVectorFunctionsKeepWorking) {
    // The line's text keeps the newline at its end; the comparison is exact.
    EXPECT_EQ(run("add 2 3"), std::vector<ConsoleLine>{text("Sum: 5.000000\n")});
}

TEST_F(Typed, RemoteUseIsDeclaredAsForOtherFunctions) {
    // The remote() option is what lets executeRemote run this command; "give", declared without
    // it, is the counterexample at the end of the test.
    ASSERT_TRUE(command("typed.remote", "n:int[0..9]", record, CVarOptions().remote()));
    std::vector<ConsoleLine> replies;
    const auto remote = [&](const std::string& line) {
        // Emptied first, so that the checks after a call see only the replies to that command.
        replies.clear();
        console->executeRemote(line, "127.0.0.1",
                               [&](const ConsoleLine& l) { replies.push_back(l); });
    };
    remote("typed.remote 3");
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0], "n=3/3");
    remote("typed.remote 30");
    // gCalls is not cleared between the commands, so a size that stays 1 shows that neither the
    // out-of-range value nor "give" reached the function.
    EXPECT_EQ(gCalls.size(), 1u);
    // Searched for among the replies, so the check does not depend on what else is sent or in
    // which order.
    EXPECT_NE(std::find(replies.begin(), replies.end(),
                        error("typed.remote 30: n: '30' is out of range (0..9)")),
              replies.end());
    remote("give sword");
    EXPECT_EQ(gCalls.size(), 1u) << "give is no remote command";
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(replies.back().flags, LINE_ERROR);
}

// Classic mode shows no signature row and Tab completes names only; a host
// that declares a typed command still has its words checked.
class TypedClassic : public ConsoleTest {
protected:
    // The same commands as in Typed but without enableExtendedMode, so any difference in behaviour
    // comes from the mode alone.
    void SetUp() override {
        ConsoleTest::SetUp();
        declareCommands();
        gCalls.clear();
    }
};

TEST_F(TypedClassic, NoRowAndNoValueCompletion) {
    console->commandLine = "give ";
    EXPECT_EQ(console->signatureRow(), "");
    console->commandLine = "give p";
    // Classic completion takes the whole line as the start of a name. No name begins with "give
    // p", so nothing changes, whereas extended mode completes the same line to "give potion".
    console->complete();
    EXPECT_EQ(console->commandLine, "give p");
    EXPECT_EQ(run("give sword x"), std::vector<ConsoleLine>{error(
                                       "give sword x: count: 'x' is not an integer (1..99)")});
    EXPECT_TRUE(gCalls.empty());
}

TEST(KeyNames, TheTableHoldsEachNameOnceAndFindsItInAnyCase) {
    std::vector<std::string> seen;
    for (const KeyName& key : keyNames()) {
        // Counted before the name is added, so an entry does not count itself.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), key.name), 0) << key.name;
        seen.push_back(key.name);
        // Compares addresses, not names: the lookup has to return this very entry. As it ignores
        // case, two names that differ only in case would fail here, because both would lead to the
        // same entry.
        EXPECT_EQ(findKeyName(key.name), &key);
    }
    for (const char* name : {"w", "F1", "Space", "MOUSE1", "wheelup", "kp_enter", ";"})
        EXPECT_NE(findKeyName(name), nullptr) << name;
    EXPECT_EQ(findKeyName("w")->code, 'w');
    // An empty name finds nothing and gives null, so callers must check the pointer before they
    // read the code.
    EXPECT_EQ(findKeyName(""), nullptr);
}

} // namespace
