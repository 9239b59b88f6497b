// exec and its links on Windows: symbolic links to a file or a folder that
// lead out of the working folder are refused by the final path of the file
// opened, links that stay inside work. The working folder is "inside", a
// folder of the test's temporary directory; "secret.cfg" lies beside it.
// Where links cannot be made or are not followed (Wine 8 makes them, then
// opens nothing through them), the test says so and is skipped.
#include "TestSupport.h"

#include "platform/Windows.h"

#include <vorlik/Console.h>

#include <direct.h>
#include <filesystem>
#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

// What Enter on `line` added after its echo.
std::vector<std::string> run(const std::string& line) {
    const ConsoleLine* newestBefore =
        gConsole->scrollback.empty() ? nullptr : &gConsole->scrollback.front();
    gConsole->commandLine = line;
    gConsole->processKey(13);
    std::vector<std::string> added;
    for (const ConsoleLine& shown : gConsole->scrollback) {
        if (&shown == newestBefore)
            break;
        added.insert(added.begin(), shown.text);
    }
    if (!added.empty())
        added.erase(added.begin());
    return added;
}

class WindowsLinks : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        writeFile("secret.cfg", "echo secret");
        std::filesystem::create_directory("inside");
        ASSERT_EQ(_chdir("inside"), 0);
        std::filesystem::create_directory("sub");
        writeFile("sub/x.cfg", "echo inside");
    }
    void TearDown() override {
        delete gConsole;
        TempDirTest::TearDown();
    }
    // False when this system lets the test make no symbolic link.
    bool link(const wchar_t* name, const wchar_t* target, bool folder) {
        DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE |
                      (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
        if (CreateSymbolicLinkW(name, target, flags))
            return true;
        linkError = GetLastError();
        return false;
    }
    DWORD linkError = 0;
};

TEST_F(WindowsLinks, ExecRunsOnlyWhatStaysInsideTheWorkingFolder) {
    if (!link(L"file.cfg", L"..\\secret.cfg", false) || !link(L"up", L"..", true) ||
        !link(L"same.cfg", L"sub\\x.cfg", false) || !link(L"subdir", L"sub", true))
        GTEST_SKIP() << "no symbolic links here (error " << linkError << ")";
    if (readFile("same.cfg").empty()) // Wine 8 makes the links but opens none through them
        GTEST_SKIP() << "links are made here but not followed";
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    gConsole->enableExtendedMode();
    const std::string out = "Function 'exec' Error: '";
    const struct {
        const char* line;
        std::vector<std::string> lines;
    } cases[] = {
        {"exec file.cfg", {out + "file.cfg' leads outside the working folder"}},
        {"exec up/secret.cfg", {out + "up/secret.cfg' leads outside the working folder"}},
        {"exec same.cfg", {"inside"}},
        {"exec subdir/x.cfg", {"inside"}},
        {"exec sub/x.cfg", {"inside"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), c.lines);
    }
}

} // namespace
