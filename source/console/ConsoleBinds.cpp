// Extended mode's key bindings: the bind commands, a bound key's press and
// release, focus loss, and "binds.cfg" beside "cvar.ini". The table is
// input/Binds, the key names input/KeyNames; the commands run through the
// language with the bind as their origin.
#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>
#include <vorlik/Console.h>

#include "ConsoleParts.h"
#include "input/KeyNames.h"
#include "language/Aliases.h"
#include "language/Origins.h"
#include "language/Words.h"
#include "platform/FileAccess.h"

#include <algorithm>

namespace vorlik {

namespace {

const char* const kBindsFile = "binds.cfg";
// The commands that change the table, which allowRemoteBinds opens or closes together. "bindlist"
// only reads and is registered as remote on its own, so it is not here.
const char* const kBindCommands[] = {"bind", "unbind", "unbindall"};

// The table the bind commands change: the extended console's (one at a time,
// as gConsole is).
Binds* gBinds = nullptr;

} // namespace

// The comparison lets a console clear the pointer only if it still names that console's own table.
// With gBinds null, the bind commands answer with their usage text instead of touching a table
// that is gone.
void forgetBinds(const Binds* binds) {
    if (gBinds == binds)
        gBinds = nullptr;
}

namespace {

// The returned pointer refers to one static buffer, so it holds only until the next call; a caller
// that needs the text longer must copy it.
const char* error(const std::string& text) {
    static std::string buffer;
    buffer = text;
    return buffer.c_str();
}

// The words after the function's name, as typed: joined again, then read with quotes.
std::vector<std::string> words(const std::vector<std::string>* args) {
    std::string text;
    for (std::size_t i = 0; i < args->size(); ++i)
        text += (i ? " " : "") + (*args)[i];
    return quotedWords(text);
}

// Returns null when the key can be bound, with its canonical name in `name`; otherwise the error
// line. The console key is refused because keyEvent hands it to keyRules before looking at the
// binds, so a bind on it would never fire.
const char* keyError(const std::string& key, std::string* name) {
    *name = canonicalKeyName(key);
    if (name->empty())
        return error("no key named '" + key + "' (Tab after bind lists them)");
    if (*name == kToggleKeyName)
        return error("'" + key + "' is the console key: it opens the console");
    return nullptr;
}

void showBind(const std::string& key, const std::string& commands) {
    gConsole->addLine(("bind " + key + " " + quotedWord(commands)).c_str(), LINE_TEXT);
}

// A text of exactly kMaxBindBytes still passes. The cast matters where char is signed: bytes of
// 128 and above would be negative there, and UTF-8 text would be refused as control characters.
bool validCommands(const std::string& text) {
    if (text.size() > kMaxBindBytes)
        return false;
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

const char* bindFunction(std::vector<std::string>* args) {
    std::vector<std::string> w = words(args);
    if (w.empty() || !gBinds)
        return "bind KEY \"COMMANDS\": runs the commands when the key is pressed, console closed";
    std::string key;
    if (const char* why = keyError(w[0], &key))
        return why;
    // A key alone is a question: it shows the bind and changes nothing.
    if (w.size() == 1) {
        const std::string* commands = gBinds->find(key);
        if (!commands)
            gConsole->addLine((key + " is not bound").c_str(), LINE_TEXT);
        else
            showBind(key, *commands);
        return "";
    }
    std::string commands;
    // Quotes are optional for a single command: the words f, say, hi bind "say hi" to f. A ';'
    // needs them when command separators are on, since the line is cut at a bare one before this
    // function runs.
    for (std::size_t i = 1; i < w.size(); ++i)
        commands += (i > 1 ? " " : "") + w[i];
    if (!validCommands(commands))
        return "a bind's commands hold no control character and at most 64 KiB";
    gBinds->bind(key, commands);
    return "";
}

const char* unbindFunction(std::vector<std::string>* args) {
    std::vector<std::string> w = words(args);
    if (w.size() != 1 || !gBinds)
        return "unbind KEY: the key runs nothing";
    std::string key;
    if (const char* why = keyError(w[0], &key))
        return why;
    gBinds->unbind(key);
    return "";
}

const char* unbindallFunction(std::vector<std::string>* args) {
    if (!args->empty() || !gBinds)
        return "this takes no parameters!";
    gBinds->unbindAll();
    return "";
}

bool holds(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

const char* bindlistFunction(std::vector<std::string>* args) {
    std::vector<std::string> w = words(args);
    if (w.size() > 1 || !gBinds)
        return "bindlist [TEXT]: every bind, or those whose key or commands hold TEXT";
    int shown = 0;
    for (const auto& b : gBinds->list()) {
        // The match is case-sensitive and looks at the key's name and the commands alike; the
        // count below covers only the binds shown.
        if (!w.empty() && !holds(b.first, w[0]) && !holds(b.second, w[0]))
            continue;
        showBind(b.first, b.second);
        ++shown;
    }
    gConsole->addLine((std::to_string(shown) + " binds").c_str(), LINE_TEXT);
    return "";
}

std::vector<std::string> startingWith(const std::vector<std::string>& all,
                                      const std::string& partial) {
    std::vector<std::string> out;
    // compare clamps to the length of `s`, so a name shorter than `partial` simply does not match,
    // and an empty `partial` matches every name.
    for (const std::string& s : all)
        if (s.compare(0, partial.size(), partial) == 0)
            out.push_back(s);
    return out;
}

// Tab after bind: a key's name, then the command's name (a function or an alias).
std::vector<std::string> bindArgument(std::size_t index, const std::string& partial) {
    if (index == 0)
        return startingWith(allKeyNames(), partial);
    if (index != 1)
        return {};
    // The registry's leaves include variables as well as functions. Aliases come from a separate
    // list, so the two are sorted together at the end.
    std::vector<std::string> names;
    if (TrieNode* node = gCVarTrie.find(partial))
        for (TrieNode* leaf : gCVarTrie.collectLeaves(node))
            names.push_back(leaf->cvar->name);
    for (const std::string& a : aliasNamesFrom(partial))
        names.push_back(a);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> keyArgument(std::size_t index, const std::string& partial) {
    return index == 0 ? startingWith(allKeyNames(), partial) : std::vector<std::string>();
}

// The first word of a command starting with '+': the name of its pair.
std::string pairName(const std::string& command) {
    // "+forward 5" has its space at 8, so 7 characters from position 1 give "forward". Without a
    // space the count is huge and substr stops at the end of the text.
    return command.substr(1, command.find(' ') - 1);
}

} // namespace

void Console::startBinds() {
    // Set before the commands are registered and before the early returns below: with no file to
    // load, the commands, keyEvent and saveBinds must still work.
    gBinds = &parts->binds;
    parts->bindsStarted = true;
    CVar("bind", bindFunction,
         CVarOptions()
             .describe("bind KEY \"COMMANDS\": the key runs them, closed")
             .completion(bindArgument));
    CVar("unbind", unbindFunction,
         CVarOptions().describe("unbind KEY: the key runs nothing").completion(keyArgument));
    CVar("unbindall", unbindallFunction, CVarOptions().describe("unbindall: no key runs anything"));
    CVar("bindlist", bindlistFunction,
         CVarOptions().describe("bindlist [TEXT]: the binds, or those holding TEXT").remote());
    startAliasCommands();
    // Something other than a plain file under this name also turns saving off, so saveBinds never
    // tries to replace it. A file that cannot be read just leaves the table as it is, without an
    // error line.
    platform::InputFile probe;
    if (probe.open(kBindsFile) == platform::OpenFailure::NotPlainFile) {
        parts->bindsSavable = false;
        addLine("binds.cfg is not a plain file: the binds were not loaded and will not be saved",
                LINE_ERROR);
        return;
    }
    std::string text;
    if (!platform::readFile(kBindsFile, &text))
        return;
    std::vector<std::string> skipped;
    parts->binds.loadText(text, &skipped);
    for (const std::string& line : skipped)
        addLine(line.c_str(), LINE_ERROR);
}

// Saved under the file's lock, merged with what another program saved
// meanwhile, and only when this program changed a bind: a console that only
// read the file never rewrites it.
void Console::saveBinds() {
    if (!parts->bindsStarted || !parts->bindsSavable || !parts->binds.changed())
        return;
    platform::LockedFile lock;
    lock.lock(kBindsFile); // without locks (or rights) the save goes on alone
    // Read only after asking for the lock, so that a program honouring it cannot save between this
    // read and the replacement below.
    std::string disk;
    if (platform::readFile(kBindsFile, &disk))
        parts->binds.mergeOnDisk(disk);
    // A failed write does not mark the binds as saved.
    if (platform::replaceFile(kBindsFile, parts->binds.fileText()))
        parts->binds.markSaved();
}

// True means the key is taken, even when nothing runs because it is repeating or already held;
// keyEvent then keeps it from keyRules.
bool Console::boundKey(const std::string& key, int modifiers) {
    const std::string* bound = parts->binds.find(key);
    if (!bound)
        return false;
    if ((modifiers & KEYMOD_REPEAT) || parts->binds.held(key))
        return true; // taken, and fired once for the press
    // A copy, because a command may rebind or unbind this very key while the loop below runs.
    const std::vector<std::string> commands = splitCommands(*bound);
    // The release commands are fixed at the press, so rebinding a held key does not change what
    // its release runs. With "+forward 5; echo hi" on w, the press runs "+forward 5 w" and "echo
    // hi", and the release runs "-forward w". A lone "+" is no pair.
    std::vector<std::string> releases;
    for (const std::string& command : commands)
        if (command.size() > 1 && command[0] == '+')
            releases.push_back("-" + pairName(command) + " " + key);
    parts->binds.press(key, releases); // first: a command may open the console or delete it
    OriginScope origin(ORIGIN_BIND);
    for (const std::string& command : commands) {
        const bool plus = command.size() > 1 && command[0] == '+';
        executeQuietly(plus ? command + " " + key : command); // a pair learns its key
        // A deleted console has cleared gConsole, and then no member may be touched. The key still
        // counts as taken.
        if (gConsole != this)
            return true;
    }
    return true;
}

void Console::releaseBound(const std::string& key) {
    OriginScope origin(ORIGIN_BIND);
    for (const std::string& command : parts->binds.release(key)) {
        executeQuietly(command);
        if (gConsole != this)
            return;
    }
}

bool Console::keyEvent(ConsoleKey key, int modifiers, const char* position) {
    if (!parts->bindsStarted || key == ConsoleKey::Toggle)
        return keyRules(key, modifiers);
    catchUp();
    const std::string name = position ? canonicalKeyName(position) : fallbackKeyName(key);
    if (modifiers & KEYMOD_RELEASE) {
        // Checked whether the console is open or closed: a pair started while it was closed must
        // end even if it has opened since. The release then goes on to keyRules as well.
        if (!name.empty() && parts->binds.held(name))
            releaseBound(name);
        return gConsole == this ? keyRules(key, modifiers) : false;
    }
    // Binds fire only while the console is closed; when it is open, the keys belong to its own
    // rules.
    if (!open && !name.empty() && name != kToggleKeyName && boundKey(name, modifiers)) {
        if (gConsole == this)
            parts->input.dropNextText = true; // the key's text is not the host's either
        return true;
    }
    return keyRules(key, modifiers);
}

// The key-up of a held key may go to another window, so each held key is released here and its '-'
// commands run now.
void Console::focusLost() {
    for (const std::string& key : parts->binds.heldKeys()) {
        releaseBound(key);
        if (gConsole != this)
            return;
    }
}

// Writes to this console's own table, not through gBinds, so it works before extended mode starts.
// The null test must precede validCommands, which would build a string from the pointer.
bool Console::setDefaultBind(const char* key, const char* commands) {
    const std::string name = canonicalKeyName(key ? key : "");
    if (name.empty() || name == kToggleKeyName || !commands || !validCommands(commands))
        return false;
    parts->binds.setDefault(name, commands);
    return true;
}

void Console::allowRemoteBinds(bool allow) {
    for (const char* name : kBindCommands)
        allowRemote(name, allow);
}

void Console::refuseOrigins(const char* name, unsigned origins) {
    // The qualification is needed: unqualified, the name would find this member and call it
    // without end.
    vorlik::refuseOrigins(name ? name : "", origins);
}

unsigned Console::commandOrigins() {
    return originChain();
}

} // namespace vorlik
