// The built-ins behind the extendedBuiltins switch: "find", "reset", "toggle", "echo", "exec",
// "cvarlist", and the start-up script "autoexec.cfg". Each reads its argument
// text with quotes: a quoted text is one word.
#include "registry/CVarInfo.h"
#include "language/Words.h"
#include "language/ExtendedBuiltins.h"
#include "language/Interpreter.h"
#include "language/Language.h"
#include "language/Origins.h"

#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include "platform/FileAccess.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace vorlik {

namespace {

const char* const kStartupScript = "autoexec.cfg";
const int kMaxScriptDepth = 8; // exec inside exec, so a script that runs itself ends
// Commands all the scripts of one command may run (each of a line's
// ';'-separated commands counts): scripts that exec each other
// several times a line would otherwise multiply at every level.
int gMaxScriptLines = 10000;

// The words after the function's name, as typed: the interpreter split them at
// every space, so joining them with one space gives the text back.
std::vector<std::string> words(const std::vector<std::string>* args) {
    std::string text;
    for (std::size_t i = 0; i < args->size(); ++i)
        text += (i ? " " : "") + (*args)[i];
    return quotedWords(text);
}

// An error text that names something; valid until the next error of a built-in,
// which is after the interpreter has shown this one.
const char* error(const std::string& text) {
    static std::string buffer;
    buffer = text;
    return buffer.c_str();
}

// Names match as they do in the command that called the built-in.
bool namesIgnoreCase() {
    return Language::running().namesIgnoreCase;
}

CVar* variableNamed(const std::string& name) {
    CVar* v = registeredName(name, namesIgnoreCase());
    return v && v->type != CVAR_FUNCTION ? v : nullptr;
}

void showValue(CVar* variable) {
    gConsole->addLine((variable->name + ": " + cvarValueText(variable)).c_str(), LINE_TEXT);
}

bool contains(const std::string& haystack, const std::string& needle) {
    auto lower = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), lower) !=
           haystack.end();
}

const char* findFunction(std::vector<std::string>* args) {
    std::vector<std::string> w = words(args);
    if (w.size() != 1)
        return "find TEXT: every variable and function whose name or description holds TEXT";
    int found = 0;
    for (TrieNode* leaf : gCVarTrie.collectLeaves(gCVarTrie.rootNode())) {
        CVar* v = leaf->cvar;
        if (!contains(v->name, w[0]) && !contains(v->description(), w[0]))
            continue;
        ++found;
        std::string line = v->name;
        if (v->type != CVAR_FUNCTION)
            line += ": " + cvarValueText(v);
        if (!v->description().empty())
            line += " - " + v->description();
        gConsole->addLine(line.c_str(), v->type == CVAR_FUNCTION ? LINE_FUNCTION : LINE_TEXT);
    }
    if (!found)
        gConsole->addLine(("Nothing holds '" + w[0] + "'").c_str(), LINE_TEXT);
    return "";
}

// The variable a built-in changes, or the error text why not (the read-only
// line is the console's own, as for an assignment).
CVar* changeable(const std::string& name, const char** why) {
    CVar* v = variableNamed(name);
    *why = "";
    if (!v)
        *why = error("no variable named '" + name + "'");
    else if (cvarReadOnly(v))
        gConsole->addLine(readOnlyLine(v->name).c_str(), LINE_ERROR);
    return v && !cvarReadOnly(v) ? v : nullptr;
}

const char* resetFunction(std::vector<std::string>* args) {
    std::vector<std::string> w = words(args);
    if (w.size() != 1)
        return "reset NAME: the variable back to the default the program gives it";
    const char* why;
    CVar* v = changeable(w[0], &why);
    if (!v)
        return why;
    if (!cvarReset(v))
        return error(v->name + " has no default: the program does not declare it");
    showValue(v);
    return "";
}

// The text a value would show as once stored in this variable.
std::string shownAs(CVar* v, const std::string& text) {
    if (v->type == CVAR_STRING)
        return text;
    CVar scratch; // unbound: a cell of its own
    scratch.type = v->type;
    if (!cvarSetFromText(&scratch, text))
        return text;
    return cvarValueText(&scratch);
}

const char* toggleFunction(std::vector<std::string>* args) {
    std::vector<std::string> w = words(args);
    if (w.size() != 1 && w.size() != 3)
        return "toggle NAME [A B]: an integer between 0 and 1, or any variable between A and B";
    const char* why;
    CVar* v = changeable(w[0], &why);
    if (!v)
        return why;
    std::string next;
    if (w.size() == 1) {
        if (v->type != CVAR_INT)
            return error(v->name + " is not an integer: give the two values, toggle NAME A B");
        next = v->getInt() == 0 ? "1" : "0";
    } else {
        next = cvarValueText(v) == shownAs(v, w[1]) ? w[2] : w[1];
    }
    if (!cvarSetFromText(v, next))
        return error("'" + next + "' is no value for " + v->name);
    showValue(v);
    return "";
}

const char* echoFunction(std::vector<std::string>* args) {
    std::string text;
    for (const std::string& word : words(args))
        text += (text.empty() ? "" : " ") + word;
    gConsole->addLine(text.c_str(), LINE_TEXT);
    return "";
}

// A script names a file in the working directory, or in a folder below it:
// nothing absolute, no "..", no drive or backslash that Windows would read as a
// way out. Returns why not, or null.
const char* unsafePath(const std::string& path) {
    if (path.empty())
        return "exec FILE: runs each line of the file in the working directory as a command";
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos)
        return error("'" + path + "': a file name may hold no '\\', ':' or NUL byte");
    if (path[0] == '/')
        return error("'" + path +
                     "': scripts come from the working directory, not an absolute path");
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        if (path.compare(start, slash == std::string::npos ? std::string::npos : slash - start,
                         "..") == 0)
            return error("'" + path + "': '..' would leave the working directory");
        if (slash == std::string::npos)
            return nullptr;
        start = slash + 1;
    }
}

int gScriptDepth = 0;
int gScriptLines = 0;     // commands run by the scripts of the outermost one so far
bool gScriptsCut = false; // a command was left out for the limit

const std::size_t kMaxScriptLineBytes = std::size_t(1) << 20; // a longer line is not run

std::string cutText() {
    return "stopped after " + std::to_string(gMaxScriptLines) +
           " script lines: do the scripts run each other?";
}

// Opens a script: a plain file, and what the path leads to (every link
// followed) inside the working folder. Null, or why not.
const char* openScript(const std::string& path, platform::InputFile* file) {
    switch (file->openBeneath(path.c_str())) {
    case platform::OpenFailure::None:
        return nullptr;
    case platform::OpenFailure::Outside:
        return error("'" + path + "' leads outside the working folder");
    default: // a pipe or a device would block the console or never end
        return error("cannot read '" + path + "'");
    }
}

// Runs a script's line command by command, each counted against the limit: a
// line of many commands that exec scripts would otherwise multiply without end.
void runCounted(Console* console, const LanguageSwitches& switches, const std::string& line) {
    if (!switches.commandSeparators || line.find(';') == std::string::npos) {
        if (++gScriptLines > gMaxScriptLines)
            gScriptsCut = true;
        else
            runCommandLine(console, switches, line);
        return;
    }
    for (const std::string& command : splitCommands(line)) {
        if (++gScriptLines > gMaxScriptLines) {
            gScriptsCut = true;
            return;
        }
        runCommandLine(console, switches, command);
        if (gConsole != console || gScriptsCut)
            return;
    }
}

// Each line as if typed, without an echo; blank lines and lines starting with
// "//" or "#" are skipped. A line that fails does not stop the rest. The file
// is read a line at a time, never whole.
void runScript(platform::InputFile& file, const std::string& name,
               const LanguageSwitches& switches) {
    Console* console = gConsole;
    OriginScope origin(ORIGIN_SCRIPT);
    if (gScriptDepth++ == 0) {
        gScriptLines = 0;
        gScriptsCut = false;
    }
    std::string line;
    platform::InputFile::Line got;
    for (long number = 1;
         gConsole == console && !gScriptsCut &&
         (got = file.readLine(&line, kMaxScriptLineBytes + 1)) != platform::InputFile::Line::End;
         ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (got == platform::InputFile::Line::TooLong || line.size() > kMaxScriptLineBytes) {
            console->addLine(
                ("'" + name + "' line " + std::to_string(number) + " is longer than 1 MiB: not run")
                    .c_str(),
                LINE_ERROR);
            continue;
        }
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "//") == 0 || line[first] == '#')
            continue;
        runCounted(console, switches, line);
    }
    --gScriptDepth;
}

const char* execFunction(std::vector<std::string>* args) {
    std::vector<std::string> w = words(args);
    if (w.size() > 1)
        return "exec FILE: one file name (quote a name with spaces)";
    if (const char* why = unsafePath(w.empty() ? std::string() : w[0]))
        return why;
    // A key press never replays the bind file: it would undo binds as the user types them.
    if (w[0] == "binds.cfg" && (originChain() & ORIGIN_BIND))
        return "binds.cfg is not run from a key's bind";
    if (gScriptDepth >= kMaxScriptDepth)
        return error("scripts nested deeper than " + std::to_string(kMaxScriptDepth) +
                     ": not running '" + w[0] + "'");
    platform::InputFile file;
    if (const char* why = openScript(w[0], &file))
        return why;
    // A copy: a function the script calls may run lines of its own meanwhile.
    const LanguageSwitches switches = Language::running();
    runScript(file, w[0], switches);
    if (gScriptDepth == 0 && gScriptsCut)
        return error(cutText());
    return "";
}

const char* cvarlistFunction(std::vector<std::string>* args) {
    if (!args->empty())
        return "this takes no parameters!";
    int count = 0;
    for (TrieNode* leaf : gCVarTrie.collectLeaves(gCVarTrie.rootNode())) {
        if (leaf->cvar->type == CVAR_FUNCTION)
            continue;
        showValue(leaf->cvar);
        ++count;
    }
    gConsole->addLine((std::to_string(count) + " variables").c_str(), LINE_TEXT);
    return "";
}

// Registered names that begin with `partial`: variables, or every name.
// With the case switch, names that begin with it in any case.
std::vector<std::string> namesFrom(const std::string& partial, bool variablesOnly) {
    std::vector<std::string> names;
    std::vector<TrieNode*> leaves;
    if (namesIgnoreCase()) {
        leaves = gCVarTrie.leavesStartingIgnoringCase(partial);
    } else if (TrieNode* node = gCVarTrie.find(partial)) {
        leaves = gCVarTrie.collectLeaves(node);
    }
    for (TrieNode* leaf : leaves)
        if (!variablesOnly || leaf->cvar->type != CVAR_FUNCTION)
            names.push_back(leaf->cvar->name);
    return names;
}

std::vector<std::string> variableArgument(std::size_t index, const std::string& partial) {
    return index == 0 ? namesFrom(partial, true) : std::vector<std::string>();
}

// The files of the working directory that exec would run, sorted by name;
// none on any error.
std::vector<std::string> workingDirectoryFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string name = it->path().filename().string();
        platform::InputFile file;
        if (!unsafePath(name) && !openScript(name, &file))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> scriptArgument(std::size_t index, const std::string&) {
    return index == 0 ? workingDirectoryFiles() : std::vector<std::string>();
}

} // namespace

void setScriptLineLimit(int lines) {
    gMaxScriptLines = lines;
}

void startExtendedCommands(Console* console, const Language& language) {
    CVar("find", findFunction,
         CVarOptions()
             .describe("find TEXT: variables and functions by name or description")
             .completion(variableArgument)
             .remote());
    CVar("reset", resetFunction,
         CVarOptions()
             .describe("reset NAME: a variable back to its default")
             .completion(variableArgument));
    CVar("toggle", toggleFunction,
         CVarOptions()
             .describe("toggle NAME [A B]: between 0 and 1, or between A and B")
             .completion(variableArgument));
    CVar("echo", echoFunction, CVarOptions().describe("echo TEXT: prints the text").remote());
    CVar("exec", execFunction,
         CVarOptions()
             .describe("exec FILE: runs a script from the working directory")
             .completion(scriptArgument));
    CVar("cvarlist", cvarlistFunction,
         CVarOptions().describe("cvarlist: every variable with its value").remote());

    // Last: the script may use every name registered until now. A missing
    // script, or a pipe or a device in its place, is passed over in silence.
    if (gConsole != console || gScriptDepth != 0)
        return;
    platform::InputFile file;
    platform::OpenFailure why = file.openBeneath(kStartupScript);
    if (why == platform::OpenFailure::Outside)
        console->addLine(
            (std::string(kStartupScript) + " leads outside the working folder: not run").c_str(),
            LINE_ERROR);
    if (why != platform::OpenFailure::None)
        return;
    Language::Running running(language); // its lines run as typed ones would
    runScript(file, kStartupScript, running.switches());
    if (gScriptsCut && gConsole == console)
        console->addLine((std::string(kStartupScript) + ": " + cutText()).c_str(), LINE_ERROR);
}

} // namespace vorlik
