// exec and the start-up script read plain files only: a pipe or a device would
// block the console or never end. POSIX only (pipes and links made here).
#include "ConsoleFixture.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

class ScriptFiles : public ConsoleTest {};

TEST_F(ScriptFiles, PipesAndDevicesAreNotRead) {
    ASSERT_EQ(mkfifo("fifo.cfg", 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", "zero.cfg"), 0);
    writeFile("plain.cfg", "echo plain");
    ASSERT_EQ(symlink("plain.cfg", "link.cfg"), 0);
    console->enableExtendedMode();
    struct Case {
        const char* line;
        std::vector<ConsoleLine> lines;
    };
    const Case cases[] = {
        {"exec fifo.cfg", {{"Function 'exec' Error: cannot read 'fifo.cfg'", LINE_ERROR}}},
        {"exec zero.cfg", {{"Function 'exec' Error: cannot read 'zero.cfg'", LINE_ERROR}}},
        {"exec link.cfg", {{"plain", LINE_TEXT}}}, // a link to a plain file is read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), c.lines);
    }
}

TEST_F(ScriptFiles, StartupScriptThatIsAPipeIsNotRead) {
    delete gConsole;
    ASSERT_EQ(mkfifo("autoexec.cfg", 0600), 0);
    console = newConsole();
    EXPECT_TRUE(linesAddedBy([this] { console->enableExtendedMode(); }).empty());
}

} // namespace
