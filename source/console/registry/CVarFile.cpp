// "cvar.ini": one record a line, "<type> <name> <value>", in registry order.
// A string's value is one token with its spaces and other bytes escaped, so a
// reader that knows only numbers skips its record like any unknown type.
#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>

#include "registry/CVarInfo.h"

#include "platform/FileAccess.h"

namespace vorlik {

namespace {

const char* const kFileName = "cvar.ini";

// A name or a value text longer than this is read past, and its record
// skipped: the registry would hold it (every byte a node of the trie) and the
// save would write it back at every run.
const std::size_t kMaxTokenBytes = std::size_t(1) << 20;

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
void applyRecord(long long type, const std::string& name, const std::string& text) {
    if (TrieNode* leaf = gCVarTrie.findLeaf(name)) {
        // What is never saved is never loaded either: its value comes from code.
        CVarType registered = leaf->cvar->type;
        if (registered != CVAR_FUNCTION && (registered == CVAR_STRING) == (type == CVAR_STRING) &&
            cvarSaved(leaf->cvar))
            cvarAssign(leaf->cvar, text, false);
        return;
    }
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

} // namespace

void saveCVars() {
    std::string text;
    for (TrieNode* leaf : gCVarTrie.collectLeaves(gCVarTrie.rootNode())) {
        CVar* variable = leaf->cvar;
        if (variable->type == CVAR_FUNCTION || !savable(leaf->name) || !cvarSaved(variable))
            continue;
        text += std::to_string(variable->type);
        text += ' ';
        text += leaf->name;
        text += ' ';
        text += variable->type == CVAR_STRING ? cvarEscape(variable->getString())
                                              : cvarValueText(variable);
        text += '\n';
    }
    platform::replaceFile(kFileName, text); // on failure the old file stays as it was
}

const char* loadCVarsReporting() {
    platform::InputFile file;
    if (file.open(kFileName) == platform::OpenFailure::NotPlainFile)
        return "cvar.ini is not a plain file: the variables were not loaded and will not be saved";
    TokenReader reader(file);
    std::string typeToken, name, text;
    for (;;) {
        long long type;
        bool digitsPast;
        if (!reader.next(&typeToken, &digitsPast) || !digitsPast ||
            !readTypeCode(typeToken, &type))
            return nullptr;
        if (!reader.next(&name) || !reader.next(&text))
            return nullptr;
        if (name.size() > kMaxTokenBytes || text.size() > kMaxTokenBytes)
            continue;
        std::string unescaped;
        if (type == CVAR_INT || type == CVAR_FLOAT)
            applyRecord(type, name, text);
        else if (type == CVAR_STRING && cvarUnescape(text, &unescaped))
            applyRecord(type, name, unescaped); // a damaged escape skips the record
    }
}

void loadCVars() {
    loadCVarsReporting();
}

} // namespace vorlik
