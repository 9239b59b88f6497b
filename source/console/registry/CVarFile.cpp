// "cvar.ini": one record a line, "<type> <name> <value>", in registry order.
// A string's value is one token with its spaces and other bytes escaped, so a
// reader that knows only numbers skips its record like any unknown type.
#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>

#include "registry/CVarInfo.h"

#include "platform/FileAccess.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorlik {

namespace {

const char* const kFileName = "cvar.ini";

// A name or a value text longer than this is read past, and its record
// skipped: the registry would hold it (every byte a node of the trie) and the
// save would write it back at every run.
const std::size_t kMaxTokenBytes = std::size_t(1) << 20;

// The whole file is read up to this many bytes of names and values: past it
// the records are skipped, with one line saying so.
const std::size_t kMaxFileBytes = std::size_t(64) << 20;
// Names the file brings that no code registered cost the registry a node a
// byte: past this many bytes of them such records are skipped. A name of
// kMaxTokenBytes still loads.
const std::size_t kMaxNewNameBytes = std::size_t(2) << 20;

const char* const kTooBig =
    "cvar.ini holds more than 64 MiB of names and values: the records past them were skipped";
const char* const kTooManyNames =
    "cvar.ini names more than 2 MiB of unknown variables: the records past them were skipped";

// The loader's separators. A name holding one of these could not be read back
// as one token, so the saver leaves such names out, and names too long to load.
bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool savable(const std::string& name) {
    if (name.empty() || name.size() > kMaxTokenBytes)
        return false;
    for (char c : name)
        if (isSeparator(c))
            return false;
    return true;
}

// Reads white-space-separated tokens from the file as a stream. A token
// longer than kMaxTokenBytes keeps its first kMaxTokenBytes + 1 bytes, and
// says whether the bytes past them are all digits.
class TokenReader {
public:
    explicit TokenReader(platform::InputFile& file) : file_(file) {}

    bool next(std::string* token, bool* digitsPast = nullptr) {
        int c = file_.get();
        while (c != EOF && isSeparator(static_cast<char>(c)))
            c = file_.get();
        if (c == EOF)
            return false;
        token->clear();
        bool digits = true;
        for (; c != EOF && !isSeparator(static_cast<char>(c)); c = file_.get()) {
            if (token->size() <= kMaxTokenBytes)
                *token += static_cast<char>(c);
            else
                digits = digits && c >= '0' && c <= '9';
        }
        if (digitsPast)
            *digitsPast = digits;
        return true;
    }

private:
    platform::InputFile& file_;
};

// A type token is an optional sign and decimal digits. Out-of-range integers
// are still integers: their records are skipped like any unknown type.
bool readTypeCode(const std::string& token, long long* code) {
    std::size_t i = (token[0] == '+' || token[0] == '-') ? 1 : 0;
    if (i == token.size())
        return false;
    long long v = 0;
    bool huge = false;
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9')
            return false;
        if (v < 1000000000000LL)
            v = v * 10 + (token[i] - '0');
        else
            huge = true;
    }
    *code = huge ? -1 : (token[0] == '-' ? -v : v);
    return true;
}

// The loader registers a name it is the first to see; that is no declaration
// in code, which gives the options and the default later.
void registerFromFile(CVar* handle) {
    handle->value->state &= static_cast<std::uint8_t>(~(CELL_DECLARED | CELL_DEFAULT));
}

// Sets the variable through its registered type, so a record can never write
// into a function's cell or reinterpret a cell as another kind. Texts and
// numbers do not mix: such a record is skipped.
void applyToRegistered(TrieNode* leaf, long long type, const std::string& text) {
    // What is never saved is never loaded either: its value comes from code.
    CVarType registered = leaf->cvar->type;
    if (registered != CVAR_FUNCTION && (registered == CVAR_STRING) == (type == CVAR_STRING) &&
        cvarSaved(leaf->cvar))
        cvarAssign(leaf->cvar, text, false);
}

void registerRecord(long long type, const std::string& name, const std::string& text) {
    if (type == CVAR_INT) {
        CVar handle(name, 0);
        registerFromFile(&handle);
        cvarAssign(&handle, text, false);
    } else if (type == CVAR_FLOAT) {
        CVar handle(name, 0.0f);
        registerFromFile(&handle);
        cvarAssign(&handle, text, false);
    } else {
        CVar handle(name, std::string());
        registerFromFile(&handle);
        cvarAssign(&handle, text, false);
    }
}

// One record as read: the type, the name and the value as written.
struct Record {
    long long type;
    std::string name, token;
    std::string line() const { return std::to_string(type) + ' ' + name + ' ' + token + '\n'; }
};

// Reads the file's records in order, up to kMaxFileBytes of names and values,
// and hands each well-formed one to `use`. True when the bound cut the file.
bool readRecords(platform::InputFile& file, const std::function<void(const Record&)>& use) {
    TokenReader reader(file);
    std::string typeToken;
    Record record;
    std::size_t total = 0;
    for (;;) {
        bool digitsPast;
        if (!reader.next(&typeToken, &digitsPast) || !digitsPast ||
            !readTypeCode(typeToken, &record.type))
            return false;
        if (!reader.next(&record.name) || !reader.next(&record.token))
            return false;
        if (record.name.size() > kMaxTokenBytes || record.token.size() > kMaxTokenBytes)
            continue;
        total += record.name.size() + record.token.size();
        if (total > kMaxFileBytes)
            return true;
        use(record);
    }
}

// What this process last read from or wrote to "cvar.ini", record by record:
// a record on disk that is not among them was written by another program
// since. Hashes, so the file is not held twice.
std::unordered_set<std::size_t>& knownRecords() {
    static std::unordered_set<std::size_t> known;
    return known;
}

std::size_t recordHash(const std::string& line) {
    return std::hash<std::string>()(line);
}

// By the hash of a name, the hash of the record of this program's own value
// when it last loaded or saved it: a value that differs from it was changed
// here, even by code that wrote the cell without the registry.
std::unordered_map<std::size_t, std::size_t>& ownValues() {
    static std::unordered_map<std::size_t, std::size_t> values;
    return values;
}

// The saved text of one variable, as the record this program would write.
std::string ownRecord(TrieNode* leaf) {
    CVar* variable = leaf->cvar;
    return std::to_string(variable->type) + ' ' + leaf->name + ' ' +
           (variable->type == CVAR_STRING ? cvarEscape(variable->getString())
                                          : cvarValueText(variable)) +
           '\n';
}

// The records on disk now that another program wrote after this one last
// read or wrote the file, by name (the last one of a name wins).
std::unordered_map<std::string, Record> othersRecords(std::vector<std::string>* order) {
    std::unordered_map<std::string, Record> others;
    platform::InputFile file;
    if (file.open(kFileName) != platform::OpenFailure::None)
        return others;
    readRecords(file, [&](const Record& record) {
        if (knownRecords().count(recordHash(record.line())))
            return;
        if (others.find(record.name) == others.end())
            order->push_back(record.name);
        others[record.name] = record;
    });
    return others;
}

// What a variable holds after the load: the value this program starts from.
void rememberOwnValue(TrieNode* leaf) {
    if (leaf && leaf->cvar->type != CVAR_FUNCTION)
        ownValues()[recordHash(leaf->name)] = recordHash(ownRecord(leaf));
}

// Whether `record` (the variable's own) holds the default its code declared:
// a value neither loaded nor saved here that is still the default was not
// changed here. Without a default, it counts as changed.
bool holdsDefault(TrieNode* leaf, const std::string& record) {
    CVar* variable = leaf->cvar;
    if (!(variable->value->state & CELL_DEFAULT))
        return false;
    std::string text;
    if (variable->type == CVAR_STRING) {
        text = cvarEscape(cvarInfo(variable).initialText);
    } else if (variable->type == CVAR_INT) {
        text = std::to_string(variable->value->initial.i);
    } else {
        char number[64];
        std::snprintf(number, sizeof number, "%f", static_cast<double>(variable->value->initial.f));
        text = number;
    }
    return record == std::to_string(variable->type) + ' ' + leaf->name + ' ' + text + '\n';
}

bool sameKind(long long type, CVarType registered) {
    return (type == CVAR_STRING) == (registered == CVAR_STRING);
}

} // namespace

// Saved under the file's lock, merged with what is on disk: a variable this
// program changed is written with its value; one it left alone keeps what
// another program wrote meanwhile, and the other's names unknown here stay.
// With one program in the folder the disk holds only known records, and the
// file is this program's registry in order, as it always was.
void saveCVars() {
    platform::LockedFile lock;
    lock.lock(kFileName); // without locks (or rights) the save goes on alone
    std::vector<std::string> order;
    std::unordered_map<std::string, Record> others = othersRecords(&order);
    std::string text;
    // This program's own records: known from now on. Another's, written again,
    // stay unknown, so that the next save keeps them again.
    std::vector<std::pair<std::size_t, std::size_t>> own;
    for (TrieNode* leaf : gCVarTrie.collectLeaves(gCVarTrie.rootNode())) {
        CVar* variable = leaf->cvar;
        if (variable->type == CVAR_FUNCTION || !savable(leaf->name) || !cvarSaved(variable))
            continue;
        const std::string mine = ownRecord(leaf);
        const std::size_t nameHash = recordHash(leaf->name), mineHash = recordHash(mine);
        auto base = ownValues().find(nameHash);
        const bool changedHere =
            (variable->flags() & CVAR_MODIFIED) ||
            (base != ownValues().end() ? base->second != mineHash : !holdsDefault(leaf, mine));
        auto other = others.find(leaf->name);
        if (!changedHere && other != others.end() && sameKind(other->second.type, variable->type)) {
            text += other->second.line();
        } else {
            text += mine;
            own.emplace_back(nameHash, mineHash);
        }
    }
    for (const std::string& name : order)
        if (!gCVarTrie.findLeaf(name) && savable(name))
            text += others[name].line();
    if (!platform::replaceFile(kFileName, text)) // on failure the old file stays as it was
        return;
    for (const auto& record : own) {
        knownRecords().insert(record.second);
        ownValues()[record.first] = record.second;
    }
}

const char* loadCVarsReporting() {
    platform::InputFile file;
    if (file.open(kFileName) == platform::OpenFailure::NotPlainFile)
        return "cvar.ini is not a plain file: the variables were not loaded and will not be saved";
    std::size_t newNames = 0;
    bool namesCut = false;
    const bool fileCut = readRecords(file, [&](const Record& record) {
        knownRecords().insert(recordHash(record.line()));
        std::string unescaped;
        if (record.type == CVAR_STRING && !cvarUnescape(record.token, &unescaped))
            return; // a damaged escape skips the record
        if (record.type != CVAR_INT && record.type != CVAR_FLOAT && record.type != CVAR_STRING)
            return;
        const std::string& text = record.type == CVAR_STRING ? unescaped : record.token;
        if (TrieNode* leaf = gCVarTrie.findLeaf(record.name)) {
            applyToRegistered(leaf, record.type, text);
            rememberOwnValue(leaf);
        } else if (namesCut || newNames + record.name.size() > kMaxNewNameBytes) {
            namesCut = true; // and every unknown name after it
        } else {
            newNames += record.name.size();
            registerRecord(record.type, record.name, text);
            rememberOwnValue(gCVarTrie.findLeaf(record.name));
        }
    });
    return fileCut ? kTooBig : namesCut ? kTooManyNames : nullptr;
}

void loadCVars() {
    loadCVarsReporting();
}

} // namespace vorlik
