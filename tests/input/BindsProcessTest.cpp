// "binds.cfg" across processes: binds saved in one process come back in
// another exactly, and a save killed part-way leaves the old file or the new
// one. Each side runs in a forked child (ChildProcess.h), so the parent's
// registry never holds what the children bound.
#include "ConsoleFixture.h"
#include "../faults/ChildProcess.h"

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// A text as bind takes it quoted: '"' and '\\' escaped.
std::string quotedWordForTest(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string readWhole(const char* path) {
    std::ifstream in(path); // text mode: the console writes its files so (CR LF on Windows)
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeWhole(const char* path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

using BindsFile = ConsoleTest;

// For random command strings X: bound and saved in one process, loaded in
// another, bindlist gives X back exactly.
TEST_F(BindsFile, FuzzedCommandsComeBackThroughTheFileInAFreshProcess) {
    delete console;
    console = nullptr;
    std::mt19937 random(2027);
    const std::vector<std::string> alphabet = {"a", "b", " ", ";", "\"", "\\", "$",
                                               "=", "+", "-", "/", "#",  "\t", "\xC3\xA9"};
    std::vector<std::string> commands;
    for (int i = 0; i < 40; ++i) {
        std::string x;
        const int length = 1 + static_cast<int>(random() % 24);
        for (int j = 0; j < length; ++j)
            x += alphabet[random() % alphabet.size()];
        if (x.find('\t') != std::string::npos)
            continue; // a bind holds no control character
        commands.push_back(x);
    }
    const std::vector<std::string>& keys = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    for (std::size_t start = 0; start < commands.size(); start += keys.size()) {
        ChildResult saved = runInChild([&](int) {
            Console* c = newConsole();
            c->enableExtendedMode();
            for (std::size_t k = 0; k < keys.size() && start + k < commands.size(); ++k) {
                c->commandLine = "bind " + keys[k] + " " + quotedWordForTest(commands[start + k]);
                c->execute();
            }
            delete c;
            return 0;
        });
        ASSERT_EQ(saved.status, 0);
        ChildResult loaded = runInChild([&](int fd) {
            Console* c = newConsole();
            c->enableExtendedMode();
            c->commandLine = "bindlist";
            for (const ConsoleLine& l : linesAddedBy([&] { c->execute(); }))
                writeAll(fd, l.text + "\n");
            return 0;
        });
        ASSERT_EQ(loaded.status, 0);
        for (std::size_t k = 0; k < keys.size() && start + k < commands.size(); ++k) {
            SCOPED_TRACE(commands[start + k]);
            const std::string line =
                "bind " + keys[k] + " " + quotedWordForTest(commands[start + k]);
            EXPECT_NE(loaded.output.find(line + "\n"), std::string::npos) << loaded.output;
        }
    }
}

TEST_F(BindsFile, AKilledSaveLeavesTheOldFileOrTheNewNeverAPart) {
    delete console;
    console = nullptr;
    std::string big(20000, 'x');
    auto fileWith = [&](const char* tag) { return "bind a \"" + std::string(tag) + big + "\"\n"; };
    writeWhole("binds.cfg", fileWith("old"));
    std::mt19937 random(7);
    for (int kill = 0; kill < 40; ++kill) {
        ASSERT_TRUE(killWhileRunning(
            [&] {
                Console* c = newConsole();
                c->enableExtendedMode();
                for (bool newer = true;; newer = !newer) {
                    c->commandLine = "bind a \"" + std::string(newer ? "new" : "old") + big + "\"";
                    c->execute();
                    c->commandLine = "bind b \"hit\"";
                    c->execute();
                    delete c; // saves
                    c = newConsole();
                    c->enableExtendedMode();
                }
            },
            static_cast<long>(random() % 20000)));
        const std::string now = readWhole("binds.cfg");
        const bool whole = now == fileWith("old") || now == fileWith("new") ||
                           now == fileWith("old") + "bind b \"hit\"\n" ||
                           now == fileWith("new") + "bind b \"hit\"\n";
        ASSERT_TRUE(whole) << now.size() << " bytes: " << now.substr(0, 40);
    }
}
