// Extended mode, lines as typed: capitals kept, names matched in any case
// (an exact-case match first), the drawn echo of each executed line and the
// history it leaves, and a host's start-up text, which leaves none. Names with
// capitals live in this executable's registry alone.
#include "ConsoleFixture.h"

#include <vorlik/CVarTrie.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

const char* const kInvalidCommand = "Syntax Error: invalid command/function ('help' for help)";

const char* helloFunction(std::vector<std::string>* args) {
    std::string line = "Hello";
    for (const std::string& a : *args)
        line += " " + a;
    gConsole->addLine(line.c_str(), LINE_TEXT);
    return "";
}

ConsoleLine text(const std::string& t) {
    return {t, LINE_TEXT};
}
ConsoleLine error(const std::string& t) {
    return {t, LINE_ERROR};
}

} // namespace

class TypedLines : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        console->enableExtendedMode();
        writeFile("CaseFile.cfg", "echo From The File\n");
        writeFile("camera.cfg", "echo camera\n");
        writeFile("Names.cfg", "RESET snd.volume; VIEW.FOV\n");
        ASSERT_TRUE(cvarSetFromText(&name, "Player One"));
        ASSERT_TRUE(cvarSetFromText(&volume, "0.5"));
        ASSERT_TRUE(cvarSetFromText(&draw, "0"));
    }

    // Types the line and Enter; returns what followed its two echoes, which
    // are checked here: the hidden one the history reads, the drawn "] LINE".
    std::vector<ConsoleLine> typeLine(const std::string& line) {
        std::vector<ConsoleLine> added = linesAddedBy([&] { type(line + "\r"); });
        EXPECT_GE(added.size(), 2u);
        if (added.size() < 2)
            return added;
        EXPECT_EQ(added[0], (ConsoleLine{line, LINE_COMMAND | LINE_HIDDEN}));
        EXPECT_EQ(added[1], (ConsoleLine{"] " + line, LINE_ECHO}));
        return {added.begin() + 2, added.end()};
    }

    // Tab on the line; returns the lines added and leaves the new line in `line`.
    std::vector<ConsoleLine> tab(std::string& line) {
        console->commandLine = line;
        std::vector<ConsoleLine> added = linesAddedBy([this] { console->complete(); });
        line = console->commandLine;
        return added;
    }

    // Registered in this order: "view.fov" before "view.FOV", so a third case
    // of the two reaches "view.fov", the first in the registry's walk.
    CVar fov{"view.fov", 90};
    CVar fovUpper{"view.FOV", 60};
    CVar name{"Player.Name", "Player One"};
    CVar volume{"Snd.Volume", 0.5f};
    CVar draw{"Debug.Draw", 0};
    CVar hello{"Cmd.Hello", helloFunction};
};

TEST_F(TypedLines, NamesMatchInAnyCaseAndWhatIsTypedKeepsItsCase) {
    struct Case {
        const char* line;
        std::vector<ConsoleLine> lines;
    };
    const Case cases[] = {
        // Lookup: the exact case first, then the first name in any case.
        {"view.fov", {text("view.fov: 90")}},
        {"view.FOV", {text("view.FOV: 60")}},
        {"VIEW.Fov", {text("view.fov: 90")}},
        {"view.FOV = 75", {text("view.FOV: 75")}},
        {"VIEW.FOV = 70", {text("view.fov: 70")}},
        {"view.foV = 80", {text("view.fov: 80")}},
        // Values keep their case; the value line names the variable as declared.
        {"player.name = The Big One", {text("Player.Name: The Big One")}},
        {"PLAYER.NAME", {text("Player.Name: The Big One")}},
        {"snd.volume = 0.25", {text("Snd.Volume: 0.250000")}},
        // Functions, with their arguments as typed.
        {"cmd.hello", {text("Hello")}},
        {"CMD.HELLO World Wide", {text("Hello World Wide")}},
        {"echo Hello World", {text("Hello World")}},
        {"ECHO Mixed Case", {text("Mixed Case")}},
        // The built-ins that take a name.
        {"reset SND.VOLUME", {text("Snd.Volume: 0.500000")}},
        {"toggle debug.draw", {text("Debug.Draw: 1")}},
        {"TOGGLE DEBUG.DRAW", {text("Debug.Draw: 0")}},
        {"find PLAYER.N", {text("Player.Name: The Big One")}},
        {"find FOV", {text("view.fov: 80"), text("view.FOV: 75")}},
        {"reset No.Such", {error("Function 'reset' Error: no variable named 'No.Such'")}},
        // File names are as typed, for the file system to find.
        {"exec CaseFile.cfg", {text("From The File")}},
#ifdef _WIN32 // the file system finds names in any case
        {"exec casefile.cfg", {text("From The File")}},
#else
        {"exec casefile.cfg", {error("Function 'exec' Error: cannot read 'casefile.cfg'")}},
#endif
        // A script's lines find names as typed lines do.
        {"exec Names.cfg", {text("Snd.Volume: 0.500000"), text("view.fov: 80")}},
        {"No.Such", {error(kInvalidCommand)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(typeLine(c.line), c.lines);
    }
}

TEST_F(TypedLines, TabCompletesInAnyCaseAndFileNamesByTheirOwn) {
    struct Case {
        const char* line;
        const char* after;
        std::vector<ConsoleLine> lines;
    };
    const Case cases[] = {
        {"player.n", "Player.Name", {}},
        {"snd", "Snd.Volume", {}},
        // A prefix in its exact case completes as it always did.
        {"view.F", "view.FOV", {}},
        {"VIEW.", "view.fov", {text("Suggestions: view.fov view.FOV ")}},
        {"cmd.h", "Cmd.Hello", {}},
        // A whole name in another case is left as typed, as a whole name is.
        {"SND.VOLUME", "SND.VOLUME", {}},
        // Arguments: names in any case; file names as they are, other cases
        // only when none begins with the text as typed.
        {"reset PLAYER.N", "reset Player.Name", {}},
        {"toggle debug.", "toggle Debug.Draw", {}},
        {"exec C", "exec CaseFile.cfg", {}},
        {"exec ca", "exec camera.cfg", {}},
        {"exec CA", "exec Ca", {text("Suggestions: CaseFile.cfg camera.cfg ")}},
        // Did you mean: case costs no edit. (A slip that keeps the name's
        // characters in order completes, as ranked matching finds it.)
        {"plyer.name", "Player.Name", {}},
        {"plyer.nmae", "plyer.nmae", {text("Did you mean: Player.Name")}},
        {"SND.VOLUMS", "SND.VOLUMS", {text("Did you mean: Snd.Volume")}},
        {"veiw.fov", "veiw.fov", {text("Did you mean: view.fov, view.FOV")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string line = c.line;
        EXPECT_EQ(tab(line), c.lines);
        EXPECT_EQ(line, c.after);
    }
}

// Up walks the commands once each, the drawn echoes never among them; an
// entry recalled and run is echoed again.
TEST_F(TypedLines, UpWalksEachCommandOnce) {
    typeLine("echo One");
    typeLine("echo Two");
    const std::vector<std::string> walk = {"echo Two", "echo One", "echo One"};
    for (const std::string& expected : walk) {
        console->historyBack();
        EXPECT_EQ(console->commandLine, expected);
    }
    std::vector<ConsoleLine> again = linesAddedBy([this] { type("\r"); });
    EXPECT_EQ(again, (std::vector<ConsoleLine>{{"echo One", LINE_COMMAND | LINE_HIDDEN},
                                               {"] echo One", LINE_ECHO},
                                               text("One")}));
    console->historyBack();
    EXPECT_EQ(console->commandLine, "echo One");
    console->historyBack();
    EXPECT_EQ(console->commandLine, "echo Two");
    console->commandLine.clear();
}

// The host's start-up text shows its output with no echo, leaves the line
// being typed alone, and neither Up nor the history file reaches it.
TEST_F(TypedLines, StartupTextLeavesNoHistory) {
    typeLine("echo before");
    type("half typed");
    std::vector<ConsoleLine> added = linesAddedBy([this] { console->executeQuietly("help"); });
    // Extended mode's help: between its two banners, a line a command and more.
    ASSERT_GE(added.size(), 15u);
    EXPECT_EQ(added[1], text("----------------- HELP -----------------"));
    EXPECT_EQ(added.back(), text("----------------- HELP -----------------"));
    for (const ConsoleLine& l : added)
        EXPECT_FALSE(l.flags & (LINE_COMMAND | LINE_ECHO)) << l.text;
    EXPECT_EQ(console->commandLine, "half typed");
    console->historyBack();
    EXPECT_EQ(console->commandLine, "echo before");
    console->historyBack();
    EXPECT_EQ(console->commandLine, "echo before") << "the start-up text is no entry";
    console->commandLine.clear();
    console->historyIndex = 0;
    console->executeQuietly("echo Quiet; echo Twice");
    EXPECT_EQ(console->scrollback[0], text("Twice"));
    delete console;
    const std::string saved = readFile("console_history.txt");
    EXPECT_NE(saved.find("echo before"), std::string::npos);
    EXPECT_EQ(saved.find("help"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Quiet"), std::string::npos) << saved;
    console = newConsole();
    console->enableExtendedMode();
    console->historyBack();
    EXPECT_EQ(console->commandLine, "echo before") << "the first Up of the next run";
    console->commandLine.clear();
}

// Classic mode lowers capitals and matches names byte for byte.
class TypedLinesClassicMode : public ConsoleTest {};

TEST_F(TypedLinesClassicMode, CapitalsAreLoweredAndNamesExact) {
    CVar upper("Upper.Case", 1);
    type("ABC");
    EXPECT_EQ(console->commandLine, "abc");
    console->commandLine = "Upper.Case";
    EXPECT_EQ(run("Upper.Case"), std::vector<ConsoleLine>{text("Upper.Case: 1")});
    EXPECT_EQ(run("upper.case"), std::vector<ConsoleLine>{error(kInvalidCommand)});
    console->commandLine.clear();
}
