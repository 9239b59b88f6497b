// Extended mode's key bindings: binds fire while the console is closed and
// never while it is open, '+'/'-' pairs whatever happens between press and
// release, focus loss, the bind commands, aliases and their bounds, where a
// command came from, and "binds.cfg" (its round trip through
// another process and killed saves are in BindsProcessTest.cpp). Every test
// has a fresh console in a fresh working directory.
#include "ConsoleFixture.h"

#include <vorlik/CVar.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// What the host's functions were called with, in order: "+spin f", "-spin f".
std::vector<std::string> gCalls;

// Flattens a call to one string, the name and then each argument after a space, so {"x", "y"} and
// {"x y"} record alike. The order of gCalls is the order in which the console made the calls.
const char* recordCall(const char* name, std::vector<std::string>* args) {
    std::string call = name;
    for (const std::string& a : *args)
        call += " " + a;
    gCalls.push_back(call);
    return "";
}
// The key's name in "+spin f" is not added here: it arrives in args from the console, for a bind
// whose text is just "+spin".
const char* plusSpin(std::vector<std::string>* args) {
    return recordCall("+spin", args);
}
const char* minusSpin(std::vector<std::string>* args) {
    return recordCall("-spin", args);
}
const char* hit(std::vector<std::string>* args) {
    return recordCall("hit", args);
}

// A file that cannot be opened reads as an empty string, so a missing "binds.cfg" shows up as a
// failed comparison.
std::string readWhole(const char* path) {
    std::ifstream in(path); // text mode: the console writes its files so (CR LF on Windows)
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before a test goes on to create or delete a console.
void writeWhole(const char* path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Keeps the words of each line and drops whatever else a ConsoleLine carries, so expectations can
// be plain string lists.
std::vector<std::string> texts(const std::vector<ConsoleLine>& lines) {
    std::vector<std::string> out;
    for (const ConsoleLine& l : lines)
        out.push_back(l.text);
    return out;
}

} // namespace

// Starts each test in extended mode with the console closed and three recording functions
// registered. Tests type commands through run(), send key events through the helpers below, and
// then compare gCalls or the printed lines.
class Binding : public ConsoleTest {
protected:
    // The base SetUp comes first because the lines after it already use console. gCalls is a
    // global that outlives a test, so it is emptied here or one test's calls would count in the
    // next.
    void SetUp() override {
        ConsoleTest::SetUp();
        console->enableExtendedMode();
        CVar("+spin", plusSpin);
        CVar("-spin", minusSpin);
        CVar("hit", hit);
        gCalls.clear();
        console->open = false; // a game's console starts closed
    }
    // Returns keyEvent's answer: true when the console took the key, false when it is left to the
    // host. No modifier bits means a first press, neither a repeat nor a release.
    bool press(const char* position, ConsoleKey key = ConsoleKey::Other) {
        return console->keyEvent(key, 0, position);
    }
    bool release(const char* position, ConsoleKey key = ConsoleKey::Other) {
        return console->keyEvent(key, KEYMOD_RELEASE, position);
    }
    // Sends the release too, so the toggle key is not left held between calls. The same call opens
    // a closed console and closes an open one.
    void toggle() {
        console->keyEvent(ConsoleKey::Toggle, 0, "grave");
        console->keyEvent(ConsoleKey::Toggle, KEYMOD_RELEASE, "grave");
    }
};

TEST_F(Binding, ABindFiresClosedAndNeverOpen) {
    // Positions as a backend names them, and keys told from their character.
    struct Case {
        const char* bound; // as bind names it
        // With nullptr the key has to be found from its character or ConsoleKey alone: '_' must
        // reach the bind made on "-", and '!' the one made on "1".
        const char* position;
        ConsoleKey key;
    } cases[] = {
        {"w", "w", ConsoleKey('w')},
        {"W", nullptr, ConsoleKey('w')},
        {"f1", "f1", ConsoleKey::Other},
        {"F1", "F1", ConsoleKey::Other},
        {"space", nullptr, ConsoleKey(' ')},
        {"kp_enter", "kp_enter", ConsoleKey::Enter},
        {"enter", nullptr, ConsoleKey::Enter},
        {"1", nullptr, ConsoleKey('!')}, // Shift's character, on the same key
        {"minus", "minus", ConsoleKey('-')},
        {"-", nullptr, ConsoleKey('_')},
        {"slash", nullptr, ConsoleKey('/')},
        {"pageup", nullptr, ConsoleKey::PageUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        // Clears the previous row's bind, so a hit recorded below can come from this row's key and
        // no other.
        run(std::string("unbindall"));
        run(std::string("bind ") + c.bound + " \"hit x\"");
        gCalls.clear();
        EXPECT_TRUE(console->keyEvent(c.key, 0, c.position)) << "a bound key is the console's";
        console->keyEvent(c.key, KEYMOD_RELEASE, c.position);
        EXPECT_EQ(gCalls, std::vector<std::string>{"hit x"});
        toggle();
        ASSERT_TRUE(console->open);
        gCalls.clear();
        console->keyEvent(c.key, 0, c.position);
        console->keyEvent(c.key, KEYMOD_RELEASE, c.position);
        EXPECT_TRUE(gCalls.empty()) << "no bind fires while the console is open";
        // Closes the console again, since the next row expects its bind to fire from a closed one.
        toggle();
    }
}

TEST_F(Binding, UnboundKeysStayTheHostsAndRepeatsFireOnce) {
    run("bind f \"hit\"");
    EXPECT_FALSE(press("g", ConsoleKey('g')));
    EXPECT_TRUE(press("f", ConsoleKey('f')));
    // A repeat is still taken from the host but does not run the command again, which is why one
    // "hit" is expected after a press and a repeat.
    EXPECT_TRUE(console->keyEvent(ConsoleKey('f'), KEYMOD_REPEAT, "f"));
    EXPECT_TRUE(console->textEvent('f')) << "the bound key's text is not typed at the host either";
    release("f", ConsoleKey('f'));
    EXPECT_EQ(gCalls, std::vector<std::string>{"hit"});
}

// Press P, release R, open O and close C in every order where the press
// comes before its release and the opening before the closing.
TEST_F(Binding, PairsInEveryOrderOfPressOpenCloseAndRelease) {
    run("bind f \"+spin\"");
    std::string order = "CPOR";
    // next_permutation reaches every order only when it starts from the smallest, here "COPR".
    std::sort(order.begin(), order.end());
    int orders = 0;
    do {
        // Skips orders that cannot happen. In a do-while, continue jumps to the condition, so the
        // next permutation is still taken. Of the 24 orders each of the two rules halves the
        // count, which leaves the 6 checked at the end.
        if (order.find('P') > order.find('R') || order.find('O') > order.find('C'))
            continue;
        ++orders;
        SCOPED_TRACE(order);
        gCalls.clear();
        bool pressedClosed = false;
        for (char step : order) {
            switch (step) {
            case 'P':
                // Noted before the press because it decides the expectation. In "PORC" the key
                // goes down closed and up while open, and "-spin f" must still run; in "OPCR" it
                // goes down open, so the release after closing must run nothing.
                pressedClosed = !console->open;
                press("f");
                break;
            case 'R':
                release("f");
                break;
            // 'O' and 'C' share one step: toggle() flips the state, and the filter above lets
            // through only orders where 'O' comes first.
            default:
                toggle();
                break;
            }
        }
        // Each order must end closed, as the next one starts from the state this one leaves.
        ASSERT_FALSE(console->open);
        if (pressedClosed)
            EXPECT_EQ(gCalls, (std::vector<std::string>{"+spin f", "-spin f"}));
        else
            EXPECT_TRUE(gCalls.empty()) << "a press while open starts nothing, and ends nothing";
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 6);
}

// Pressing f records "+spin f" and "hit", but its release records just "-spin f": the '+' command
// has a counterpart to run and the plain one has none. That release comes from what the press
// started, not from the bind as it stands by then.
TEST_F(Binding, ReleaseRunsWhatItsPressStartedOnceAndFocusLossReleasesAll) {
    run("bind f \"+spin; hit\"");
    run("bind g \"+spin\"");
    press("f");
    press("g");                  // two keys hold one action: the host tells them by the key's name
    run("bind f \"hit other\""); // rebound while held: its release is still the pair's
    release("f");
    release("f"); // released once
    EXPECT_EQ(gCalls, (std::vector<std::string>{"+spin f", "hit", "+spin g", "-spin f"}));
    gCalls.clear();
    // f is already up, so g is the one key still held. Losing focus must run its "-spin g" at
    // once, and the real release that follows must not run it a second time.
    console->focusLost();
    release("g");
    EXPECT_EQ(gCalls, std::vector<std::string>{"-spin g"});
}

// Button numbers count from zero, so button 1 is "mouse2". A wheel step has no release event, so
// one call both fires the bind and finishes it.
TEST_F(Binding, MouseButtonsAndTheWheel) {
    run("bind mouse2 \"+spin\"");
    run("bind wheelup \"hit up\"");
    EXPECT_TRUE(console->pointerButton(1, true, 5, 5, 0));
    console->pointerButton(1, false, 5, 5, 0);
    EXPECT_TRUE(console->wheelEvent(1.0));
    EXPECT_FALSE(console->wheelEvent(-1.0)) << "wheeldown is not bound";
    EXPECT_EQ(gCalls, (std::vector<std::string>{"+spin mouse2", "-spin mouse2", "hit up"}));
}

TEST_F(Binding, BindCommandsAndTheirLines) {
    struct Case {
        const char* line;
        std::vector<std::string> lines;
    } cases[] = {
        {"bind f1 \"echo a; echo b\"", {}},
        {"bind f1", {"bind f1 \"echo a; echo b\""}},
        {"bind F2 say \"x y\"", {}},
        {"bind f2", {"bind f2 \"say x y\""}},
        {"bind f3", {"f3 is not bound"}},
        {"bind nokey hit",
         {"Function 'bind' Error: no key named 'nokey' (Tab after bind lists them)"}},
        {"bind ` hit", {"Function 'bind' Error: '`' is the console key: it opens the console"}},
        {"bindlist echo", {"bind f1 \"echo a; echo b\"", "1 binds"}},
        {"unbind f1", {}},
        {"bindlist", {"bind f2 \"say x y\"", "1 binds"}},
        {"unbindall", {}},
        {"bindlist", {"0 binds"}},
    };
    // The rows share one console and build on each other, so their order matters. "bind F2 say \"x
    // y\"" is stored under the lower-case key name with its words joined by spaces, which the next
    // row reads back as "say x y"; "bindlist echo" then lists f1 and leaves f2 out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(texts(run(c.line)), c.lines);
    }
    run("bind f1 \"echo a; echo b\"");
    std::vector<ConsoleLine> fired = linesAddedBy([&] { press("f1"); });
    EXPECT_EQ(texts(fired), (std::vector<std::string>{"a", "b"})) << "';' in quotes is the bind's";
}

TEST_F(Binding, TabCompletesKeyNamesThenCommands) {
    console->commandLine = "bind kp_en";
    console->complete();
    // rfind with position 0 is a starts-with test, so the completion may add text, such as a
    // space, after the expected name.
    EXPECT_EQ(console->commandLine.rfind("bind kp_enter", 0), 0u) << console->commandLine;
    console->commandLine = "bind f1 unbin";
    console->complete();
    EXPECT_EQ(console->commandLine.rfind("bind f1 unbind", 0), 0u) << console->commandLine;
}

TEST_F(Binding, AliasesExpandTheirArgumentsOnce) {
    struct Case {
        const char* alias;
        const char* call;
        std::vector<std::string> lines;
    } cases[] = {
        {"alias say2 \"echo $2 $1\"", "say2 a b", {"b a"}},
        {"alias all \"echo [$*]\"", "all x \"y z\" w", {"[x y z w]"}},
        {"alias q \"echo $1\"", "q \"a; echo injected\"", {"a; echo injected"}},
        {"alias d \"echo $1\"", "d \"$2\" never", {"$2"}},
        {"alias none \"echo <$3>\"", "none a", {"<>"}},
        {"alias money \"echo $$5 $x\"", "money", {"$5 $x"}}, // "$$" is one '$', never expanded
        {"alias twice \"echo one; echo $1\"", "twice two", {"one", "two"}},
    };
    // Arguments are put in once, after the alias's own text has been split at ';'. So "a; echo
    // injected" passed as $1 stays one echo, and a passed "$2" is printed as it is. An argument
    // that was not given, like $3 with one word, becomes empty text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_TRUE(run(c.alias).empty());
        EXPECT_EQ(texts(run(c.call)), c.lines);
    }
    EXPECT_EQ(texts(run("alias echo \"x\"")),
              std::vector<std::string>{
                  "Function 'alias' Error: 'echo' is a variable or function already"});
    // Removing an alias prints nothing, and its name is then as unknown as one that was never
    // defined.
    EXPECT_EQ(texts(run("unalias q")), std::vector<std::string>{});
    EXPECT_EQ(texts(run("q 1")),
              std::vector<std::string>{"Syntax Error: invalid function name ('help' for help)"});
}

TEST_F(Binding, RecursionAndFanOutStopWithTheirChain) {
    // The body names b before b exists, so an alias's text is looked up when it runs, not when it
    // is defined. The l1 to l6 chain below relies on this too.
    run("alias a \"b\"");
    run("alias b \"a\"");
    EXPECT_EQ(
        texts(run("a")),
        std::vector<std::string>{"aliases nested deeper than 32: a \xE2\x86\x92 b \xE2\x86\x92 a"});
    // Each level runs the next four times: 4^7 commands would run.
    const char* levels[] = {"l1", "l2", "l3", "l4", "l5", "l6", "l7"};
    // Stops at l6, because each level names levels[i + 1]. l7 is the end of the chain and gets its
    // own body after the loop.
    for (int i = 0; i < 6; ++i) {
        const std::string next = levels[i + 1];
        run(std::string("alias ") + levels[i] + " \"" + next + ";" + next + ";" + next + ";" +
            next + "\"");
    }
    run("alias l7 \"hit\"");
    gCalls.clear();
    std::vector<std::string> lines = texts(run("l1"));
    // One line in all: the stop ends the whole chain, instead of each remaining branch reporting
    // it again.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("aliases ran more than 4096 commands from one line: stopped (l1", 0),
              0u)
        << lines[0];
    // Six levels of four would reach hit 4^6 = 4096 times if nothing stopped them, so a smaller
    // count shows the chain was cut part-way.
    EXPECT_LT(gCalls.size(), 4096u);
    gCalls.clear();
    run("l7");
    EXPECT_EQ(gCalls.size(), 1u) << "the next line starts with fresh bounds";
}

TEST_F(Binding, OriginsAreRefusedWhereTheHostSays) {
    // The unary '+' turns the lambda into a plain function pointer. commandOrigins() is read
    // inside the running command, where it describes that command's own chain: typed directly it
    // is ORIGIN_TYPED, and through f's bind and then the alias o it has both of those bits.
    CVar(
        "origins", +[](std::vector<std::string>*) -> const char* {
            gCalls.push_back(std::to_string(Console::commandOrigins()));
            return "";
        });
    run("alias o \"origins\"");
    run("bind f \"o\"");
    run("origins");
    press("f");
    EXPECT_EQ(gCalls, (std::vector<std::string>{std::to_string(ORIGIN_TYPED),
                                                std::to_string(ORIGIN_BIND | ORIGIN_ALIAS)}));
    console->refuseOrigins("hit", ORIGIN_BIND);
    run("bind g \"hit\"");
    std::vector<ConsoleLine> lines = linesAddedBy([&] { press("g"); });
    EXPECT_EQ(texts(lines),
              std::vector<std::string>{"Error: hit is not allowed from a key's bind"});
    // The file exists and its line is valid, so the error expected below comes from the refusal
    // and not from a missing or damaged file.
    writeWhole("binds.cfg", "bind h \"hit\"\n");
    run("bind j \"exec binds.cfg\"");
    lines = linesAddedBy([&] { press("j"); });
    EXPECT_EQ(texts(lines), std::vector<std::string>{
                                "Function 'exec' Error: binds.cfg is not run from a key's bind"});
    console->refuseOrigins("hit", 0); // the refusals are the process's, as the names are
}

TEST_F(Binding, RemoteClientsBindOnlyWhenTheHostAllows) {
    std::vector<std::string> replies;
    auto reply = [&](const ConsoleLine& l) { replies.push_back(l.text); };
    console->executeRemote("bind f hit", "127.0.0.1:5", reply);
    EXPECT_EQ(replies, std::vector<std::string>{"Error: bind is not allowed from a remote client"});
    // The key stays the host's, which shows that the refused command bound nothing besides
    // printing its error.
    EXPECT_FALSE(press("f"));
    console->allowRemoteBinds(true);
    // Drops the first refusal, so the empty check after the second call speaks for that call
    // alone.
    replies.clear();
    console->executeRemote("bind f hit", "127.0.0.1:5", reply);
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(press("f"));
    console->allowRemoteBinds(false);
}

//-----------------------------------------------------------------------------
// "binds.cfg"
//-----------------------------------------------------------------------------

TEST_F(Binding, TheFileHoldsOnlyWhatDiffersFromTheDefaults) {
    console->setDefaultBind("f1", "toggle console.overlay");
    console->setDefaultBind("f2", "hit");
    console->setDefaultBind("f3", "hit 3");
    // Each default meets a different case: f1 is bound again to the same text and so is not
    // written, f2 is removed and needs an "unbind" line to stay removed, and f3 is untouched and
    // not written.
    run("bind f1 \"toggle console.overlay\""); // the default again
    run("unbind f2");
    run("bind w \"+spin\"");
    // Deleting the console is what saves the binds, so the file can be read only after this.
    delete console;
    console = nullptr;
    EXPECT_EQ(readWhole("binds.cfg"), "unbind f2\nbind w \"+spin\"\n");

    console = newConsole();
    console->enableExtendedMode();
    // The "unbind f2" loaded from the file has to outlast this later default, so f2 is missing
    // from the list. f1 and f3 are missing because this console was given no defaults for them.
    console->setDefaultBind("f2", "hit"); // defaults come after the file: the user's still win
    EXPECT_EQ(texts(run("bindlist")), (std::vector<std::string>{"bind w \"+spin\"", "1 binds"}));
}

TEST_F(Binding, ExecRunsTheSavedFileBack) {
    run("bind w \"+spin\"");
    // After C++ unescaping the console reads "echo \"quoted; not split\"", so the stored command
    // has real quotes around the ';'. Listing and saving must escape them again for exec to read
    // the same command back.
    run("bind f5 \"echo \\\"quoted; not split\\\"\"");
    delete console;
    console = newConsole();
    console->enableExtendedMode();
    // Enabling extended mode has already loaded the file, so the binds are cleared first;
    // otherwise the final list would prove nothing about exec.
    run("unbindall");
    EXPECT_EQ(texts(run("bindlist")), std::vector<std::string>{"0 binds"});
    run("exec binds.cfg");
    EXPECT_EQ(texts(run("bindlist")),
              (std::vector<std::string>{"bind f5 \"echo \\\"quoted; not split\\\"\"",
                                        "bind w \"+spin\"", "2 binds"}));
}

TEST_F(Binding, ADamagedFileLosesOnlyItsDamagedLines) {
    // The old console goes before the file is written, because its own save could otherwise change
    // the damaged text.
    delete console;
    writeWhole("binds.cfg", "bind a \"hit a\"\n"
                            "bind b \"never closed\n"
                            "bind nokey \"hit\"\n"
                            "quit\n"
                            "\n"
                            "bind c \"hit c\" tail\n"
                            "unbind d\n"
                            "bind e \"hit \\\"e\\\"\"\n");
    console = newConsole();
    std::vector<std::string> lines = texts(linesAddedBy([&] { console->enableExtendedMode(); }));
    for (const char* expected :
         {"binds.cfg line 2 skipped: the quote never closes",
          "binds.cfg line 3 skipped: no such key", "binds.cfg line 4 skipped: not a bind or unbind",
          "binds.cfg line 6 skipped: text after the commands"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    // A damaged line is dropped whole: c is not bound to "hit c" with the tail cut off, and b does
    // not run on into the next line.
    EXPECT_EQ(
        texts(run("bindlist")),
        (std::vector<std::string>{"bind a \"hit a\"", "bind e \"hit \\\"e\\\"\"", "2 binds"}));
}

TEST_F(Binding, AConsoleThatChangedNothingLeavesTheFileAsItIs) {
    delete console;
    // The second line is neither a bind nor an unbind, so a save that rebuilt the file from the
    // binds alone would lose it. Finding it intact shows the file was left alone.
    const std::string file = "bind a \"hit a\"\nthis line is the user's\n";
    writeWhole("binds.cfg", file);
    console = newConsole();
    console->enableExtendedMode();
    delete console;
    console = nullptr;
    EXPECT_EQ(readWhole("binds.cfg"), file);
}

TEST_F(Binding, AnotherProgramsSaveIsMergedUnderThisOnes) {
    run("bind a \"mine\"");
    // Written after this console has loaded its binds, so the save on delete has to read the file
    // again. The key changed here, a, keeps "mine", while b, which this console never touched, is
    // carried over.
    writeWhole("binds.cfg", "bind a \"theirs\"\nbind b \"theirs too\"\n");
    delete console;
    console = nullptr;
    EXPECT_EQ(readWhole("binds.cfg"), "bind a \"mine\"\nbind b \"theirs too\"\n");
}

TEST_F(Binding, ClassicModeHasNoBinds) {
    delete console;
    console = newConsole(); // classic mode: "bind" is this executable's name, not its table
    console->open = false;
    run("bind f hit");
    // The typed line bound nothing, so the key goes to the host.
    EXPECT_FALSE(console->keyEvent(ConsoleKey('f'), 0, "f"));
    delete console;
    console = nullptr;
    // good() is false when the file cannot be opened: a classic console leaves no "binds.cfg"
    // behind, even when it is deleted.
    EXPECT_FALSE(std::ifstream("binds.cfg").good());
}
