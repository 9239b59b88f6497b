// The language's entry points: each makes its switches the running ones for
// as long as it runs, then hands the work to the interpreter or completion.
#include "language/Language.h"

#include <vorlik/CVarTrie.h>

#include "language/Completion.h"
#include "language/Interpreter.h"

namespace vorlik {

namespace {
// Commands run on the console's thread only, one console at a time.
LanguageSwitches gRunning;
} // namespace

CVar* registeredName(const std::string& name, bool ignoreCase) {
    TrieNode* leaf = ignoreCase ? gCVarTrie.findLeafIgnoringCase(name) : gCVarTrie.findLeaf(name);
    return leaf ? leaf->cvar : nullptr;
}

Language::Running::Running(const Language& language) : mine_(language.switches_), outer_(gRunning) {
    gRunning = mine_;
}

Language::Running::~Running() {
    gRunning = outer_;
}

const LanguageSwitches& Language::running() {
    return gRunning;
}

void Language::run(Console* console, std::string line) const {
    Running running(*this);
    runCommandLine(console, running.switches(), line);
}

void Language::call(Console* console, CVar* function, std::vector<std::string>& args) const {
    Running running(*this);
    callFunction(console, function, args);
}

std::string Language::complete(Console* console, const std::string& prefix) const {
    Running running(*this);
    return completePrefix(console, running.switches(), prefix);
}

} // namespace vorlik
