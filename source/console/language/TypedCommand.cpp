// Typed commands. Each registers as a console function with one shared entry
// (typedEntry); the interpreter names the function it calls (CallingFunction)
// so the entry finds the command's signature, converts the words and calls
// the host's function only when every word passed.
#include "language/TypedCommand.h"

#include "language/KeyNames.h"
#include "language/Language.h"
#include "platform/FileAccess.h"
#include "registry/CVarInfo.h"

#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace vorlik {

// Turns a signature's text into a parameter list and uses that list to check a call's words, to
// offer completions and to draw the hint row. command() parses the text, registers a function
// whose entry is typedEntry, and stores the signature with the host's function in the commands()
// table. At a call typedEntry reads tCalling, so a CallingFunction must be alive around it;
// convertArguments then turns the words into values, which reach the host as CommandArgs. Names
// from a commandValues source are looked up at each use, so the source may be registered after the
// signature that mentions it.
std::size_t lastCommandStart(const std::string& text); // ArgumentCompletion.cpp

namespace {

// What the table keeps for one command. `run` may be empty: typedEntry then checks the words and
// does nothing more.
struct TypedCommand {
    Signature signature;
    CommandFunc run;
};

// By the function's cell, which every handle of the name shares and the
// registry never frees.
std::map<const CVarCell*, TypedCommand>& commands() {
    // Built on first use, so a command can be registered during static initialisation whatever
    // order the translation units start in. A map's entries keep their address while others are
    // added, which lets typedSignature hand out a pointer into one.
    static std::map<const CVarCell*, TypedCommand> table;
    return table;
}

// Registering a source name again replaces its function from the next lookup on. A name with no
// entry, or with an empty function, counts as an empty list in enumNames.
std::map<std::string, CommandValuesFunc>& sources() {
    static std::map<std::string, CommandValuesFunc> table;
    return table;
}

// Set and restored by CallingFunction, read by typedEntry. Being per thread, it keeps a call on
// one thread from seeing the function another thread is calling.
thread_local CVar* tCalling = nullptr;
const std::size_t kLongestSignatureLine = 1024; // bytes

std::string lowered(std::string text) {
    for (char& c : text)
        c = foldCase(c);
    return text;
}

//-----------------------------------------------------------------------------
// Signatures
//-----------------------------------------------------------------------------

struct KindName {
    const char* name;
    ParameterKind kind;
};
// The words must be lowercase a to z, because parseParameter ends the kind at the first other
// character. A new kind needs a row here and a case in convert(), which otherwise falls through to
// its end and accepts the word unchecked.
const KindName kKinds[] = {
    {"int", ParameterKind::Int},   {"float", ParameterKind::Float},
    {"bool", ParameterKind::Bool}, {"string", ParameterKind::String},
    {"enum", ParameterKind::Enum}, {"var", ParameterKind::Variable},
    {"key", ParameterKind::Key},   {"file", ParameterKind::File},
};

const char* kindName(ParameterKind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind)
            return k.name;
    return "?";
}

bool numeric(ParameterKind kind) {
    return kind == ParameterKind::Int || kind == ParameterKind::Float;
}

// Keeps empty parts and returns at least one part even for empty text: "a  b" cut at ' ' gives
// "a", "" and "b". Callers skip or judge the empty ones themselves.
std::vector<std::string> splitAt(const std::string& text, char cut) {
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(cut, at);
        parts.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos)
            return parts;
        at = end + 1;
    }
}

// The whole text must be the number. strtod would skip a leading space, hence the test of the
// first character, and it reads "inf" and "nan", which isfinite turns away. `out` is written only
// on success.
bool readNumber(const std::string& text, double* out) {
    if (text.empty() || text[0] == ' ')
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

// The parts after the kind, in any order: "(LIST)", "[LO..HI]", "=DEFAULT"
// (a default runs to the next '(' or '[', or the end).
bool parseDetails(const std::string& text, Parameter* p, std::string* error) {
    // Each turn consumes one part and moves `at` past it. For "[1..99]=1" the bracket gives the
    // bounds 1 and 99 and leaves `at` at 7, then '=' takes "1" as the default and ends the loop.
    for (std::size_t at = 0; at < text.size();) {
        const char open = text[at];
        if (open == '(' || open == '[') {
            const std::size_t close = text.find(open == '(' ? ')' : ']', at);
            if (close == std::string::npos) {
                *error = p->name + ": no closing bracket";
                return false;
            }
            const std::string inside = text.substr(at + 1, close - at - 1);
            at = close + 1;
            if (open == '(') {
                // The '|' tells the two forms apart: "(a|b)" is a fixed list, while "(items)"
                // names a source. A list of a single fixed name therefore cannot be written.
                std::vector<std::string> names = splitAt(inside, '|');
                if (names.size() > 1)
                    p->names = names;
                else
                    p->source = inside;
                continue;
            }
            // The first ".." divides the ends, so "0.5..2" reads as 0.5 and 2. Both ends are
            // required, since readNumber refuses empty text, and equal ends are accepted: [5..5]
            // admits one value.
            const std::size_t dots = inside.find("..");
            if (dots == std::string::npos || !readNumber(inside.substr(0, dots), &p->minimum) ||
                !readNumber(inside.substr(dots + 2), &p->maximum) || p->minimum > p->maximum) {
                *error = p->name + ": a range is [LO..HI]";
                return false;
            }
            p->bounded = true;
        } else if (open == '=') {
            // A bare '=' still makes the parameter optional, with an empty default. A string takes
            // that; an int or float has it refused later, in parseSignature.
            const std::size_t end = std::min(text.find_first_of("([", at), text.size());
            p->optional = true;
            p->fallback = text.substr(at + 1, end - at - 1);
            at = end;
        } else {
            *error = p->name + ": '" + text.substr(at) + "' is no part of a parameter";
            return false;
        }
    }
    return true;
}

// Runs once the details are complete, since they may come in any order. Bounds belong to numbers;
// names or a source belong to enums, where they restrict the word, and to strings, where they only
// feed completion.
bool checkParameter(const Parameter& p, std::string* error) {
    if ((p.bounded && !numeric(p.kind)) ||
        ((!p.names.empty() || !p.source.empty()) && p.kind != ParameterKind::Enum &&
         p.kind != ParameterKind::String)) {
        *error = p.name + ": " + kindName(p.kind) + " takes no such part";
        return false;
    }
    if (p.kind == ParameterKind::Enum && p.names.empty() && p.source.empty()) {
        *error = p.name + ": an enum needs its names (a|b) or a source";
        return false;
    }
    return true;
}

bool parseParameter(const std::string& word, Parameter* p, std::string* error) {
    const std::size_t colon = word.find(':');
    if (colon == 0 || colon == std::string::npos) {
        *error = "'" + word + "' is no NAME:KIND";
        return false;
    }
    p->name = word.substr(0, colon);
    // In "count:int[1..99]=1" the scan starts after the colon and stops at '[', leaving "int" as
    // the kind and "[1..99]=1" for parseDetails. With nothing after the kind the search finds no
    // end, so the word's size stands in. The first colon ends the name, so a default may hold
    // further colons.
    const std::size_t kindEnd =
        std::min(word.find_first_not_of("abcdefghijklmnopqrstuvwxyz", colon + 1), word.size());
    const std::string kind = word.substr(colon + 1, kindEnd - colon - 1);
    const KindName* found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                         [&](const KindName& k) { return kind == k.name; });
    if (found == std::end(kKinds)) {
        *error = p->name + ": no kind '" + kind + "'";
        return false;
    }
    p->kind = found->kind;
    return parseDetails(word.substr(kindEnd), p, error) && checkParameter(*p, error);
}

//-----------------------------------------------------------------------------
// Conversion
//-----------------------------------------------------------------------------

std::string rangeText(const Parameter& p) {
    auto shown = [&](double v) {
        if (p.kind == ParameterKind::Int)
            return std::to_string(static_cast<long long>(v));
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", v);
        return std::string(buffer);
    };
    return shown(p.minimum) + ".." + shown(p.maximum);
}

// Fixed names win over a source. A source is asked anew each time, so the list can differ between
// a completion and the call that follows.
std::vector<std::string> enumNames(const Parameter& p) {
    if (!p.names.empty())
        return p.names;
    auto source = sources().find(p.source);
    return source == sources().end() || !source->second ? std::vector<std::string>()
                                                        : source->second();
}

std::string joined(const std::vector<std::string>& names, std::size_t most) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < most; ++i)
        text += (i ? "|" : "") + names[i];
    if (names.size() > most)
        text += "|...";
    return text;
}

// Takes an optional sign and decimal digits, nothing else: "+5" passes, "5.0" and "-" do not. The
// int limits are checked here so that getInt can cast the stored double back without loss, as a
// double holds every 32-bit integer exactly.
bool readInt(const std::string& word, double* out) {
    std::size_t at = (word[0] == '-' || word[0] == '+') ? 1 : 0;
    if (at == word.size() || word.find_first_not_of("0123456789", at) != std::string::npos)
        return false;
    errno = 0;
    const long long value = std::strtoll(word.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    *out = static_cast<double>(value);
    return true;
}

bool readBool(const std::string& word, double* out) {
    static const char* const kTrue[] = {"1", "true", "on", "yes"};
    static const char* const kFalse[] = {"0", "false", "off", "no"};
    const std::string w = lowered(word);
    // The two arrays are read with one index, so they must keep the same length, and the loop's
    // bound must match it.
    for (int i = 0; i < 4; ++i) {
        if (w == kTrue[i] || w == kFalse[i]) {
            *out = w == kTrue[i] ? 1.0 : 0.0;
            return true;
        }
    }
    return false;
}

// A path the file kind may name: relative, with no part that climbs.
bool staysBeneath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos)
        return false;
    // Parts are compared whole, so "a..b/c" passes while "a/../b" is refused. This looks at the
    // text alone; what the path leads to on disk is for openBeneath in fileProblem.
    for (const std::string& part : splitAt(path, '/'))
        if (part == "..")
            return false;
    return path.find('\\') == std::string::npos;
}

std::string fileProblem(const std::string& word) {
    if (!staysBeneath(word))
        return "'" + word + "' leads outside the working folder";
    // Opened for the check alone: the handle closes with this scope, and the command receives the
    // path's text.
    platform::InputFile file;
    switch (file.openBeneath(word.c_str())) {
    case platform::OpenFailure::None:
        return "";
    case platform::OpenFailure::Outside:
        return "'" + word + "' leads outside the working folder";
    case platform::OpenFailure::NotPlainFile:
        return "'" + word + "' is not a plain file";
    default:
        return "'" + word + "' is not a file in the working folder";
    }
}

// The word converted into `value`, or the problem's text.
std::string convert(const Parameter& p, const std::string& word, CommandArgs::Value* value) {
    // Set first so that each kind starts from the word as typed. Enum, variable and key replace it
    // with the registered spelling; a bool keeps its word, so "ON" reads as 1 through `number` and
    // stays "ON" in `text`.
    value->text = word;
    const std::string quoted = "'" + word + "'";
    const std::string range = p.bounded ? " (" + rangeText(p) + ")" : "";
    switch (p.kind) {
    case ParameterKind::Int:
    case ParameterKind::Float: {
        const bool whole = p.kind == ParameterKind::Int;
        const bool read = whole ? readInt(word, &value->number) : readNumber(word, &value->number);
        // The size limit concerns floats alone, as readInt has already bounded an integer. A float
        // beyond it is reported as no number, before the parameter's own range is looked at.
        if (!read || (!whole && std::fabs(value->number) > 3.402823466e38))
            return quoted + (whole ? " is not an integer" : " is not a number") + range;
        if (p.bounded && (value->number < p.minimum || value->number > p.maximum))
            return quoted + " is out of range" + range;
        return "";
    }
    case ParameterKind::Bool:
        return readBool(word, &value->number)
                   ? ""
                   : quoted + " is not a boolean (1|0|true|false|on|off)";
    case ParameterKind::String:
        return "";
    case ParameterKind::Enum: {
        const std::vector<std::string> names = enumNames(p);
        // An exact match comes first, so a list holding both "Red" and "red" can still give either
        // one. Otherwise the first name equal after case folding is taken, and its own spelling is
        // what the command sees.
        auto exact = std::find(names.begin(), names.end(), word);
        auto folded = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
            return lowered(n) == lowered(word);
        });
        auto found = exact != names.end() ? exact : folded;
        if (found == names.end())
            return quoted + " is not one of " + (names.empty() ? "(none)" : joined(names, 12));
        value->text = *found;
        return "";
    }
    case ParameterKind::Variable: {
        // Follows the running language's rule on case, then stores the registered name, so the
        // command can look it up again with exact case. Functions share the registry and are
        // turned away here.
        CVar* variable = registeredName(word, Language::running().namesIgnoreCase);
        if (!variable || variable->type == CVAR_FUNCTION)
            return quoted + " is not a variable";
        value->text = variable->name;
        return "";
    }
    case ParameterKind::Key: {
        const KeyName* key = findKeyName(word);
        if (!key)
            return quoted + " is not a key name";
        value->text = key->name;
        value->number = key->code;
        return "";
    }
    case ParameterKind::File:
        return fileProblem(word);
    }
    return "";
}

std::string parameterLabel(const Parameter& p) {
    std::string label = p.name + ":" + kindName(p.kind);
    return p.optional ? "[" + label + "=" + p.fallback + "]" : "<" + label + ">";
}

// What the row tells of the marked parameter: its choices or its range.
std::string parameterDetail(const Parameter& p) {
    if (p.kind == ParameterKind::Enum)
        return p.name + ": " + joined(enumNames(p), 8);
    if (p.bounded)
        return p.name + ": " + rangeText(p);
    return "";
}

//-----------------------------------------------------------------------------
// Completion
//-----------------------------------------------------------------------------

std::vector<std::string> starting(const std::vector<std::string>& all, const std::string& partial) {
    // Case is folded whatever the language's setting, and the names keep their order and spelling.
    // An empty `partial` matches every name.
    std::vector<std::string> out;
    for (const std::string& name : all)
        if (lowered(name).compare(0, partial.size(), lowered(partial)) == 0)
            out.push_back(name);
    return out;
}

std::vector<std::string> variableNames(const std::string& partial) {
    std::vector<TrieNode*> leaves;
    if (Language::running().namesIgnoreCase)
        leaves = gCVarTrie.leavesStartingIgnoringCase(partial);
    else if (TrieNode* node = gCVarTrie.find(partial))
        leaves = gCVarTrie.collectLeaves(node);
    std::vector<std::string> names;
    for (TrieNode* leaf : leaves)
        if (leaf->cvar->type != CVAR_FUNCTION)
            names.push_back(leaf->cvar->name);
    return names;
}

// The entries of the folder `partial` names so far, beneath the working
// folder only; folders end in '/', so Tab goes on into them.
std::vector<std::string> fileNames(const std::string& partial) {
    const std::size_t slash = partial.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : partial.substr(0, slash + 1);
    // The trailing '/' is dropped for the test, so "saves/a" checks "saves". A partial that begins
    // with '/' leaves empty or absolute text, which staysBeneath refuses, and nothing is listed.
    if (!folder.empty() && !staysBeneath(folder.substr(0, folder.size() - 1)))
        return {};
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing while the user
    // presses Tab; it yields no names.
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = folder + it->path().filename().string();
        if (it->is_directory(ec))
            names.push_back(name + "/");
        else if (it->is_regular_file(ec))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return starting(names, partial);
}

const char* typedEntry(std::vector<std::string>* args);

} // namespace

//-----------------------------------------------------------------------------
// The library's side
//-----------------------------------------------------------------------------

bool parseSignature(const std::string& text, Signature* out, std::string* error) {
    // On failure `out` still holds the parameters before the bad word, so it is of use only when
    // the result is true. Each failure must also fill `error`, because command() judges by that
    // text and not by the result.
    out->clear();
    for (const std::string& word : splitAt(text, ' ')) {
        if (word.empty())
            continue;
        Parameter p;
        if (!parseParameter(word, &p, error))
            return false;
        for (const Parameter& before : *out) {
            if (before.name == p.name) {
                *error = p.name + ": named twice";
                return false;
            }
        }
        // Words fill the parameters by position, so leaving out an optional one in the middle
        // would shift the next word into its place.
        if (!p.optional && !out->empty() && out->back().optional) {
            *error = p.name + ": a required parameter after an optional one";
            return false;
        }
        // A default that depends on what is registered or on disk (a source's
        // names, a variable, a file) is checked at each call instead.
        const bool fixed = p.kind == ParameterKind::Int || p.kind == ParameterKind::Float ||
                           p.kind == ParameterKind::Bool || p.kind == ParameterKind::Key ||
                           (p.kind == ParameterKind::Enum && !p.names.empty());
        CommandArgs::Value value;
        // The default goes through the same conversion as a typed word. "count:int[1..9]=20" is
        // refused with "count: the default '20' is out of range (1..9)".
        const std::string refused = p.optional && fixed ? convert(p, p.fallback, &value) : "";
        if (!refused.empty()) {
            *error = p.name + ": the default " + refused;
            return false;
        }
        out->push_back(p);
    }
    return true;
}

bool convertArguments(const std::string& name, const Signature& signature,
                      const std::vector<std::string>& words,
                      std::vector<CommandArgs::Value>* values, ArgumentError* error) {
    values->clear();
    std::string shown = name; // the command's text up to the word looked at
    std::size_t next = 0;     // the parameter the next word is for
    for (const std::string& word : words) {
        // `shown` ends just before the space that leads to this word. For "give sword  x" the
        // columns are 5 for "sword", 11 for the empty word and 12 for "x": empty words are skipped
        // as values but must still add their space, or later columns would drift.
        const std::size_t column = shown.size() + 1;
        shown += ' ' + word;
        if (word.empty())
            continue;
        if (next == signature.size()) {
            *error = {column, shown + ": '" + word + "' is one word too many (" +
                                  signatureText(name, signature) + ")"};
            return false;
        }
        const Parameter& p = signature[next++];
        CommandArgs::Value value;
        value.name = p.name;
        value.given = true;
        const std::string problem = convert(p, word, &value);
        if (!problem.empty()) {
            *error = {column, shown + ": " + p.name + ": " + problem};
            return false;
        }
        values->push_back(value);
    }
    // Defaults are converted again at each call, since a source's names, the variables and the
    // files can change in between. No word exists to point at here, so the column is the end of
    // the text.
    for (; next < signature.size(); ++next) {
        const Parameter& p = signature[next];
        if (!p.optional) {
            *error = {shown.size(),
                      shown + ": " + p.name + ": missing (" + parameterLabel(p) + ")"};
            return false;
        }
        CommandArgs::Value value;
        value.name = p.name;
        const std::string problem = convert(p, p.fallback, &value);
        if (!problem.empty()) {
            *error = {shown.size(), shown + ": " + p.name + ": the default " + problem};
            return false;
        }
        values->push_back(value);
    }
    return true;
}

// A `marked` outside the list, such as -1 or the position after the last parameter, marks nothing
// and adds no detail.
std::string signatureText(const std::string& name, const Signature& signature, int marked) {
    std::string text = name;
    for (std::size_t i = 0; i < signature.size(); ++i) {
        const std::string label = parameterLabel(signature[i]);
        text += ' ' + (static_cast<int>(i) == marked ? "*" + label + "*" : label);
    }
    if (marked >= 0 && static_cast<std::size_t>(marked) < signature.size()) {
        const std::string detail = parameterDetail(signature[marked]);
        if (!detail.empty())
            text += "   " + detail;
    }
    return text;
}

// A string offers its names as suggestions, although convert() accepts any word for it. Int and
// float offer nothing.
std::vector<std::string> parameterValues(const Parameter& p, const std::string& partial) {
    switch (p.kind) {
    case ParameterKind::Enum:
    case ParameterKind::String:
        return starting(enumNames(p), partial);
    case ParameterKind::Bool:
        return starting({"true", "false"}, partial);
    case ParameterKind::Variable:
        return variableNames(partial);
    case ParameterKind::Key:
        return keyNamesStarting(partial);
    case ParameterKind::File:
        return fileNames(partial);
    default:
        return {};
    }
}

const Signature* typedSignature(const CVar* function) {
    if (!function || function->type != CVAR_FUNCTION)
        return nullptr;
    // The pointer leads into the table's entry and is not the caller's to free. A function
    // registered by other means has no entry and gives null.
    auto found = commands().find(function->value);
    return found == commands().end() ? nullptr : &found->second.signature;
}

std::string signatureRow(const std::string& line, std::size_t cursor, bool ignoreCase) {
    // Asked at every frame: a line this long is no command being typed word
    // by word, and passing it by keeps a frame's cost bounded.
    if (line.size() > kLongestSignatureLine)
        return "";
    const std::string before = line.substr(0, std::min(cursor, line.size()));
    // The start is sought in the text before the cursor, so commands after it do not count. The
    // name is then read from the whole line, which keeps the row steady while the cursor stands
    // inside the name.
    const std::size_t start = lastCommandStart(before);
    const std::size_t nameEnd = std::min(line.find(' ', start), line.size());
    const std::string name = line.substr(start, nameEnd - start);
    if (name.empty())
        return "";
    const CVar* function = registeredName(name, ignoreCase);
    const Signature* signature = typedSignature(function);
    if (!signature)
        return "";
    int marked = -1;
    if (before.size() > nameEnd) {
        // The argument the cursor is in: the words before it, less one when
        // the cursor is still inside a word.
        const std::string typed = before.substr(nameEnd);
        int words = 0;
        for (std::size_t i = 0; i < typed.size(); ++i)
            if (typed[i] != ' ' && (i == 0 || typed[i - 1] == ' '))
                ++words;
        // With the cursor at the end of "give sword 5", two words are counted and the last is
        // still being typed, so parameter 1 is marked. After "give " no word has begun and
        // parameter 0 is marked.
        marked = typed.back() == ' ' ? words : words - 1;
    }
    return signatureText(function->name, *signature, marked);
}

// Saves the function being called outside this one, so that a command which runs another finds its
// own function current again afterwards. Instances must end in the reverse order of their
// creation, as locals do.
CallingFunction::CallingFunction(CVar* function) : outer_(tCalling) {
    tCalling = function;
}

CallingFunction::~CallingFunction() {
    tCalling = outer_;
}

namespace {

const char* typedEntry(std::vector<std::string>* args) {
    static std::string error; // kept alive for the interpreter, as a function's error is
    CVar* function = tCalling;
    auto found = function ? commands().find(function->value) : commands().end();
    if (found == commands().end())
        return "a typed command called from outside the console";
    // A copy: the command may register more commands while it runs.
    const TypedCommand command = found->second;
    const std::string name = function->name;
    std::vector<CommandArgs::Value> values;
    ArgumentError refused;
    // The refusal is printed here with the whole text up to the bad word, so the returned error is
    // empty. Without a console the call is dropped with no message.
    if (!convertArguments(name, command.signature, *args, &values, &refused)) {
        if (gConsole)
            gConsole->addLine(refused.line.c_str(), LINE_ERROR);
        return "";
    }
    // The text returned lives until the next typed command stores its own result. Commands run
    // from inside `run` have stored theirs before this assignment takes place.
    error = command.run ? command.run(CommandArgs(std::move(values))) : std::string();
    return error.c_str();
}

} // namespace

//-----------------------------------------------------------------------------
// The public side
//-----------------------------------------------------------------------------

const CommandArgs::Value* CommandArgs::find(const std::string& name) const {
    // parseSignature refuses repeated names, so the first match is the only one. The getters
    // answer an unknown name with 0, false or an empty string.
    for (const Value& v : values_)
        if (v.name == name)
            return &v;
    return nullptr;
}

int CommandArgs::getInt(const std::string& name) const {
    const Value* v = find(name);
    return v ? static_cast<int>(v->number) : 0;
}

float CommandArgs::getFloat(const std::string& name) const {
    const Value* v = find(name);
    return v ? static_cast<float>(v->number) : 0.0f;
}

bool CommandArgs::getBool(const std::string& name) const {
    const Value* v = find(name);
    return v && v->number != 0.0;
}

const std::string& CommandArgs::getString(const std::string& name) const {
    // Static because the function returns a reference, which must outlive the call when no value
    // has that name.
    static const std::string kNone;
    const Value* v = find(name);
    return v ? v->text : kNone;
}

bool CommandArgs::given(const std::string& name) const {
    const Value* v = find(name);
    return v && v->given;
}

bool command(const std::string& name, const std::string& signature, CommandFunc run,
             const CVarOptions& options, std::string* error) {
    std::string why;
    Signature parsed;
    if (name.empty() || name.find(' ') != std::string::npos)
        why = "'" + name + "' is no command name";
    else
        parseSignature(signature, &parsed, &why);
    if (!why.empty()) {
        if (error)
            *error = why;
        return false;
    }
    // A later declaration of a typed command keeps the first one's, as a
    // variable's later declarations keep its first default.
    if (CVar* existing = registeredName(name, false)) {
        // Reports success, but the new signature, function and options are dropped and the first
        // ones stay in force.
        if (typedSignature(existing))
            return true;
        if (error)
            *error = name + " is already registered";
        return false;
    }
    CVarOptions own = options;
    const Signature kept = parsed;
    // Replaces any completion the caller put in the options. The closure holds its own copy of the
    // signature, because `parsed` is moved into the table below.
    own.complete = [kept](std::size_t index, const std::string& partial) {
        return index < kept.size() ? parameterValues(kept[index], partial)
                                   : std::vector<std::string>();
    };
    // The handle must exist first, as its cell is the table's key. It ends with this function,
    // while the cell and the entry under it remain.
    CVar function(name, typedEntry, own);
    commands()[function.value] = TypedCommand{std::move(parsed), std::move(run)};
    return true;
}

void commandValues(const std::string& source, CommandValuesFunc values) {
    sources()[source] = std::move(values);
}

std::string commandSignature(const std::string& name) {
    CVar* function = registeredName(name, false);
    const Signature* signature = typedSignature(function);
    return signature ? signatureText(function->name, *signature) : "";
}

} // namespace vorlik
