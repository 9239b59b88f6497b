/*
 * Stores named command texts and runs them in place of a command whose first word is such a name.
 * runAlias finds the body, expandAlias puts the arguments in, and runBody passes each command to
 * runCommandLine, through which an alias may reach another. All nested runs share gExpansion,
 * whose depth and command bounds end an alias that calls itself. The functions for alias, unalias
 * and aliaslist edit and show the same map.
 */
#include "language/Aliases.h"

#include "language/Interpreter.h"
#include "language/Origins.h"
#include "language/Words.h"

#include <vorlik/CVar.h>
#include <vorlik/Console.h>

#include <map>

namespace vorlik {

namespace {

// The console's thread alone defines and runs aliases.
std::map<std::string, std::string>& aliases() {
    static std::map<std::string, std::string> a;
    return a;
}

// The expansion under way on this thread: the chain of names, the commands
// run so far, and whether a bound was passed (then nothing more runs).
struct Expansion {
    std::vector<std::string> chain;
    int commands = 0;
    bool stopped = false;
};
// An empty chain means that no alias is running; runAlias tells the outermost call by it.
Expansion gExpansion;

// True when the word can stand without quotes. An empty word cannot, since it would vanish from
// the line. Bytes of 128 and up pass, so UTF-8 names are plain.
bool plainWord(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c == ' ' || c == ';' || c == '"' || c == '$' || c == '\\' || c == '=' ||
            static_cast<unsigned char>(c) < 32)
            return false;
    return true;
}

// A word such as a"b comes out as "a\"b", so an argument with spaces, quotes or semicolons is
// written back as one quoted word.
std::string asWord(const std::string& s) {
    if (plainWord(s))
        return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// "a → b → a": the chain from the first name that comes back, else whole.
std::string chainText(const std::vector<std::string>& chain) {
    // For the chain a, b, c, b, c the name b is the first to return, so from is 1 and to is 4, and
    // the text shows b, c, b.
    std::size_t from = 0, to = chain.size();
    for (std::size_t i = 0; i < chain.size() && to == chain.size(); ++i)
        for (std::size_t j = i + 1; j < chain.size(); ++j)
            if (chain[j] == chain[i]) {
                from = i;
                to = j + 1;
                break;
            }
    std::string text;
    for (std::size_t i = from; i < to; ++i)
        text += (i > from ? " \xE2\x86\x92 " : "") + chain[i];
    return text;
}

// The flag makes each enclosing runBody return after its current command, so one expansion reports
// a bound once and not again at every level.
void stop(Console* console, const std::string& why) {
    gExpansion.stopped = true;
    console->addLine(why.c_str(), LINE_ERROR);
}

bool validName(const std::string& name) {
    // plainWord refuses the empty name first, so name[0] exists here.
    return plainWord(name) && name[0] != '+' && name[0] != '-';
}

// The words after the function's name, as typed (see ExtendedBuiltins).
std::vector<std::string> words(const std::vector<std::string>* args) {
    // The arguments are joined with single spaces and divided again by quotedWords, so callers
    // count its words and not the entries of `args`.
    std::string text;
    for (std::size_t i = 0; i < args->size(); ++i)
        text += (i ? " " : "") + (*args)[i];
    return quotedWords(text);
}

const char* error(const std::string& text) {
    // Static because the caller gets a bare pointer; the text holds until the next call of
    // error().
    static std::string buffer;
    buffer = text;
    return buffer.c_str();
}

void showAlias(const std::string& name, const std::string& body) {
    gConsole->addLine(("alias " + name + " " + asWord(body)).c_str(), LINE_TEXT);
}

const char* aliasFunction(std::vector<std::string>* args) {
    std::vector<std::string> w = words(args);
    if (w.empty())
        return "alias NAME \"COMMANDS\": names the commands; $1..$9 and $* are its arguments";
    if (!validName(w[0]))
        return error("'" + w[0] + "' cannot name an alias");
    // runAlias passes over registered names, so an alias of this name would not run.
    if (registeredName(w[0], Language::running().namesIgnoreCase))
        return error("'" + w[0] + "' is a variable or function already");
    if (w.size() == 1) {
        auto a = aliases().find(w[0]);
        if (a == aliases().end())
            return error("no alias named '" + w[0] + "'");
        showAlias(a->first, a->second);
        return "";
    }
    // Unquoted commands work too: the words after the name are joined with single spaces. An
    // existing alias of the name is replaced.
    std::string body;
    for (std::size_t i = 1; i < w.size(); ++i)
        body += (i > 1 ? " " : "") + w[i];
    aliases()[w[0]] = body;
    return "";
}

const char* unaliasFunction(std::vector<std::string>* args) {
    std::vector<std::string> w = words(args);
    if (w.size() != 1)
        return "unalias NAME: forgets the alias";
    if (!aliases().erase(w[0]))
        return error("no alias named '" + w[0] + "'");
    return "";
}

const char* aliaslistFunction(std::vector<std::string>* args) {
    if (!args->empty())
        return "this takes no parameters!";
    for (const auto& a : aliases())
        showAlias(a.first, a.second);
    gConsole->addLine((std::to_string(aliases().size()) + " aliases").c_str(), LINE_TEXT);
    return "";
}

std::vector<std::string> aliasArgument(std::size_t index, const std::string& partial) {
    return index == 0 ? aliasNamesFrom(partial) : std::vector<std::string>();
}

// Runs the expanded body command by command, each counted.
void runBody(Console* console, const LanguageSwitches& switches, const std::string& text) {
    OriginScope origin(ORIGIN_ALIAS);
    for (const std::string& command : splitCommands(text)) {
        // The count lives in gExpansion, so nested aliases add to the same sum. Exactly
        // kMaxAliasCommands commands may run; the next one stops the expansion.
        if (++gExpansion.commands > kMaxAliasCommands) {
            stop(console, "aliases ran more than " + std::to_string(kMaxAliasCommands) +
                              " commands from one line: stopped (" + chainText(gExpansion.chain) +
                              ")");
            return;
        }
        runCommandLine(console, switches, command);
        // A command may have ended or replaced the console, and then `console` must not be used
        // again.
        if (gConsole != console || gExpansion.stopped)
            return;
    }
}

} // namespace

// With the one argument x y, the body say $1 $2 $$5 becomes say "x y"  $5: $2 has no argument and
// leaves nothing, and $$ leaves a single '$' that is not read as the start of $5. Only one digit
// counts, so $10 is $1 followed by a 0.
std::string expandAlias(const std::string& body, const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        // The 0 after the last character lets a '$' at the end of the body stay as it is.
        const char next = i + 1 < body.size() ? body[i + 1] : 0;
        if (body[i] == '$' && next == '$') { // "$$" is a '$' that stays
            out += body[i++];
            continue;
        }
        if (body[i] != '$' || !(next == '*' || (next >= '1' && next <= '9'))) {
            out += body[i];
            continue;
        }
        ++i;
        if (next == '*') {
            for (std::size_t a = 0; a < args.size(); ++a)
                out += (a ? " " : "") + asWord(args[a]);
        } else if (static_cast<std::size_t>(next - '1') < args.size()) {
            out += asWord(args[static_cast<std::size_t>(next - '1')]);
        }
    }
    return out;
}

// False means that the command is no alias and is still to be handled; true means it was taken,
// even when a bound kept it from running.
bool runAlias(Console* console, const LanguageSwitches& switches, const std::string& command) {
    if (aliases().empty())
        return false;
    const std::size_t space = command.find(' ');
    const std::string name = command.substr(0, space);
    auto a = aliases().find(name);
    // Checked at each run as well as at the definition, since a variable or function may have been
    // registered after the alias; the registered name wins.
    if (a == aliases().end() || registeredName(name, switches.namesIgnoreCase))
        return false;
    const std::string body = a->second; // a copy: the alias may redefine itself
    const std::vector<std::string> args = space == std::string::npos
                                              ? std::vector<std::string>()
                                              : quotedWords(command.substr(space));
    const bool outermost = gExpansion.chain.empty();
    if (outermost)
        gExpansion = Expansion();
    if (gExpansion.stopped)
        return true;
    // The name goes in before the depth is tested, so the error's chain includes the call that
    // went too deep. A chain of kMaxAliasDepth names still runs.
    gExpansion.chain.push_back(name);
    if (static_cast<int>(gExpansion.chain.size()) > kMaxAliasDepth)
        stop(console, "aliases nested deeper than " + std::to_string(kMaxAliasDepth) + ": " +
                          chainText(gExpansion.chain));
    else
        runBody(console, switches, expandAlias(body, args));
    // The outermost call clears the count and the stop flag for the next line. A nested one takes
    // off only its own name, so aliases run one after another do not add depth, while their
    // commands stay counted.
    if (outermost)
        gExpansion = Expansion();
    else
        gExpansion.chain.pop_back();
    return true;
}

void startAliasCommands() {
    aliases().clear(); // a new console starts with none
    CVar("alias", aliasFunction,
         CVarOptions()
             .describe("alias NAME \"COMMANDS\": names them, with $1..$9, $*")
             .completion(aliasArgument));
    CVar("unalias", unaliasFunction,
         CVarOptions().describe("unalias NAME: forgets an alias").completion(aliasArgument));
    CVar("aliaslist", aliaslistFunction, CVarOptions().describe("aliaslist: every alias"));
}

std::vector<std::string> aliasNamesFrom(const std::string& partial) {
    std::vector<std::string> names;
    // The map is sorted, so the names with this prefix stand together from lower_bound on, and the
    // first one without it ends the search. An empty prefix gives every name.
    for (auto a = aliases().lower_bound(partial);
         a != aliases().end() && a->first.compare(0, partial.size(), partial) == 0; ++a)
        names.push_back(a->first);
    return names;
}

} // namespace vorlik
