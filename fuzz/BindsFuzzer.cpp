// The tokenizer, alias expansion and the bind file: any bytes as quoted words,
// commands, alias bodies and arguments, and as "binds.cfg", then as lines run
// by an extended console with no renderer that defines aliases, binds keys and
// presses them. No sanitizer report, every expansion ends within its bounds,
// and the rules hold:
// - a quoted word reads back as exactly its text, one word, one command;
// - an argument goes into a body once, as one word, never read for '$' again;
// - the bind file's text reads back to the same binds.
//
// Input: a choice byte, then the text; the text is cut at its NUL bytes into
// the body and the arguments.
#include "FuzzSupport.h"

#include <vorlik/CVar.h>
#include <vorlik/Console.h>

#include "input/Binds.h"
#include "input/KeyNames.h"
#include "language/Aliases.h"
#include "language/Words.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vorlik;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "vorlik fuzz: %s\n", what);
        std::abort();
    }
}

std::vector<std::string> pieces(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text)
        if (c == '\0')
            out.emplace_back();
        else
            out.back() += c;
    return out;
}

void checkQuoting(const std::string& text) {
    const std::string quoted = quotedWord(text);
    check(quotedWords(quoted) == std::vector<std::string>{text}, "a quoted word reads back");
    check(splitCommands(quoted) == std::vector<std::string>{quoted},
          "a quoted word is one command");
}

void checkExpansion(const std::vector<std::string>& parts) {
    const std::vector<std::string> args(parts.begin() + 1, parts.end());
    const std::string expanded = expandAlias(parts[0], args);
    // Each argument, in the place of "$1", is that one word again.
    if (!args.empty()) {
        const std::string one = expandAlias("$1", args);
        check(quotedWords(one) == std::vector<std::string>{args[0]},
              "an argument goes in as one word");
        if (args[0].find_first_of("\"\\") == std::string::npos)
            check(one.find(args[0]) != std::string::npos, "an argument's '$' is never expanded");
    }
    // Each "$n" or "$*" brings at most every argument, quoted and escaped.
    std::size_t all = 0;
    for (const std::string& a : args)
        all += 2 * a.size() + 3;
    check(expanded.size() <= parts[0].size() * (1 + all), "expansion stays bounded");
}

void checkBindFile(const std::string& text) {
    Binds first;
    first.loadText(text, nullptr);
    Binds second;
    second.loadText(first.fileText(), nullptr);
    check(first.list() == second.list(), "the bind file reads back to the same binds");
    check(first.fileText() == second.fileText(), "the bind file is written the same way again");
}

Console* gExtended = nullptr;

// Lines as typed: aliases, binds and key presses of any kind, bounded.
void runLines(const std::vector<std::string>& parts) {
    if (!gExtended) {
        fuzz::enterTempDir();
        gExtended = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        gExtended->enableExtendedMode();
    }
    gExtended->open = false;
    for (const std::string& line : parts) {
        gExtended->commandLine = line;
        gExtended->execute();
        check(gConsole == gExtended, "no line deletes the console here");
        const std::vector<std::string>& names = allKeyNames();
        const std::string& key = names[line.size() % names.size()];
        gExtended->keyEvent(ConsoleKey::Other, 0, key.c_str());
        gExtended->keyEvent(ConsoleKey::Other, KEYMOD_RELEASE, key.c_str());
    }
    gExtended->focusLost();
    gExtended->commandLine = "unbindall";
    gExtended->execute();
}

const char* stay(std::vector<std::string>*) {
    return "";
}

} // namespace

// "exit" and "quit" would end the process: here they are harmless functions,
// registered before the console so that its own keep out of the way (an
// alias could spell them).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CVar("exit", stay);
    CVar("quit", stay);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in(data, size);
    const std::uint8_t choice = in.byte();
    const std::string text = in.rest();
    checkQuoting(text);
    const std::vector<std::string> parts = pieces(text);
    checkExpansion(parts);
    checkBindFile(text);
    if (choice & 1)
        runLines(parts);
    return 0;
}
